#pragma once

// The windows named in progress_screens.h (the order screen and recording dialog windows of
// the fabric flow), for the Qt layer's ScreenTable.
#include "framework/widgets/order_screen_window.h"
#include "framework/widgets/record_dialog_window.h"
#include "progress/stage_report_window.h"
