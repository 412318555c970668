#pragma once

// The windows named in orders_screens.h, for the Qt layer's ScreenTable.
#include "orders/order_entry_window.h"
#include "orders/order_overview_window.h"
#include "orders/order_picker_window.h"
#include "orders/order_review_window.h"
#include "orders/size_ratio_window.h"
