#include "bom/bom_sheet.h"

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "orders/order_sheet.h"

namespace korvell::bom {

framework::PrintDocument BomSheet(db::Connection& conn, const std::string& order) {
    using framework::FormatNumber;
    using framework::PrintAlign;
    framework::PrintDocument doc;
    framework::CompanyHeader(doc, conn);
    doc.title = "新单记要";
    const std::string quoted = db::quoteLiteral(order);

    db::Query head(conn);
    framework::OpenWith(head, "select * from bom where ddh=" + quoted);
    db::Query q(conn);
    framework::OpenWith(
        q,
        "select b.dylx, b.clbm, c.clmc, c.clgg, c.dw, b.mf, b.kz, b.sl, b.ys, b.cm, b.bw, b.msmc, "
        "b.mssl from boms b left join clda c on c.clbm=b.clbm where b.ddh=" +
            quoted + " order by b.bid");
    if (head.isEmpty() && q.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    doc.number = order;
    doc.fields = orders::OrderHeaderFields(conn, order);
    if (doc.fields.empty()) doc.fields.push_back({"订单号", order});
    doc.fields.push_back({"流程", head.field("lc").asString()});
    for (const auto& [label, column] :
         {std::pair{"负次", "fc"}, std::pair{"染损", "rs"}, std::pair{"织损", "zs"},
          std::pair{"织比", "zb"}, std::pair{"落水定型", "lsdx"}})
        doc.fields.push_back({label, FormatNumber(head.field(column).asDouble(), "0.00")});

    framework::PrintTable t;
    t.rowTitleColumns = 3;
    t.columns = {{"对应类型"},
                 {"材料编码"},
                 {"材料名称"},
                 {"材料规格"},
                 {"门幅"},
                 {"克重"},
                 {"单位", PrintAlign::Center},
                 {"单耗", PrintAlign::Right},
                 {"颜色"},
                 {"尺寸"},
                 {"部位"},
                 {"棉纱名称"},
                 {"棉纱数量", PrintAlign::Right}};
    // The consumption per garment added up per unit: metres and pieces stay apart.
    framework::UnitTotals totals;
    for (q.first(); !q.eof(); q.next()) {
        const std::string unit = q.field("dw").asString();
        totals.add(unit, {framework::ShownValue(q.field("sl").asDouble(), "0.000")});
        // A line without yarn has no yarn quantity to print.
        const bool yarn = !q.field("msmc").asString().empty() && !q.field("mssl").isNull();
        t.rows.push_back(
            {q.field("dylx").asString(), q.field("clbm").asString(), q.field("clmc").asString(),
             q.field("clgg").asString(), q.field("mf").asString(), q.field("kz").asString(), unit,
             FormatNumber(q.field("sl").asDouble(), "0.000"),
             framework::ListText(q.field("ys").asString()),
             framework::ListText(q.field("cm").asString()),
             framework::ListText(q.field("bw").asString()), q.field("msmc").asString(),
             yarn ? FormatNumber(q.field("mssl").asDouble(), "0.0000") : std::string()});
    }
    for (const framework::UnitTotals::Sum& sum : totals.sums()) {
        std::vector<std::string> row(t.columns.size());
        row[0] = "合计";
        row[6] = sum.unit;
        row[7] = FormatNumber(sum.figures[0], "0.000");
        t.totalRows.push_back(std::move(row));
    }
    doc.tables.push_back(std::move(t));
    return doc;
}

}  // namespace korvell::bom
