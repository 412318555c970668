#pragma once

// The windows named in flow_screens.h, for the Qt layer's ScreenTable.
#include "flow/order_screen_window.h"
#include "flow/record_dialog_window.h"
#include "framework/base_windows_window.h"
