#include "flow/fabric_plan.h"

#include "db/quoting.h"
#include "flow/flow_documents.h"
#include "framework/base_screens.h"
#include "state/text_helpers.h"

namespace korvell::flow {

using framework::OpenWith;

namespace {

// The boxes a plan dialog fills from its line, and the line's columns they show.
const std::vector<std::pair<std::string, std::string>>& lineBoxes() {
    // Each pair is a box caption and a view column. The captions, inner spaces included, must
    // match those in planRows and in the box() calls, since boxes are found by caption.
    static const std::vector<std::pair<std::string, std::string>> boxes = {
        {"订 单 号", "订单号"},  {"材料编码", "材料编码"}, {"材料名称", "材料名称"},
        {"门    幅", "门幅"},    {"克    重", "克重"},     {"颜    色", "颜色"},
        {"对应类型", "对应类型"}};
    return boxes;
}

std::vector<framework::FormRow> planRows(bool stagePlan) {
    std::vector<framework::FormRow> rows = {
        {framework::FieldKind::Text, "订 单 号", {}}, {framework::FieldKind::Text, "材料编码", {}},
        {framework::FieldKind::Text, "材料名称", {}}, {framework::FieldKind::Text, "门    幅", {}},
        {framework::FieldKind::Text, "克    重", {}}, {framework::FieldKind::Text, "颜    色", {}},
        {framework::FieldKind::Text, "对应类型", {}},
    };
    if (stagePlan) {
        rows.push_back({framework::FieldKind::Stage, "对应阶段", {}});
        rows.push_back({framework::FieldKind::Yarn, "对应棉纱", {}});
    }
    rows.push_back({framework::FieldKind::Supplier, "供 应 商", {}});
    rows.push_back({framework::FieldKind::Quantity, "数    量", {}});
    rows.push_back({framework::FieldKind::Price, "单    价", {}});
    rows.push_back({framework::FieldKind::Date, "计划到货日期", {}});
    return rows;
}

}  // namespace

// ---- TFmfljh ----

TFmfljh::TFmfljh(framework::AppContext& ctx)
    : framework::OrderScreen(
          ctx,
          {{kArrival, "经销面料及辅料"}, {kStage, "外协面料"}, {kPurchaseOrder, "打印采购单"}}) {}

// quotedOrder is inserted as it stands, so it must already be a finished literal. With a total of
// 1200 the computed column reads "单耗*1200 as 数量".
std::string TFmfljh::leftStatement(const std::string& quotedOrder) const {
    // The total goes in as a number: an order without cells counts 0.
    return "select *,单耗*" + db::formatNumber(totalQuantity()) +
           " as 数量 from V_ddbommx where 订单号=" + quotedOrder;
}

std::string TFmfljh::rightStatement(const db::Query& left) const {
    // Entries are matched by order, material, width, weight and colour, not by the line's id, so
    // two lines alike in all five show the same entries.
    return "select * from V_mfljh where 订单号=" + db::quoteLiteral(OrderNumber) +
           " and 材料编码=" + db::quoteLiteral(left.field("材料编码").asString()) +
           " and 门幅=" + db::quoteLiteral(left.field("门幅").asString()) +
           " and 克重=" + db::quoteLiteral(left.field("克重").asString()) +
           " and 颜色=" + db::quoteLiteral(left.field("颜色").asString());
}

void TFmfljh::leftRowClicked(const db::Query& left) {
    // A line of any other type leaves both plan buttons disabled. stillAllowed tests the same type
    // names, so a new type has to be added in both places.
    const std::string kind = left.field("对应类型").asString();
    findAction(kArrival)->enabled = kind == "经销面料" || kind == "辅料";
    findAction(kStage)->enabled = kind == "外协面料";
    findAction(kPurchaseOrder)->enabled = true;
}

void TFmfljh::PurchaseOrderClick() {
    db::Query& entries = RightQuery();
    const std::string supplier = entries.active() ? entries.field("供应商编码").asString() : "";
    // The first print gives the purchase order its number; a reprint shows the same.
    TakePurchaseOrderNumber(DM().conn(), OrderNumber, supplier, state().CurrentUserName,
                            framework::Today());
    framework::PrintOrSay(dialogs(), PurchaseOrder(DM().conn(), OrderNumber, supplier),
                          framework::PrintTarget::Preview);
}

void TFmfljh::ArrivalPlanClick() {
    const std::string id = currentLeftId();
    if (id.empty()) return;
    state().PickResult = id;
    TFdhjh dialog(ctx());
    if (dialogs().runModal(dialog)) RefreshAfterBooking();
}

void TFmfljh::StagePlanClick() {
    const std::string id = currentLeftId();
    if (id.empty()) return;
    state().PickResult = id;
    state().StageList = kStages;
    TFjdhb dialog(ctx());
    if (dialogs().runModal(dialog)) RefreshAfterBooking();
}

void TFmfljh::ActionClick(const std::string& name) {
    if (name == kArrival)
        ArrivalPlanClick();
    else if (name == kStage)
        StagePlanClick();
    else if (name == kPurchaseOrder)
        PurchaseOrderClick();
}

// ---- TFdhjh / TFjdhb ----

PlanEntryDialog::PlanEntryDialog(framework::AppContext& ctx, bool stagePlan)
    : framework::RecordDialog(ctx, planRows(stagePlan)), stagePlan_(stagePlan) {}

void PlanEntryDialog::FormShow() {
    Key = state().PickResult;
    Date = framework::Today();
    fillFromView("V_ddbommx", Key, lineBoxes());
    if (!stagePlan_) return;

    // The yarns of the fabric; names come through DM.QRead, so the rows are walked on a
    // query of the dialog's own.
    db::Query& yarns = ADOQuery1();
    OpenWith(yarns, "select * from wxdzb where mlbm =" + db::quoteLiteral(box("材料编码")));
    YarnItems.clear();
    YarnIndex = -1;
    for (yarns.first(); !yarns.eof(); yarns.next()) {
        const std::string code = yarns.field("msbm").asString();
        YarnItems.push_back(code + "/" + LookupField("V_clda", code, "材料编码", "材料名称"));
    }
    loadStages();
}

bool PlanEntryDialog::checkFirst() {
    // The box holds "code/name", and the code before the slash is what gets stored, so a text
    // without a code is refused.
    if (state::SplitAtSlash(Supplier.text, "/", true).empty()) {
        dialogs().message("请选择供应商！");
        return false;
    }
    return true;
}

bool PlanEntryDialog::checkLast() {
    if (stagePlan_ && YarnText().empty()) {
        dialogs().message("请输入对应棉纱！");
        return false;
    }
    return true;
}

bool PlanEntryDialog::stillAllowed(db::Query& query) {
    OpenWith(query, "select * from V_ddbommx where id=" + db::quoteLiteral(Key));
    const std::string kind = query.field("对应类型").asString();
    // The conditional binds looser than ||, so the arrival plan accepts either of its two types
    // and the stage plan just one.
    const bool planned = stagePlan_ ? kind == "外协面料" : kind == "经销面料" || kind == "辅料";
    // The name may follow a change in the archive; the rest is what the entry copies.
    std::vector<std::pair<std::string, std::string>> copied = lineBoxes();
    // copied is a separate vector, so erasing from it leaves the static list of lineBoxes whole.
    std::erase_if(copied, [](const auto& pair) { return pair.first == "材料名称"; });
    return planned && showsBoxes(query, copied);
}

std::vector<framework::RecordDialog::NamedRecord> PlanEntryDialog::namedRecords() const {
    std::vector<NamedRecord> named = {{"gysda", "gysbm",
                                       state::SplitAtSlash(Supplier.text, "/", true),
                                       ShowsName(Supplier.text), kSupplierGone}};
    if (stagePlan_)
        named.push_back({"clda", "clbm", state::SplitAtSlash(YarnText(), "/", true),
                         ShowsName(YarnText()), kYarnGone});
    return named;
}

void PlanEntryDialog::fillRow(db::Query& row) {
    row.setField("ddh", box("订 单 号"));
    row.setField("dylx", box("对应类型"));
    row.setField("clbm", box("材料编码"));
    row.setField("mf", box("门    幅"));
    row.setField("kz", box("克    重"));
    row.setField("ys", box("颜    色"));
    row.setField("sl", Quantity);
    row.setField("dyjd", stagePlan_ ? StageText() : std::string("订货"));
    row.setField("gysbm", state::SplitAtSlash(Supplier.text, "/", true));
    if (stagePlan_) row.setField("msbm", state::SplitAtSlash(YarnText(), "/", true));
    if (const std::optional<double> price = ParsePrice(PriceText)) row.setField("dj", *price);
    row.setField("jhdhrq", Date);
    row.setField("lrrq", framework::Today());
    row.setField("lrr", state().CurrentUserName);
}

}  // namespace korvell::flow
