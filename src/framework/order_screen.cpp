#include "framework/order_screen.h"

#include <algorithm>
#include <ctime>

#include "db/quoting.h"
#include "framework/lookup_field.h"

namespace korvell::framework {

using framework::OpenWith;

namespace {
constexpr const char* kQuantityFormat = "#,##0.00";
}  // namespace

framework::GridSpec FieldGridColumns(const db::Query& query) {
    framework::GridSpec grid = framework::ListGridColumns(query);
    for (framework::GridColumn& c : grid.columns) c.hidden = false;
    grid.fitToContents = true;
    grid.multiSelect = false;
    return grid;
}

void FitOrderScreenColumns(framework::GridSpec& grid) {
    static const std::vector<std::string_view> kRepeatOrder = {"订单号", "款号", "大货款号",
                                                               "品名"};
    // A booking's slip number first, so that a slip to print again is found by it.
    static const std::vector<std::string_view> kLeading = {
        "单据号", "行标题",   "列标题",   "对应类型", "材料名称", "颜色",   "尺寸",        "门幅",
        "克重",   "部位",     "对应阶段", "单耗",     "数量",     "单价",   "已入库",      "已领用",
        "已发货", "最近阶段", "入库日期", "出库日期", "汇报日期", "供应商", "计划到货日期"};
    auto in = [](const std::vector<std::string_view>& names, const std::string& field) {
        return std::find(names.begin(), names.end(), field) != names.end();
    };
    std::vector<framework::GridColumn> ordered;
    ordered.reserve(grid.columns.size());
    for (std::string_view name : kLeading)
        for (const framework::GridColumn& c : grid.columns)
            if (c.field == name && !c.hidden) ordered.push_back(c);
    for (const framework::GridColumn& c : grid.columns)
        if (c.hidden || !in(kLeading, c.field)) ordered.push_back(c);
    for (framework::GridColumn& c : ordered)
        if (in(kRepeatOrder, c.field)) c.hidden = true;
    grid.columns = std::move(ordered);
    grid.fitToContents = true;
}

db::DateTime Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return db::DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

OrderScreen::OrderScreen(framework::AppContext& ctx, std::vector<ActionButton> actionList)
    : TFBase(ctx), actions(std::move(actionList)) {}

OrderScreen::~OrderScreen() = default;

db::Query& OrderScreen::LeftQuery() {
    if (!left_) left_ = std::make_unique<db::Query>(DM().conn());
    return *left_;
}

db::Query& OrderScreen::RightQuery() {
    if (!right_) right_ = std::make_unique<db::Query>(DM().conn());
    return *right_;
}

ActionButton* OrderScreen::findAction(std::string_view name) {
    for (ActionButton& a : actions)
        if (a.name == name) return &a;
    return nullptr;
}

void OrderScreen::OrderBoxButtonClick() {
    std::unique_ptr<framework::ScreenModel> picker = framework::CreateScreen("TFddSel", ctx());
    if (!picker) return;
    state().PickResult = OrderBox;
    dialogs().runModal(*picker);
    picker.reset();

    chooseOrder(state().PickResult);
    // The order chosen here is the one the other screens open on.
    if (!OrderNumber.empty()) state().CurrentOrder = OrderNumber;
}

void OrderScreen::FormShow() {
    const std::string current = state().CurrentOrder;
    if (!OrderBox.empty() || current.empty() || LookupField("xsdd", current, "djh", "djh").empty())
        return;
    chooseOrder(current);
    QueryClick();
}

void OrderScreen::chooseOrder(const std::string& order) {
    OrderBox = order;
    OrderNumber = order;
    StyleNumber = LookupField("xsdd", order, "djh", "dhkh");
    ProductName = LookupField("xsdd", order, "djh", "pm");
    db::Query& q = DM().QRead();
    OpenWith(q, "select SUM(sl) as sl from xsdds where djh=" + db::quoteLiteral(order));
    const db::Field sum = q.field("sl");
    // An order without cells has no total; statements take it as 0. The total is shown and
    // used as the grids show quantities.
    total_ = sum.isNull() ? 0.0 : framework::ShownValue(sum.asDouble(), kQuantityFormat);
    TotalQuantity = sum.isNull() ? std::string() : framework::FormatNumber(total_, kQuantityFormat);
    orderChosen();
}

void OrderScreen::QueryClick() {
    // A number typed into the box is the order asked for: the order it names in any letter
    // case, or else the picker searching for the text.
    if (!OrderBox.empty() && OrderBox != OrderNumber) {
        const std::string typed = framework::FindKeyIgnoringCase(DM(), "xsdd", "djh", OrderBox);
        if (typed.empty()) {
            OrderBoxButtonClick();
            if (OrderNumber.empty()) return;  // nothing picked
        } else {
            chooseOrder(typed);
            state().CurrentOrder = typed;
        }
    }
    if (OrderNumber.empty()) {
        dialogs().message("选择订单有误，请重新选择！");
        return;
    }
    db::Query& left = LeftQuery();
    OpenWith(left, leftStatement(db::quoteLiteral(OrderNumber)));
    leftGrid = FieldGridColumns(left);
    FitOrderScreenColumns(leftGrid);
    ++leftOpened;
}

void OrderScreen::LeftGridClick() {
    db::Query& left = LeftQuery();
    if (!left.active() || left.isEmpty()) return;
    db::Query& right = RightQuery();
    OpenWith(right, rightStatement(left));
    rightGrid = framework::DetailGridColumns(right);
    FitOrderScreenColumns(rightGrid);
    ++rightOpened;
    // The left row as its printout names it: the texts that tell one line from another.
    rightOf_.clear();
    for (const char* field : {"行标题", "列标题", "材料名称", "颜色", "门幅", "克重", "对应阶段"}) {
        const std::string text = left.hasField(field) ? left.field(field).asString() : "";
        if (!text.empty()) rightOf_ += (rightOf_.empty() ? "" : " ") + text;
    }
    leftRowClicked(left);
}

framework::PrintDocument OrderScreen::GridPrintDocument() {
    db::Query& left = LeftQuery();
    framework::PrintDocument doc = framework::GridDocument(
        DM().conn(), framework::ScreenPrintTitle(screenClass(), caption()), leftGrid, left,
        framework::PrintCondition({{"订单号", OrderNumber}}));
    if (doc.noData) return doc;
    for (const auto& [label, value] :
         {std::pair<const char*, const std::string&>{"大货款号", StyleNumber},
          {"品名", ProductName},
          {"总数", TotalQuantity}})
        if (!value.empty()) doc.fields.push_back({label, value});
    db::Query& right = RightQuery();
    if (right.active() && !rightGrid.columns.empty()) {
        framework::PrintTable records = framework::GridTable(rightGrid, right);
        if (!records.rows.empty()) {
            records.heading = rightOf_.empty() ? "记录" : "记录：" + rightOf_;
            doc.tables.push_back(std::move(records));
        }
    }
    return doc;
}

void OrderScreen::PrintClick() {
    framework::PrintOrSay(dialogs(), GridPrintDocument(), framework::PrintTarget::Printer);
}

void OrderScreen::RefreshAfterBooking() {
    db::Query& left = LeftQuery();
    if (OrderNumber.empty() || !left.active() || left.isEmpty()) return;
    const bool byKey = left.hasField("id");
    const std::string key = byKey ? left.field("id").asString() : std::string();
    const int row = left.recNo();
    QueryClick();
    if (left.isEmpty()) return;
    // The row booked against, found by its key; where it is gone, the row at its place.
    int current = std::min(row, left.recordCount() - 1);
    if (byKey)
        for (left.first(); !left.eof(); left.next())
            if (left.field("id").asString() == key) {
                current = left.recNo();
                break;
            }
    left.moveTo(std::max(current, 0));
    LeftGridClick();
}

void OrderScreen::leftRowClicked(const db::Query&) {
    for (ActionButton& a : actions) a.enabled = true;
}

std::string OrderScreen::currentLeftId() {
    db::Query& left = LeftQuery();
    std::string id = left.active() ? left.field("id").asString() : std::string();
    if (id.empty()) dialogs().message("请选择记录再操作！");
    return id;
}

}  // namespace korvell::framework
