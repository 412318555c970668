#pragma once

#include "progress/process_reports.h"
#include "progress/stage_report.h"

namespace korvell::framework {
class OrderScreenWindow;
class RecordDialogWindow;
}  // namespace korvell::framework

namespace korvell::progress {

class StageReportWindow;
class OrderProgressWindow;

// The process report screens: class name, model, window (see framework::ModelTable).
template <class Table>
void ProgressScreens(Table& t) {
    using framework::OrderScreenWindow;
    using framework::RecordDialogWindow;
    t.template add<TFcylchb, framework::OrderScreenWindow>("TFcylchb");
    t.template add<TFcylchbjm, framework::RecordDialogWindow>("TFcylchbjm");
    t.template add<TFwxlchb, framework::OrderScreenWindow>("TFwxlchb");
    t.template add<TFwxlchbjm, framework::RecordDialogWindow>("TFwxlchbjm");
    t.template add<TFzdhb, StageReportWindow>("TFzdhb");
    t.template add<TFddjd, OrderProgressWindow>("TFddjd");
}

}  // namespace korvell::progress
