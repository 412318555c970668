/*
 * Lists the bills, opens the editor on one and deletes them. The editor is given its task through
 * the shared state: EditMode says add or modify and PickResult carries the order number, so they
 * are set before runEditor. ADOQuery1 serves both the plan check and the deletes, each statement
 * replacing the one before.
 */
#include "bom/bom_list.h"

#include "bom/bom_editor.h"
#include "bom/bom_sheet.h"
#include "bom/order_guard.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "framework/base_screens.h"

namespace korvell::bom {

using framework::Answer;
using framework::Buttons;
using framework::Icon;

namespace {

constexpr const char* kPlanned = "已经下达计划，无法删除！";

using framework::ExecWith;
using framework::OpenWith;

}  // namespace

TFbomlr::TFbomlr(framework::AppContext& ctx) : TFBaseEditlb(ctx) {
    AddButtonAfterPrint({kBomSheet, "打印记要", 7});
}

void TFbomlr::BomSheetClick() {
    framework::PrintOrSay(dialogs(), BomSheet(DM().conn(), FocusedValue("订单号")),
                          framework::PrintTarget::Preview);
}

// Only the added button is handled here; all other names go on to the base.
bool TFbomlr::ToolButtonClick(const std::string& name) {
    if (name != kBomSheet) return TFBaseEditlb::ToolButtonClick(name);
    BomSheetClick();
    return true;
}

void TFbomlr::FormShow() {
    OpenWith(QEdit(), "select * from V_bom");
    FormShowBase();
}

// A plan row counts only when order number and line id both match a line still in boms.
bool TFbomlr::hasPlannedLines(const std::string& order) {
    db::Query& q = ADOQuery1();
    OpenWith(q,
             "select j.id from jhbs j inner join boms b on b.ddh = j.ddh and b.id = j.bomsid "
             "where j.ddh = " +
                 db::quoteLiteral(order));
    return !q.isEmpty();
}

// A screen supplied by the framework is preferred; if it has none, the editor is built here on the
// stack. The list is refreshed either way.
void TFbomlr::runEditor() {
    if (auto editor = framework::CreateScreen("TFbomlredit", ctx())) {
        dialogs().runModal(*editor);
    } else {
        TFbomlredit own(ctx());
        dialogs().runModal(own);
    }
    RefreshClick();
}

void TFbomlr::RzToolButton1Click() {
    state().EditMode = "新增";
    runEditor();
}

void TFbomlr::RzToolButton2Click() {
    state().EditMode = "修改";
    const std::string order = FocusedOrSay("请选择记录再修改！", "订单号");
    if (order.empty()) return;
    state().PickResult = order;
    runEditor();
}

void TFbomlr::RzToolButton3Click() {
    const std::string order = FocusedOrSay("请选择记录再删除！", "订单号");
    if (order.empty()) return;
    state().PickResult = order;
    // Plans refer to the lines by number: removing the bill would leave them pointing nowhere.
    if (hasPlannedLines(order)) {
        dialogs().message(kPlanned);
        return;
    }
    if (dialogs().ask("您是否真的要删除？", "友情提示", Icon::Question, Buttons::OkCancel) ==
        Answer::Ok) {
        db::Connection& conn = DM().conn();
        // The transaction has to be open before LockOrder is called.
        db::Transaction tx(conn);
        // The order's key: no plan of the order is written while this checks and deletes.
        LockOrder(conn, order);
        // A plan may have been made while the question was open.
        if (hasPlannedLines(order)) {
            // Nothing was written. Committing before the message ends the transaction, so that
            // other writers do not wait while the box is open.
            tx.commit();
            dialogs().message(kPlanned);
        } else {
            db::Query& q = ADOQuery1();
            // Header and lines go in one transaction, so neither is left without the other.
            ExecWith(q, "delete from bom where ddh=" + db::quoteLiteral(order));
            ExecWith(q, "delete from boms where ddh=" + db::quoteLiteral(order));
            tx.commit();
        }
    }
    RefreshClick();
}

void TFbomlr::RzToolButton4Click() {
    TFBaseEditlb::RefreshClick();
    TFBaseEditlb::RefreshClick();
}

}  // namespace korvell::bom
