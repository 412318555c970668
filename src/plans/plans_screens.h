/*
 * Registers each planning screen's class name with its model and window in whatever table type it
 * is given.
 */
#pragma once

#include "plans/plan_generation.h"
#include "plans/plan_lists.h"
#include "plans/plan_report.h"

namespace korvell::plans {

// Declarations are enough here, since the windows serve only as template arguments.
class PlanGenerationWindow;
class PlanListWindow;
class PlanPickerWindow;
class PlanReportWindow;

// The production planning screens: class name, model, window (see framework::ModelTable).
template <class Table>
void PlansScreens(Table& t) {
    // Both list classes share PlanListWindow.
    t.template add<TFjhsclb, PlanListWindow>("TFjhsclb");
    t.template add<TFjhsc, PlanGenerationWindow>("TFjhsc");
    t.template add<TFjhsel, PlanPickerWindow>("TFjhsel");
    t.template add<TFjhhblb, PlanListWindow>("TFjhhblb");
    t.template add<TFjhhbedit, PlanReportWindow>("TFjhhbedit");
}

}  // namespace korvell::plans
