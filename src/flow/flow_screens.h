#pragma once

#include "flow/fabric_plan.h"
#include "flow/stock_balance.h"
#include "flow/stock_movement.h"

namespace korvell::framework {
class ListWindow;
}

namespace korvell::flow {

class OrderScreenWindow;
class RecordDialogWindow;

// The fabric and accessory flow screens: class name, model, window (see framework::ModelTable).
template <class Table>
void FlowScreens(Table& t) {
    t.template add<TFmfljh, OrderScreenWindow>("TFmfljh");
    t.template add<TFdhjh, RecordDialogWindow>("TFdhjh");
    t.template add<TFjdhb, RecordDialogWindow>("TFjdhb");
    t.template add<TFmflrk, OrderScreenWindow>("TFmflrk");
    t.template add<TFrkjm, RecordDialogWindow>("TFrkjm");
    t.template add<TFmflly, OrderScreenWindow>("TFmflly");
    t.template add<TFlrjm, RecordDialogWindow>("TFlrjm");
    t.template add<TFkccx, framework::ListWindow>("TFkccx");
}

}  // namespace korvell::flow
