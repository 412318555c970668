/*
 * Builds the fixed-size company name dialog and connects it to its model. Button clicks run the
 * model's handlers through call(), while collectFields and showModel carry the text between the
 * edit and the model, which does the reading and writing of the database.
 */
#include "admin/system_settings_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvell::admin {

SystemSettingsDialog::SystemSettingsDialog(TFxtsz& model, QWidget* parent)
    : ScreenDialog(model, parent), settings_(model) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(532, 359);

    auto* group = new QGroupBox(QStringLiteral("选项"), this);
    group->setObjectName("GroupBox1");
    group->setGeometry(24, 24, 484, 240);
    auto* label = new QLabel(QStringLiteral("单位名称"), group);
    label->setGeometry(40, 48, 60, 24);
    edit1_ = new QLineEdit(group);
    edit1_->setObjectName("Edit1");
    edit1_->setAccessibleName(QStringLiteral("单位名称"));
    edit1_->setGeometry(108, 48, 273, 24);
    label->setBuddy(edit1_);

    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setObjectName("BtnOk");
    ok_->setAccessibleName(QStringLiteral("确定"));
    ok_->setGeometry(150, 296, 75, 27);
    // Qt makes push buttons in a dialog auto-default; with that off, Enter in the edit does not
    // press this one.
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setGeometry(306, 296, 75, 27);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { settings_.BtnOkClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { settings_.BtnCancelClick(); }); });
    showModel();
}

void SystemSettingsDialog::reject() {
    // A model still open is closed through its cancel handler; once it reports closed, a reject
    // goes to the base class instead of running that handler again.
    if (settings_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { settings_.BtnCancelClick(); });
}

void SystemSettingsDialog::collectFields() {
    settings_.Edit1 = edit1_->text().toStdString();
}

void SystemSettingsDialog::showModel() {
    const QString text = QString::fromStdString(settings_.Edit1);
    // setText moves the cursor to the end and clears the undo history, so equal text is left
    // alone.
    if (edit1_->text() != text) edit1_->setText(text);
}

}  // namespace korvell::admin
