#pragma once

#include "progress/process_reports.h"
#include "progress/stage_report.h"

namespace korvell::flow {
class OrderScreenWindow;
class RecordDialogWindow;
}  // namespace korvell::flow

namespace korvell::progress {

class StageReportWindow;
class OrderProgressWindow;

// The process report screens: class name, model, window (see framework::ModelTable).
template <class Table>
void ProgressScreens(Table& t) {
    using flow::OrderScreenWindow;
    using flow::RecordDialogWindow;
    t.template add<TFcylchb, OrderScreenWindow>("TFcylchb");
    t.template add<TFcylchbjm, RecordDialogWindow>("TFcylchbjm");
    t.template add<TFwxlchb, OrderScreenWindow>("TFwxlchb");
    t.template add<TFwxlchbjm, RecordDialogWindow>("TFwxlchbjm");
    t.template add<TFzdhb, StageReportWindow>("TFzdhb");
    t.template add<TFddjd, OrderProgressWindow>("TFddjd");
}

}  // namespace korvell::progress
