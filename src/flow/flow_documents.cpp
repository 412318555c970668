#include "flow/flow_documents.h"

#include <cstdint>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "orders/order_sheet.h"

namespace korvell::flow {

namespace {

using framework::FormatNumber;
using framework::OpenWith;
using framework::PrintAlign;
using framework::PrintText;

constexpr const char* kQuantity = "#,##0.00";

// A key typed or stored as text, as a number for a statement; -1 when it is none.
std::int64_t keyNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) return -1;
    std::int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string codeName(const std::string& code, const std::string& name) {
    return name.empty() ? code : code + "/" + name;
}

std::vector<framework::PrintField> orderFields(db::Connection& conn, const std::string& order) {
    std::vector<framework::PrintField> fields = orders::OrderHeaderFields(conn, order);
    if (fields.empty()) fields.push_back({"订单号", order});
    return fields;
}

}  // namespace

framework::PrintDocument PurchaseOrder(db::Connection& conn, const std::string& order,
                                       const std::string& supplierCode) {
    framework::PrintDocument doc;
    doc.company = framework::CompanyName(conn);
    doc.title = "采购单";
    db::Query q(conn);
    OpenWith(q, "select * from V_mfljh where 订单号=" + db::quoteLiteral(order) +
                    " and 供应商编码=" + db::quoteLiteral(supplierCode) + " order by id");
    if (q.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    doc.number = order;
    doc.fields = orderFields(conn, order);
    db::Query s(conn);
    OpenWith(s, "select * from gysda where gysbm=" + db::quoteLiteral(supplierCode));
    doc.fields.push_back({"供应商", codeName(supplierCode, s.field("gysmc").asString())});
    doc.fields.push_back({"地址", s.field("gysdz").asString()});
    doc.fields.push_back({"联系人", s.field("gyslxr").asString()});
    doc.fields.push_back({"电话", s.field("gysdh").asString()});

    framework::PrintTable t;
    t.rowTitleColumns = 2;
    t.columns = {{"对应阶段"},    {"材料编码"}, {"材料名称"},
                 {"对应类型"},    {"门幅"},     {"克重"},
                 {"颜色"},        {"棉纱名称"}, {"数量", PrintAlign::Right},
                 {"计划到货日期"}};
    framework::ShownSum total(kQuantity);
    for (q.first(); !q.eof(); q.next()) {
        total.add(q.field("数量").asDouble());
        t.rows.push_back({q.field("对应阶段").asString(), q.field("材料编码").asString(),
                          q.field("材料名称").asString(), q.field("对应类型").asString(),
                          q.field("门幅").asString(), q.field("克重").asString(),
                          q.field("颜色").asString(), q.field("棉纱名称").asString(),
                          FormatNumber(q.field("数量").asDouble(), kQuantity),
                          PrintText(q.field("计划到货日期").value())});
    }
    t.totals = {"合计", "", "", "", "", "", "", "", FormatNumber(total.value(), kQuantity), ""};
    doc.tables.push_back(std::move(t));
    return doc;
}

framework::PrintDocument StockSlip(db::Connection& conn, const StockMovementKind& kind,
                                   const std::string& id) {
    framework::PrintDocument doc;
    doc.company = framework::CompanyName(conn);
    doc.title = std::string("面辅料") + kind.button + "单";
    const std::int64_t key = keyNumber(id);
    db::Query r(conn);
    if (key >= 0)
        OpenWith(r,
                 std::string("select * from ") + kind.table + " where id=" + std::to_string(key));
    if (key < 0 || r.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    doc.number = id;
    const std::string order = r.field("ddh").asString();
    doc.fields = orderFields(conn, order);
    db::Query e(conn);
    const std::int64_t entry = keyNumber(r.field("jhbsid").asString());
    if (entry >= 0) OpenWith(e, "select * from V_mfljh where id=" + std::to_string(entry));
    if (entry >= 0 && !e.isEmpty())
        doc.fields.push_back(
            {"供应商", codeName(e.field("供应商编码").asString(), e.field("供应商").asString())});
    doc.fields.push_back({kind.dateCaption, PrintText(r.field("rkrq").value())});
    doc.fields.push_back({"录入人", r.field("lrr").asString()});
    doc.fields.push_back({"录入日期", PrintText(r.field("lrrq").value())});

    framework::PrintTable t;
    t.rowTitleColumns = 2;
    t.columns = {{"对应类型"},
                 {"材料编码"},
                 {"材料名称"},
                 {"门幅"},
                 {"克重"},
                 {"颜色"},
                 {"数量", PrintAlign::Right}};
    const std::string material = r.field("clbm").asString();
    t.rows.push_back({r.field("dylx").asString(), material,
                      entry >= 0 ? e.field("材料名称").asString() : std::string(),
                      r.field("mf").asString(), r.field("kz").asString(), r.field("ys").asString(),
                      FormatNumber(r.field("sl").asDouble(), kQuantity)});
    doc.tables.push_back(std::move(t));
    return doc;
}

}  // namespace korvell::flow
