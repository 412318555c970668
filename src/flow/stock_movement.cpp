#include "flow/stock_movement.h"

#include <memory>

#include "db/key_lock.h"
#include "db/quoting.h"
#include "flow/flow_documents.h"
#include "framework/screen.h"

namespace korvell::flow {

using framework::OpenWith;

const StockMovementKind kStockIn = {"TFmflrk", "Fmflrk", "入库",  "V_mflrk",
                                    "TFrkjm",  "Frkjm",  "mflrk", "入库日期"};
const StockMovementKind kIssue = {"TFmflly", "Fmflly", "领用",  "V_mflly",
                                  "TFlrjm",  "Flrjm",  "mflly", "出库日期"};

StockMovementScreen::StockMovementScreen(framework::AppContext& ctx, const StockMovementKind& kind)
    : framework::OrderScreen(ctx, {{kBook, kind.button}, {kSlip, "打印单据"}}), kind_(kind) {}

std::string StockMovementScreen::leftStatement(const std::string& quotedOrder) const {
    return "select * from V_mfljh_yt where 订单号=" + quotedOrder;
}

std::string StockMovementScreen::rightStatement(const db::Query& left) const {
    return std::string("select * from ") + kind_.view +
           " where jhbsid=" + db::quoteLiteral(left.field("id").asString());
}

void StockMovementScreen::BookClick() {
    const std::string id = currentLeftId();
    if (id.empty()) return;
    state().PickResult = id;
    // The dialog of this kind's own class, which its window is registered for.
    std::unique_ptr<StockMovementDialog> dialog;
    if (&kind_ == &kIssue)
        dialog = std::make_unique<TFlrjm>(ctx());
    else
        dialog = std::make_unique<TFrkjm>(ctx());
    if (dialogs().runModal(*dialog)) RefreshAfterBooking();
}

void StockMovementScreen::ActionClick(const std::string& name) {
    if (name == kBook) BookClick();
    if (name == kSlip) SlipClick();
}

void StockMovementScreen::SlipClick() {
    db::Query& bookings = RightQuery();
    const std::string id = bookings.active() ? bookings.field("id").asString() : "";
    // A booking made before slips were numbered gets its number now, once.
    TakeSlipNumber(DM().conn(), kind_, id, framework::Today());
    framework::PrintOrSay(dialogs(), StockSlip(DM().conn(), kind_, id),
                          framework::PrintTarget::Preview);
}

StockMovementDialog::StockMovementDialog(framework::AppContext& ctx, const StockMovementKind& kind)
    : framework::RecordDialog(ctx, {{framework::FieldKind::Text, "订 单 号", {}},
                                    {framework::FieldKind::Text, "材料名称", {}},
                                    {framework::FieldKind::Text, "对应类型", {}},
                                    {framework::FieldKind::Date, kind.dateCaption, {}},
                                    {framework::FieldKind::Quantity, "数    量", {}}}),
      kind_(kind) {
    // Who took the goods, as the issue slip names them; both may stay empty.
    if (&kind == &kIssue) {
        rows.push_back({framework::FieldKind::Entry, "领用部门", {}});
        rows.push_back({framework::FieldKind::Entry, "领 料 人", {}});
    }
}

void StockMovementDialog::FormShow() {
    Key = state().PickResult;
    Date = framework::Today();
    fillFromView("V_mfljh_yt", Key,
                 {{"订 单 号", "订单号"}, {"材料名称", "材料名称"}, {"对应类型", "对应类型"}});
}

// Reads the entry again by Key from mfljh, whose columns are ddh and dylx, while FormShow filled
// the same boxes from the view's 订单号 and 对应类型.
bool StockMovementDialog::stillAllowed(db::Query& query) {
    OpenWith(query, "select ddh, dylx from mfljh where id=" + db::quoteLiteral(Key));
    return showsBoxes(query, {{"订 单 号", "ddh"}, {"对应类型", "dylx"}});
}

std::string StockMovementDialog::overLimitQuestion(db::Query& query) {
    // After the order's key, as every booking against the entry takes them.
    db::lockKey(DM().conn(), "mfljh", Key);
    const std::string key = db::quoteLiteral(Key);
    OpenWith(query, "select m.sl as jh, (select SUM(r.sl) from mflrk r where r.jhbsid=" + key +
                        ") as rk, (select SUM(l.sl) from mflly l where l.jhbsid=" + key +
                        ") as ly from mfljh m where m.id=" + key);
    const double planned = query.field("jh").asDouble();
    const double received = query.field("rk").asDouble();
    const double issued = query.field("ly").asDouble();
    const double quantity = static_cast<double>(Quantity);
    if (&kind_ == &kIssue) return issued + quantity > received ? kOverReceived : "";
    return received + quantity > planned ? kOverPlanned : "";
}

void StockMovementDialog::fillRow(db::Query& row) {
    row.setField("ddh", box("订 单 号"));
    row.setField("dylx", box("对应类型"));
    // The material columns stay empty: the entry's key says what was moved.
    for (const char* column : {"clbm", "mf", "kz", "ys"}) row.setField(column, "");
    row.setField("sl", Quantity);
    row.setField("rkrq", Date);
    row.setField("lrrq", framework::Today());
    row.setField("lrr", state().CurrentUserName);
    row.setField("jhbsid", Key);
    if (&kind_ == &kIssue) {
        row.setField("lybm", box("领用部门"));
        row.setField("llr", box("领 料 人"));
    }
    // The slip's number, under the series' key inside the save's transaction.
    row.setField("djbh", NextDocumentNumber(DM().conn(), SlipPrefix(kind_), kind_.table,
                                            framework::Today()));
}

}  // namespace korvell::flow
