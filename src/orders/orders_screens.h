#pragma once

#include "orders/matrix.h"
#include "orders/order_entry.h"
#include "orders/order_overview.h"
#include "orders/order_picker.h"
#include "orders/order_review.h"
#include "orders/size_ratio.h"

namespace korvell::orders {

class OrderEntryWindow;
class AxisPickerWindow;
class PersonPickerWindow;
class RouteEditorWindow;
class OrderPickerWindow;
class OrderOverviewWindow;
class SizeRatioWindow;

// The sales-order screens: class name, model, window (see framework::ModelTable).
template <class Table>
void OrderScreens(Table& t) {
    t.template add<TFddlr, OrderEntryWindow>("TFddlr");
    t.template add<TFewbzk, AxisPickerWindow>("TFewbzk");
    t.template add<TFrysel, PersonPickerWindow>("TFrysel");
    t.template add<TFlcsz, RouteEditorWindow>("TFlcsz");
    t.template add<TFddSel, OrderPickerWindow>("TFddSel");
    t.template add<TFddyl, OrderOverviewWindow>("TFddyl");
    t.template add<TFpm, SizeRatioWindow>("TFpm");
}

}  // namespace korvell::orders
