/*
 * Builds the edit dialog of a party record from its PartyConfig and wraps the picker model in a
 * grid dialog. The edit constructor makes a caption and a line edit for each configured field,
 * then the stop check box, and ends by showing the model. After that showModel copies texts and
 * flags from model to widgets, and collectFields copies them back. Config fields, boxes_ and model
 * texts are matched by position, so all three must keep the same order.
 */
#include "masterdata/parties_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

#include "framework/data_grid_window.h"
#include "framework/qt_text_window.h"

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

namespace {

// Layout of the page: captions right-aligned before their boxes, one row every 34 pixels.
constexpr int kLabelLeft = 40;
constexpr int kLabelWidth = 110;
constexpr int kBoxLeft = 160;
constexpr int kBoxWidth = 200;
constexpr int kWideBoxWidth = 400;
constexpr int kTop = 30;
constexpr int kRow = 34;
constexpr int kHeight = 23;

}  // namespace

// ---- edit dialog ----

PartyEditWindow::PartyEditWindow(PartyEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    const PartyConfig& config = model.config();
    int y = kTop;
    for (const PartyField& f : config.fields) {
        auto* label = new QLabel(qs(f.caption), page());
        label->setGeometry(kLabelLeft, y, kLabelWidth, kHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(page());
        box->setObjectName(qs(f.column));
        box->setAccessibleName(qs(f.caption));
        box->setGeometry(kBoxLeft, y, f.wide ? kWideBoxWidth : kBoxWidth, kHeight);
        // The columns have no length limit: a long text is shown and saved whole, not cut at
        // the line edit's default of 32767 characters.
        box->setMaxLength(std::numeric_limits<int>::max());
        label->setBuddy(box);
        // Chains each box to the one before it, so Tab follows the config's order; the check box
        // joins the end of the chain below.
        if (!boxes_.empty()) setTabOrder(boxes_.back(), box);
        boxes_.push_back(box);
        // The third field, for example, sits at 30 + 2 * 34 = 98.
        y += kRow;
    }
    stopped_ = new QCheckBox(qs(config.stoppedCaption), page());
    stopped_->setObjectName(qs(config.stoppedColumn));
    stopped_->setAccessibleName(qs(config.stoppedCaption));
    stopped_->move(kBoxLeft, y);
    stopped_->resize(stopped_->sizeHint().expandedTo(QSize(90, kHeight)));
    if (!boxes_.empty()) setTabOrder(boxes_.back(), stopped_);
    // Must come last: showModel uses boxes_ and stopped_, which exist only from here on.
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
