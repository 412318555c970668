#include "plans/plan_sheet.h"

#include <map>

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
    framework::CompanyHeader(doc, conn);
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
    if (doc.fields.empty()) doc.fields.push_back({"订单号", order});
    doc.fields.push_back({"计划类型", kind});

    // Each line's unit: the material of its bill-of-materials line, or for a yarn plan the
    // yarn named by the line.
    std::map<long long, std::string> unitOfLine;  // jhbs.id -> unit
    {
        const std::string quoted = db::quoteLiteral(order);
        db::Query u(conn);
        std::map<std::string, std::string> unitOf;  // bomsid or yarn name -> unit
        const bool yarnPlan = kind == "棉纱";
        if (yarnPlan)
            framework::OpenWith(u,
                                "select clmc as k, dw from clda where clmc in (select msmc "
                                "from boms where ddh=" +
                                    quoted + ") order by id desc");
        else
            framework::OpenWith(u,
                                "select b.id as k, c.dw from boms b left join clda c on "
                                "c.clbm=b.clbm where b.ddh=" +
                                    quoted);
        for (u.first(); !u.eof(); u.next())
            unitOf[u.field("k").asString()] = u.field("dw").asString();
        framework::OpenWith(u, "select id, bomsid, mc from jhbs where ddh=" + quoted +
                                   " and jhlx=" + db::quoteLiteral(kind));
        for (u.first(); !u.eof(); u.next()) {
            const auto it = unitOf.find(u.field(yarnPlan ? "mc" : "bomsid").asString());
            if (it != unitOf.end()) unitOfLine[u.field("id").asInt()] = it->second;
        }
    }

    framework::PrintTable t;
    t.rowTitleColumns = 1;
    t.columns = {{"名称"},
                 {"部位"},
                 {"颜色"},
                 {"尺码"},
                 {"单位", PrintAlign::Center},
                 {"单耗", PrintAlign::Right},
                 {"订单数量", PrintAlign::Right},
                 {"数量", PrintAlign::Right},
                 {"已汇报", PrintAlign::Right}};
    // Totals per unit: a plan of fabric in metres and trims in pieces adds neither to the other.
    framework::UnitTotals totals;
    t.rows.reserve(static_cast<std::size_t>(q.recordCount()));
    for (q.first(); !q.eof(); q.next()) {
        const double dd = q.field("订单数量").asDouble(), sl = q.field("数量").asDouble(),
                     hb = q.field("已汇报").asDouble();
        const auto unit = unitOfLine.find(q.field("id").asInt());
        const std::string unitText = unit == unitOfLine.end() ? std::string() : unit->second;
        // Each total adds the figures as printed, so it equals the sum of its lines.
        totals.add(unitText,
                   {framework::ShownValue(dd, kQuantity), framework::ShownValue(sl, kQuantity),
                    framework::ShownValue(hb, kQuantity)});
        t.rows.push_back(
            {q.field("名称").asString(), framework::ListText(q.field("部位").asString()),
             framework::ListText(q.field("颜色").asString()),
             framework::ListText(q.field("尺码").asString()), unitText,
             q.field("单耗").isNull() ? std::string()
                                      : FormatNumber(q.field("单耗").asDouble(), "0.0000"),
             FormatNumber(dd, kQuantity), FormatNumber(sl, kQuantity),
             FormatNumber(hb, kQuantity)});
    }
    for (const framework::UnitTotals::Sum& sum : totals.sums())
        t.totalRows.push_back(
            {"合计", "", "", "", sum.unit, "", FormatNumber(sum.figures[0], kQuantity),
             FormatNumber(sum.figures[1], kQuantity), FormatNumber(sum.figures[2], kQuantity)});
    doc.tables.push_back(std::move(t));
    return doc;
}

}  // namespace korvell::plans
