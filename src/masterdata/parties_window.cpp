#include "masterdata/parties_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

// ---- edit dialog ----

PartyEditWindow::PartyEditWindow(PartyEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    const framework::Form description = model.config().editForm();
    framework::FormLayout form(page(), description.columns);
    for (const framework::FormField& f : description.fields) {
        QWidget* control = form.add(f);
        if (auto* check = qobject_cast<QCheckBox*>(control)) {
            stopped_ = check;
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            // The columns have no length limit: a long text is shown and saved whole, not cut
            // at the line edit's default of 32767 characters.
            box->setMaxLength(std::numeric_limits<int>::max());
            boxes_.push_back(box);
        }
    }
    form.finish();
    showModel();
}

// Finds the position of the column in the config and returns the box at that position. An unknown
// column gives null, so callers test the result.
QLineEdit* PartyEditWindow::box(const std::string& column) const {
    const std::vector<PartyField>& fields = model_.config().fields;
    for (std::size_t i = 0; i < fields.size() && i < boxes_.size(); ++i)
        if (fields[i].column == column) return boxes_[i];
    return nullptr;
}

void PartyEditWindow::collectFields() {
    for (std::size_t i = 0; i < boxes_.size() && i < model_.texts.size(); ++i)
        model_.texts[i] = boxes_[i]->text().toStdString();
    model_.stopped = stopped_->isChecked();
}

void PartyEditWindow::showModel() {
    for (std::size_t i = 0; i < boxes_.size() && i < model_.texts.size(); ++i)
        setTextKeepingCursor(boxes_[i], model_.texts[i]);
    stopped_->setChecked(model_.stopped);

    // The code box: white while it takes a new code, button-face grey while it is fixed.
    if (QLineEdit* code = box(model_.config().code().column)) {
        code->setEnabled(model_.codeEnabled);
        QPalette p = code->palette();
        p.setColor(QPalette::Base,
                   model_.codeEnabled ? QColor(Qt::white) : palette().color(QPalette::Button));
        code->setPalette(p);
    }
    // A name that matches no column, or a box that is disabled, leaves the focus where it is. This
    // runs after the code box was enabled or disabled above, so the test sees the new state.
    if (QLineEdit* focus = box(model_.focusedControl); focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

// ---- picker ----

PartyPickerWindow::PartyPickerWindow(PartyPicker& model, QWidget* parent)
    : GridPickerDialog(
          model, model.gridQuery(), model.grid, qs(model.caption()),
          [&model] { model.cxGrid1DBTableView1DblClick(); }, parent) {}

}  // namespace korvell::masterdata
