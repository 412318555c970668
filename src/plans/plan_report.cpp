#include "plans/plan_report.h"

#include <charconv>
#include <ctime>

#include "db/query.h"
#include "db/quoting.h"
#include "framework/grid_spec.h"
#include "framework/lookup_field.h"
#include "orders/order_lock.h"
#include "plans/plan_lists.h"

namespace korvell::plans {

namespace {

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    return t;
}

// The quantity box takes whole numbers; anything else counts as no quantity.
std::optional<long long> wholeNumber(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !framework::AdmissibleNumber(static_cast<double>(v)))
        return std::nullopt;
    return v;
}

}  // namespace

db::DateTime LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

db::DateTime TFjhhbedit::currentTime() const {
    return now ? now() : LocalNow();
}

void TFjhhbedit::FormShow() {
    const db::DateTime t = currentTime();
    ReportDate = {t.year, t.month, t.day};
    statusKind = state().PlanKind;
    focusedControl = kPlanBox;
}

void TFjhhbedit::RzButtonEdit1ButtonClick() {
    state().PlanKind = statusKind;
    state().PickResult = PlanChoice;
    std::unique_ptr<framework::ScreenModel> picker = framework::CreateScreen("TFjhsel", ctx());
    if (!picker) picker = std::make_unique<TFjhsel>(ctx());
    dialogs().runModal(*picker);
    PlanChoice = state().PickResult;
    // Nothing picked: the line picked before, if any, stays the one reported on.
    if (state().PickResult.empty()) return;

    planLineKey = state().PickResult;
    auto read = [&](const char* column) {
        return framework::LookupField(DM(), "V_jhsel", planLineKey, "id", column);
    };
    OrderNo = read("订单号");
    StyleNo = read("大货款号");
    ProductName = read("名称");
    RowTitle = read("颜色");
    ColumnTitle = read("尺码");
    focusedControl = kQuantityBox;
}

void TFjhhbedit::refuse(const std::string& text, const char* focus) {
    dialogs().message(text);
    focusedControl = focus;
}

void TFjhhbedit::BtnSaveClick() {
    if (planLineKey.empty()) return refuse(kSelectPlan, kPlanBox);
    const std::optional<long long> quantity = wholeNumber(Quantity);
    if (!quantity || *quantity == 0) return refuse(kEnterQuantity, kQuantityBox);

    db::Connection& conn = DM().conn();
    db::Transaction tx(conn);
    // The line's order key: a save of the plan that would drop the line waits for this report,
    // and sees it; and the line is checked again under it.
    db::Query q(conn);
    const std::string line = "select ddh from jhbs where id=" + db::quoteLiteral(planLineKey);
    framework::OpenWith(q, line);
    const std::string order = q.field("ddh").asString();
    orders::LockOrder(conn, order);
    framework::OpenWith(q, line);
    if (q.isEmpty() || q.field("ddh").asString() != order) {
        tx.commit();
        return refuse(kPlanLineGone, kPlanBox);
    }
    if (!orders::OrderExists(q, order)) {
        tx.commit();
        return refuse(orders::kOrderGone, kPlanBox);
    }

    // The selection only gives the table's columns: the row with key 1, if any, is not touched.
    q.close();
    q.setSql("select * from jhbhb where id=1");
    q.open();
    q.append();
    q.setField("rq", ReportDate);
    q.setField("jhid", planLineKey);
    q.setField("sl", static_cast<double>(*quantity));
    q.setField("lrr", state().CurrentUserName);
    q.setField("lrsj", currentTime());
    q.post();
    tx.commit();
    dialogs().message("保存完成");
    Close(true);
}

}  // namespace korvell::plans
