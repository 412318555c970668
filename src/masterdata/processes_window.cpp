/*
 * Shows the process name editor as a single captioned box, with showModel and collectFields
 * carrying the name between box and model. The focus follows the model's focusedControl, on
 * opening and after each click on the save button.
 */
#include "masterdata/processes_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/qt_text_window.h"

namespace korvell::masterdata {

ProcessEditWindow::ProcessEditWindow(TFlcdaEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    auto* label = new QLabel(QStringLiteral("流程名称"), page());
    label->setGeometry(40, 60, 90, 23);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_ = new QLineEdit(page());
    name_->setObjectName(TFlcdaEdit::kName);
    name_->setAccessibleName(QStringLiteral("流程名称"));
    name_->setGeometry(138, 60, 300, 23);
    label->setBuddy(name_);

    // 保存 puts the focus back into the box, also after a refusal.
    connect(saveButton(), &QPushButton::clicked, this, [this] { applyFocus(); });
    // Goes before applyFocus, which tests the enabled state set here.
    showModel();
    applyFocus();
}

void ProcessEditWindow::collectFields() {
    model_.ProcessName = name_->text().toStdString();
}

void ProcessEditWindow::showModel() {
    framework::setTextKeepingCursor(name_, model_.ProcessName);
    name_->setEnabled(model_.nameEnabled);
}

void ProcessEditWindow::applyFocus() {
    // A successful change closes the model during the click, so the closed test keeps the focus
    // from being set then.
    if (!model_.closed() && model_.focusedControl == TFlcdaEdit::kName && name_->isEnabled())
        name_->setFocus(Qt::OtherFocusReason);
}

}  // namespace korvell::masterdata
