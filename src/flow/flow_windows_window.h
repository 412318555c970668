#pragma once

// The windows named in flow_screens.h, for the Qt layer's ScreenTable.
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/order_screen_window.h"
#include "framework/widgets/record_dialog_window.h"
