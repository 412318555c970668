#include "progress/process_reports.h"

#include <algorithm>
#include <vector>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "progress/stage_report.h"
#include "state/comma_list.h"
#include "state/text_helpers.h"

namespace korvell::progress {

using framework::FieldKind;
using framework::OpenWith;

// ---- TFcylchb ----

TFcylchb::TFcylchb(framework::AppContext& ctx)
    : framework::OrderScreen(ctx, {{kReport, "成衣流程"},
                                   {kWholeOrder, "整单汇报", false, "Ctrl+B"},
                                   {kProgress, "订单进度", false, "Ctrl+G"}}) {}

void TFcylchb::orderChosen() {
    for (const char* name : {kWholeOrder, kProgress})
        if (framework::ActionButton* a = findAction(name)) a->enabled = !OrderNumber.empty();
}

void TFcylchb::WholeOrderClick() {
    if (OrderNumber.empty()) {
        dialogs().message("选择订单有误，请重新选择！");
        return;
    }
    state().PickResult = OrderNumber;
    state().StageList = StagesOf(DM().QRead(), OrderNumber);
    TFzdhb dialog(ctx());
    // The cell grid's figures (已入库, 最近阶段 ...) follow what was booked.
    if (dialogs().runModal(dialog)) QueryClick();
}

void TFcylchb::ProgressClick() {
    if (OrderNumber.empty()) {
        dialogs().message("选择订单有误，请重新选择！");
        return;
    }
    state().PickResult = OrderNumber;
    TFddjd dialog(ctx());
    dialogs().runModal(dialog);
}

// quotedOrder goes into the SQL as it stands, so the caller must pass a finished literal;
// rightStatement does its own quoting.
std::string TFcylchb::leftStatement(const std::string& quotedOrder) const {
    return "select * from V_xsdds where 订单号=" + quotedOrder;
}

// Matches by order and both titles, not by the cell's id, so reports stay with their cell even if
// saving the matrix gives it a new id.
std::string TFcylchb::rightStatement(const db::Query& left) const {
    return "select * from V_cylc where 订单号=" + db::quoteLiteral(OrderNumber) +
           " and 行标题=" + db::quoteLiteral(left.field("行标题").asString()) +
           " and 列标题=" + db::quoteLiteral(left.field("列标题").asString());
}

// Keeps the first occurrence of each stage in px order. A route of A, B, A gives A, B, 入库, 发货; an
// order without a route still gets the last two. If the route itself contains 入库, it keeps its
// place there and is not added again at the end.
std::string TFcylchb::StagesOf(db::Query& query, const std::string& order) {
    OpenWith(query, "select lc from ddlc where ddh=" + db::quoteLiteral(order) + " order by px");
    std::vector<std::string> stages;
    auto add = [&stages](const std::string& stage) {
        if (std::find(stages.begin(), stages.end(), stage) == stages.end()) stages.push_back(stage);
    };
    for (query.first(); !query.eof(); query.next()) add(query.field("lc").asString());
    add("入库");
    add("发货");
    // Written as a comma list, so that a stage name holding a blank or a comma reads back whole.
    return state::writeCommaList(stages);
}

void TFcylchb::ReportClick() {
    const std::string id = currentLeftId();
    if (id.empty()) return;
    state().PickResult = id;
    // Built anew each time, so a change of the route shows in the next dialog.
    state().StageList = StagesOf(DM().QRead(), OrderNumber);
    TFcylchbjm dialog(ctx());
    if (dialogs().runModal(dialog)) RefreshAfterBooking();
}

void TFcylchb::ActionClick(const std::string& name) {
    if (name == kReport) ReportClick();
    if (name == kWholeOrder) WholeOrderClick();
    if (name == kProgress) ProgressClick();
}

// ---- TFwxlchb ----

TFwxlchb::TFwxlchb(framework::AppContext& ctx)
    : framework::OrderScreen(ctx, {{kReport, "外协汇报"}}) {}

// The 订货 rows are arrival plans, not process stages. In SQL a NULL stage fails the <> test as
// well, so entries without a stage are also left out.
std::string TFwxlchb::leftStatement(const std::string& quotedOrder) const {
    return "select * from V_mfljh_yt where (对应阶段 <>'订货') and 订单号=" + quotedOrder;
}

// Supplier and yarn are not compared, so entries differing only in those show the same reports.
std::string TFwxlchb::rightStatement(const db::Query& left) const {
    return "select * from V_wxlc where 订单号=" + db::quoteLiteral(OrderNumber) +
           " and 材料编码=" + db::quoteLiteral(left.field("材料编码").asString()) +
           " and 门幅=" + db::quoteLiteral(left.field("门幅").asString()) +
           " and 克重=" + db::quoteLiteral(left.field("克重").asString()) +
           " and 颜色=" + db::quoteLiteral(left.field("颜色").asString()) +
           " and 对应阶段=" + db::quoteLiteral(left.field("对应阶段").asString());
}

void TFwxlchb::ReportClick() {
    const std::string id = currentLeftId();
    if (id.empty()) return;
    state().PickResult = id;
    TFwxlchbjm dialog(ctx());
    if (dialogs().runModal(dialog)) RefreshAfterBooking();
}

void TFwxlchb::ActionClick(const std::string& name) {
    if (name == kReport) ReportClick();
}

// ---- TFcylchbjm ----

TFcylchbjm::TFcylchbjm(framework::AppContext& ctx)
    : framework::RecordDialog(ctx, {{framework::FieldKind::Text, "订 单 号", {}},
                                    {framework::FieldKind::Text, "款    号", {}},
                                    {framework::FieldKind::Text, "品    名", {}},
                                    {framework::FieldKind::Text, "行 标 题", {}},
                                    {framework::FieldKind::Text, "列 标 题", {}},
                                    {framework::FieldKind::Stage, "对应阶段", {}},
                                    {framework::FieldKind::Date, "汇报日期", {}},
                                    {framework::FieldKind::Quantity, "数    量", {}}}) {}

void TFcylchbjm::FormShow() {
    Key = state().PickResult;
    Date = framework::Today();
    fillFromView("V_xsdds", Key,
                 {{"订 单 号", "订单号"},
                  {"款    号", "款号"},
                  {"品    名", "品名"},
                  {"行 标 题", "行标题"},
                  {"列 标 题", "列标题"}});
    loadStages();
}

// Reads xsdds directly, hence the stored column names. Style number and product name are not
// compared, since the view takes them from the order and not from the cell.
bool TFcylchbjm::stillAllowed(db::Query& query) {
    OpenWith(query, "select djh, hbt, lbt from xsdds where id=" + db::quoteLiteral(Key));
    return showsBoxes(query, {{"订 单 号", "djh"}, {"行 标 题", "hbt"}, {"列 标 题", "lbt"}});
}

void TFcylchbjm::fillRow(db::Query& row) {
    row.setField("ddh", box("订 单 号"));
    row.setField("kh", box("款    号"));
    row.setField("pm", box("品    名"));
    row.setField("hbt", box("行 标 题"));
    row.setField("lbt", box("列 标 题"));
    row.setField("sl", Quantity);
    row.setField("dyjd", StageText());
    row.setField("hbrq", Date);
    row.setField("lrrq", framework::Today());
    row.setField("lrr", state().CurrentUserName);
    row.setField("xsddsid", Key);
}

// ---- TFwxlchbjm ----

TFwxlchbjm::TFwxlchbjm(framework::AppContext& ctx)
    : framework::RecordDialog(ctx, {{framework::FieldKind::Text, "订 单 号", {}},
                                    {framework::FieldKind::Text, "材料编码", {}},
                                    {framework::FieldKind::Text, "材料名称", {}},
                                    {framework::FieldKind::Text, "门    幅", {}},
                                    {framework::FieldKind::Text, "克    重", {}},
                                    {framework::FieldKind::Text, "颜    色", {}},
                                    {framework::FieldKind::Text, "对应类型", {}},
                                    {framework::FieldKind::Stage, "对应阶段", {}},
                                    {framework::FieldKind::Text, "对应棉纱", {}},
                                    {framework::FieldKind::Supplier, "供 应 商", {}},
                                    {framework::FieldKind::Date, "汇报日期", {}},
                                    {framework::FieldKind::Quantity, "数    量", {}}}) {
    // The entry decides stage and supplier; the person enters only date and quantity.
    StageEnabled = false;
    Supplier.enabled = false;
}

void TFwxlchbjm::FormShow() {
    Key = state().PickResult;
    Date = framework::Today();
    fillFromView("V_mfljh_yt", Key,
                 {{"订 单 号", "订单号"},
                  {"材料编码", "材料编码"},
                  {"材料名称", "材料名称"},
                  {"门    幅", "门幅"},
                  {"克    重", "克重"},
                  {"颜    色", "颜色"},
                  {"对应类型", "对应类型"}});
    // The entry's row is still on DM.QRead. The stage is set before the yarn, and the yarn is
    // kept whatever the stage.
    const db::Query& entry = DM().QRead();
    StageItems = {entry.field("对应阶段").asString()};
    StageIndex = 0;
    box("对应棉纱") = entry.field("棉纱编码").asString() + "/" + entry.field("棉纱名称").asString();
    Supplier.text = entry.field("供应商编码").asString() + "/" + entry.field("供应商").asString();
}

bool TFwxlchbjm::stillAllowed(db::Query& query) {
    OpenWith(query, "select ddh, dylx, clbm, mf, kz, ys, dyjd from mfljh where id=" +
                        db::quoteLiteral(Key));
    const std::string stage = query.field("dyjd").asString();
    // Repeats the left grid's exclusion of 订货 and also requires the stage to be the one shown, in
    // case the entry was changed while the dialog was open.
    return stage != "订货" && stage == StageText() &&
           showsBoxes(query, {{"订 单 号", "ddh"},
                              {"材料编码", "clbm"},
                              {"门    幅", "mf"},
                              {"克    重", "kz"},
                              {"颜    色", "ys"},
                              {"对应类型", "dylx"}});
}

std::vector<framework::RecordDialog::NamedRecord> TFwxlchbjm::namedRecords() const {
    return {{"gysda", "gysbm", state::SplitAtSlash(Supplier.text, "/", true),
             ShowsName(Supplier.text), kSupplierGone},
            {"clda", "clbm", state::SplitAtSlash(box("对应棉纱"), "/", true),
             ShowsName(box("对应棉纱")), kYarnGone}};
}

void TFwxlchbjm::fillRow(db::Query& row) {
    row.setField("ddh", box("订 单 号"));
    row.setField("dylx", box("对应类型"));
    row.setField("clbm", box("材料编码"));
    row.setField("mf", box("门    幅"));
    row.setField("kz", box("克    重"));
    row.setField("ys", box("颜    色"));
    row.setField("sl", Quantity);
    row.setField("dyjd", StageText());
    row.setField("gysbm", state::SplitAtSlash(Supplier.text, "/", true));
    row.setField("hbrq", Date);
    row.setField("lrrq", framework::Today());
    row.setField("lrr", state().CurrentUserName);
    row.setField("msbm", state::SplitAtSlash(box("对应棉纱"), "/", true));
}

}  // namespace korvell::progress
