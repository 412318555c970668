#pragma once

// The one place where the program's subsystems are switched on: each lists its screens in a
// table (class name, model, window). The program passes framework::ScreenTable (models and
// windows); the core tests pass framework::ModelTable (models only).

#include "admin/admin_screens.h"
#include "flow/flow_screens.h"
#include "masterdata/masterdata_screens.h"
#include "progress/progress_screens.h"

namespace korvell {

template <class Table>
void RegisterSubsystems(Table& table) {
    admin::AdminScreens(table);
    masterdata::MasterdataScreens(table);
    flow::FlowScreens(table);
    progress::ProgressScreens(table);
}

}  // namespace korvell
