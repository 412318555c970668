#pragma once

#include "progress/process_reports.h"

namespace korvell::flow {
class OrderScreenWindow;
class RecordDialogWindow;
}  // namespace korvell::flow

namespace korvell::progress {

// The process report screens: class name, model, window (see framework::ModelTable).
template <class Table>
void ProgressScreens(Table& t) {
    using flow::OrderScreenWindow;
    using flow::RecordDialogWindow;
    t.template add<TFcylchb, OrderScreenWindow>("TFcylchb");
    t.template add<TFcylchbjm, RecordDialogWindow>("TFcylchbjm");
    t.template add<TFwxlchb, OrderScreenWindow>("TFwxlchb");
    t.template add<TFwxlchbjm, RecordDialogWindow>("TFwxlchbjm");
}

}  // namespace korvell::progress
