/*
 * Builds the printable plan of one order and one kind. It reads the plan lines from V_jhsel, puts
 * the order's header fields on top, adds one table row per line while summing the three quantity
 * columns, and ends with the totals. Without lines it returns early, with just the company, the
 * title and noData set.
 */
#include "plans/plan_sheet.h"

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "orders/order_sheet.h"

namespace korvell::plans {

framework::PrintDocument PlanSheet(db::Connection& conn, const std::string& order,
                                   const std::string& kind) {
    using framework::FormatNumber;
    using framework::PrintAlign;
    constexpr const char* kQuantity = "#,##0.00";
    framework::PrintDocument doc;
    doc.company = framework::CompanyName(conn);
    doc.title = kind + "计划单";

    db::Query q(conn);
    framework::OpenWith(q, "select * from V_jhsel where 订单号=" + db::quoteLiteral(order) +
                               " and 类型=" + db::quoteLiteral(kind) + " order by id");
    if (q.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    doc.number = order;
    doc.fields = orders::OrderHeaderFields(conn, order);
    // An order without header fields still gets its number on the sheet.
    if (doc.fields.empty()) doc.fields.push_back({"订单号", order});
    doc.fields.push_back({"计划类型", kind});

    framework::PrintTable t;
    t.rowTitleColumns = 1;
    // The columns, the cells of each row and the totals are matched by position, so a column added
    // here needs a cell in both places below.
    t.columns = {{"名称"},
                 {"部位"},
                 {"颜色"},
                 {"尺码"},
                 {"单耗", PrintAlign::Right},
                 {"订单数量", PrintAlign::Right},
                 {"数量", PrintAlign::Right},
                 {"已汇报", PrintAlign::Right}};
    double orderQuantity = 0, quantity = 0, reported = 0;
    t.rows.reserve(static_cast<std::size_t>(q.recordCount()));
    for (q.first(); !q.eof(); q.next()) {
        const double dd = q.field("订单数量").asDouble(), sl = q.field("数量").asDouble(),
                     hb = q.field("已汇报").asDouble();
        // The sums take the unrounded values: two lines of 1.004 print as 1.00 each, but their
        // total prints as 2.01.
        orderQuantity += dd;
        quantity += sl;
        reported += hb;
        t.rows.push_back({q.field("名称").asString(), q.field("部位").asString(),
                          q.field("颜色").asString(), q.field("尺码").asString(),
                          FormatNumber(q.field("单耗").asDouble(), "0.0000"),
                          FormatNumber(dd, kQuantity), FormatNumber(sl, kQuantity),
                          FormatNumber(hb, kQuantity)});
    }
    // The unit consumption gets no total, as adding it up over different lines would mean nothing.
    t.totals = {"合计",
                "",
                "",
                "",
                "",
                FormatNumber(orderQuantity, kQuantity),
                FormatNumber(quantity, kQuantity),
                FormatNumber(reported, kQuantity)};
    doc.tables.push_back(std::move(t));
    return doc;
}

}  // namespace korvell::plans
