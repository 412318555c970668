#include "masterdata/processes_window.h"

#include <QLineEdit>
#include <QPushButton>

#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::masterdata {

ProcessEditWindow::ProcessEditWindow(TFlcdaEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    framework::FormLayout form(page());
    name_ = form.add<QLineEdit>(
        {framework::FormKind::Text, "流程名称", {}, TFlcdaEdit::kName, framework::FormWidth::Wide});
    form.finish();

    // 保存 puts the focus back into the box, also after a refusal.
    connect(saveButton(), &QPushButton::clicked, this, [this] { applyFocus(); });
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
