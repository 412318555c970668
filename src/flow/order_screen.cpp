#include "flow/order_screen.h"

#include <ctime>

#include "db/quoting.h"

namespace korvell::flow {

using framework::OpenWith;

framework::GridSpec FieldGridColumns(const db::Query& query) {
    framework::GridSpec grid = framework::ListGridColumns(query);
    for (framework::GridColumn& c : grid.columns) c.hidden = false;
    grid.fitToContents = true;
    grid.multiSelect = false;
    return grid;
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
    TotalQuantity = sum.asString();
    // An order without cells has no total; statements take it as 0.
    total_ = sum.isNull() ? 0.0 : sum.asDouble();
}

void OrderScreen::QueryClick() {
    if (OrderNumber.empty()) {
        dialogs().message("选择订单有误，请重新选择！");
        return;
    }
    db::Query& left = LeftQuery();
    OpenWith(left, leftStatement(db::quoteLiteral(OrderNumber)));
    leftGrid = FieldGridColumns(left);
    ++leftOpened;
}

void OrderScreen::LeftGridClick() {
    db::Query& left = LeftQuery();
    // A click before the first "查询" finds the query closed; active() is tested first so that
    // isEmpty() is asked of an open query only.
    if (!left.active() || left.isEmpty()) return;
    db::Query& right = RightQuery();
    OpenWith(right, rightStatement(left));
    rightGrid = framework::DetailGridColumns(right);
    ++rightOpened;
    leftRowClicked(left);
}

void OrderScreen::leftRowClicked(const db::Query&) {
    for (ActionButton& a : actions) a.enabled = true;
}

std::string OrderScreen::currentLeftId() {
    db::Query& left = LeftQuery();
    // A query not yet opened and a row with a blank id both end in the same message.
    std::string id = left.active() ? left.field("id").asString() : std::string();
    if (id.empty()) dialogs().message("请选择记录再操作！");
    return id;
}

}  // namespace korvell::flow
