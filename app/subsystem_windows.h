#pragma once

// The windows of every subsystem listed in subsystems.h: include this where the program's
// screens are registered with framework::ScreenTable (main.cpp, the GUI tests).

#include "admin/admin_windows_window.h"
#include "app/subsystems.h"
#include "bom/bom_windows_window.h"
#include "flow/flow_windows_window.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "masterdata/masterdata_windows_window.h"
#include "orders/orders_windows_window.h"
#include "plans/plans_windows_window.h"
#include "progress/progress_windows_window.h"
