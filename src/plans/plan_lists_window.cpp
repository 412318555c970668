#include "plans/plan_lists_window.h"

#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::plans {

namespace {

using framework::qs;

}  // namespace

// A status bar under a window's own content, with one panel 50 pixels wide for the plan kind.
QLabel* AddKindStatusBar(QWidget* window, QVBoxLayout* layout) {
    auto* bar = new QStatusBar(window);
    bar->setSizeGripEnabled(false);
    auto* panel = new QLabel(bar);
    panel->setObjectName("StatusPanel");
    framework::SetPaneText(panel, QStringLiteral("计划类型"), QString());
    panel->setFixedWidth(50);
    bar->addWidget(panel);
    // Without a layout the caller places the bar itself, as PlanReportWindow does through the
    // panel's parent.
    if (layout) layout->addWidget(bar);
    return panel;
}

// ---- lists ----

PlanListWindow::PlanListWindow(PlanKindList& model, QWidget* parent)
    : ListWindow(model, parent), model_(&model) {
    kind_ = AddKindStatusBar(this, qobject_cast<QVBoxLayout*>(layout()));
    // A showModel call made by the base constructor would not reach this class, so the first text
    // is set here.
    framework::SetPaneText(kind_, QStringLiteral("计划类型"), qs(model.statusKind));
}

void PlanListWindow::detach() {
    ListWindow::detach();
    // showModel tests for this null before it reads the kind.
    model_ = nullptr;
}

void PlanListWindow::showModel() {
    ListWindow::showModel();
    if (model_) framework::SetPaneText(kind_, QStringLiteral("计划类型"), qs(model_->statusKind));
}

// ---- picker ----

PlanPickerWindow::PlanPickerWindow(TFjhsel& model, QWidget* parent)
    : GridPickerDialog(
          model, model.gridQuery(), model.grid, QStringLiteral("计划明细"),
          [&model] { model.cxGrid1DBTableView1DblClick(); }, parent) {}

}  // namespace korvell::plans
