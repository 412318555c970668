#include "orders/size_ratio_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "framework/widgets/qt_text_window.h"

namespace korvell::orders {

using framework::qs;

namespace {

QSpinBox* totalBox(const QString& name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, 2'000'000'000);
    box->setGroupSeparatorShown(true);
    box->setAccessibleName(name);
    box->setMinimumWidth(110);
    return box;
}

}  // namespace

SizeRatioWindow::SizeRatioWindow(TFpm& model, QWidget* parent)
    : ScreenDialog(model, parent), model_(model) {
    setWindowTitle(QStringLiteral("配码"));
    setAccessibleName(QStringLiteral("配码"));
    auto* layout = new QVBoxLayout(this);

    auto* colours = new QGroupBox(QStringLiteral("各颜色总数"), this);
    auto* scroll = new QScrollArea(colours);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    auto* form = new QFormLayout(inner);
    for (const std::string& c : model.Columns) {
        QSpinBox* box = totalBox(qs(c) + QStringLiteral(" 总数"), inner);
        form->addRow(qs(c), box);
        totals_.push_back(box);
    }
    scroll->setWidget(inner);
    auto* coloursLayout = new QVBoxLayout(colours);
    coloursLayout->addWidget(scroll);
    layout->addWidget(colours, 1);

    auto* same = new QHBoxLayout;
    same_ = new QCheckBox(QStringLiteral("各颜色同一总数"), this);
    same_->setAccessibleName(QStringLiteral("各颜色同一总数"));
    all_ = totalBox(QStringLiteral("同一总数"), this);
    same->addWidget(same_);
    same->addWidget(all_);
    same->addStretch(1);
    layout->addLayout(same);

    auto* ratioForm = new QFormLayout;
    QStringList sizes;
    for (const std::string& r : model.Rows) sizes << qs(r);
    ratio_ = new QLineEdit(this);
    ratio_->setAccessibleName(QStringLiteral("配比"));
    ratio_->setPlaceholderText(sizes.join(QStringLiteral(":")));
    ratio_->setToolTip(QStringLiteral("按尺码顺序输入整数，如 1:2:2:1"));
    ratioForm->addRow(QStringLiteral("尺码"), new QLabel(sizes.join(QStringLiteral(" : ")), this));
    ratioForm->addRow(QStringLiteral("配比"), ratio_);
    layout->addLayout(ratioForm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    ok_->setAccessibleName(QStringLiteral("确定"));
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    new framework::EnterAsTab(this);
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnSaveClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    connect(same_, &QCheckBox::toggled, this, [this](bool on) {
        all_->setEnabled(on);
        for (QSpinBox* b : totals_) b->setEnabled(!on);
    });
    resize(420, 480);
    showModel();
}

void SizeRatioWindow::reject() {
    if (model_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { model_.BtnCancelClick(); });
}

void SizeRatioWindow::collectFields() {
    for (std::size_t i = 0; i < totals_.size() && i < model_.Totals.size(); ++i)
        model_.Totals[i] = totals_[i]->value();
    model_.SameForAll = same_->isChecked();
    model_.AllTotal = all_->value();
    model_.RatioText = ratio_->text().toStdString();
}

void SizeRatioWindow::showModel() {
    for (std::size_t i = 0; i < totals_.size() && i < model_.Totals.size(); ++i)
        totals_[i]->setValue(static_cast<int>(model_.Totals[i]));
    same_->setChecked(model_.SameForAll);
    all_->setValue(static_cast<int>(model_.AllTotal));
    all_->setEnabled(model_.SameForAll);
    for (QSpinBox* b : totals_) b->setEnabled(!model_.SameForAll);
    if (ratio_->text().toStdString() != model_.RatioText) ratio_->setText(qs(model_.RatioText));
}

}  // namespace korvell::orders
