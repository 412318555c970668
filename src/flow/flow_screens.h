#pragma once

#include "flow/fabric_plan.h"
#include "flow/stock_balance.h"
#include "flow/stock_movement.h"

namespace korvell::framework {
class ListWindow;
class OrderScreenWindow;
class RecordDialogWindow;
}  // namespace korvell::framework

namespace korvell::flow {

// The fabric and accessory flow screens: class name, model, window (see framework::ModelTable).
template <class Table>
void FlowScreens(Table& t) {
    t.template add<TFmfljh, framework::OrderScreenWindow>("TFmfljh");
    t.template add<TFdhjh, framework::RecordDialogWindow>("TFdhjh");
    t.template add<TFjdhb, framework::RecordDialogWindow>("TFjdhb");
    t.template add<TFmflrk, framework::OrderScreenWindow>("TFmflrk");
    t.template add<TFrkjm, framework::RecordDialogWindow>("TFrkjm");
    t.template add<TFmflly, framework::OrderScreenWindow>("TFmflly");
    t.template add<TFlrjm, framework::RecordDialogWindow>("TFlrjm");
    t.template add<TFkccx, framework::ListWindow>("TFkccx");
}

}  // namespace korvell::flow
