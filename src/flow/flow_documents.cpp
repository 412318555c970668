#include "flow/flow_documents.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/base_screens.h"

namespace korvell::flow {

namespace {

using framework::FormatNumber;
using framework::OpenWith;
using framework::PrintAlign;
using framework::PrintText;

constexpr const char* kQuantity = "#,##0.00";
constexpr const char* kPrice = "#,##0.00##";
constexpr const char* kMoney = "#,##0.00";

// A key typed or stored as text, as a number for a statement; -1 when it is none.
std::int64_t keyNumber(const std::string& text) {
    // Eighteen digits at most stay below the int64 limit of about 9.2e18, so the loop cannot
    // overflow.
    if (text.empty() || text.size() > 18) return -1;
    std::int64_t n = 0;
    for (char c : text) {
        // Signs, blanks and letters are refused, so a result of 0 or more is a plain number that
        // can go into a statement unquoted: "0042" gives 42, "12a" gives -1.
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Gives "code/name", or the bare code without a trailing slash when the name is empty.
std::string codeName(const std::string& code, const std::string& name) {
    return name.empty() ? code : code + "/" + name;
}

struct SlipEntry {
    std::string supplier;  // code/name
    std::string code, name, gauge, unit, width, weight, colour;
};

// The purchase-plan entry a booking was made against, with its material from the archive.
SlipEntry readEntry(db::Connection& conn, const std::string& entryKey) {
    SlipEntry e;
    const std::int64_t key = keyNumber(entryKey);
    if (key < 0) return e;
    db::Query q(conn);
    OpenWith(q,
             "select m.clbm, m.mf, m.kz, m.ys, m.gysbm, g.gysmc, c.clmc, c.clgg, c.dw "
             "from mfljh m left join clda c on c.clbm=m.clbm left join gysda g on "
             "g.gysbm=m.gysbm where m.id=" +
                 std::to_string(key));
    if (q.isEmpty()) return e;
    e.supplier = codeName(q.field("gysbm").asString(), q.field("gysmc").asString());
    e.code = q.field("clbm").asString();
    e.name = q.field("clmc").asString();
    e.gauge = q.field("clgg").asString();
    e.unit = q.field("dw").asString();
    e.width = q.field("mf").asString();
    e.weight = q.field("kz").asString();
    e.colour = framework::ListText(q.field("ys").asString());
    return e;
}

}  // namespace

const char* SlipPrefix(const StockMovementKind& kind) {
    return &kind == &kIssue ? "LY" : "RK";
}

std::string NextDocumentNumber(db::Connection& conn, const std::string& prefix,
                               const std::string& table, const db::DateTime& day) {
    char month[16];
    std::snprintf(month, sizeof month, "%04d%02d", day.year, day.month);
    const std::string head = prefix + month;
    db::lockKey(conn, table + ".djbh", head);
    db::Query q(conn);
    OpenWith(q, "select djbh from " + table + " where djbh like " + db::quoteLiteral(head + "%"));
    std::int64_t highest = 0;
    for (q.first(); !q.eof(); q.next()) {
        const std::string number = q.field("djbh").asString();
        const std::int64_t serial = keyNumber(number.substr(head.size()));
        if (serial > highest) highest = serial;
    }
    char serial[32];
    std::snprintf(serial, sizeof serial, "%04lld", static_cast<long long>(highest + 1));
    return head + serial;
}

std::string TakePurchaseOrderNumber(db::Connection& conn, const std::string& order,
                                    const std::string& supplierCode,
                                    const std::string& operatorName, const db::DateTime& today) {
    const std::string where =
        " where ddh=" + db::quoteLiteral(order) + " and gysbm=" + db::quoteLiteral(supplierCode);
    db::Transaction tx(conn);
    // The series' key is taken before the look-up, so that a second workstation waits and then
    // finds the number the first one stored.
    const std::string next = NextDocumentNumber(conn, "CG", "cgd", today);
    db::Query q(conn);
    OpenWith(q, "select * from cgd" + where);
    if (!q.isEmpty()) return q.field("djbh").asString();
    OpenWith(q, "select id from mfljh" + where);
    if (q.isEmpty()) return {};
    OpenWith(q, "select * from cgd where id=-1");
    q.append();
    q.setField("djbh", next);
    q.setField("ddh", order);
    q.setField("gysbm", supplierCode);
    q.setField("zdrq", today);
    q.setField("zdr", operatorName);
    q.post();
    tx.commit();
    return next;
}

framework::PrintDocument PurchaseOrder(db::Connection& conn, const std::string& order,
                                       const std::string& supplierCode) {
    framework::PrintDocument doc;
    framework::CompanyHeader(doc, conn);
    doc.title = "采购单";
    const std::string where = " where m.ddh=" + db::quoteLiteral(order) +
                              " and m.gysbm=" + db::quoteLiteral(supplierCode);
    db::Query q(conn);
    OpenWith(q,
             "select m.dyjd, m.clbm, c.clmc, c.clgg, c.dw, m.mf, m.kz, m.ys, y.clmc as msmc, "
             "m.sl, m.dj, m.jhdhrq from mfljh m left join clda c on c.clbm=m.clbm "
             "left join clda y on y.clbm=m.msbm" +
                 where + " order by m.id");
    if (q.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    db::Query h(conn);
    OpenWith(h, "select * from cgd where ddh=" + db::quoteLiteral(order) +
                    " and gysbm=" + db::quoteLiteral(supplierCode));
    doc.number = h.field("djbh").asString();
    doc.fields.push_back({"日期", PrintText(h.field("zdrq").value())});
    doc.fields.push_back({"制单人", h.field("zdr").asString()});
    // The factory's style number helps the supplier mark the goods; the factory's customer is
    // none of the supplier's business and is not printed.
    db::Query o(conn);
    OpenWith(o, "select dhkh from xsdd where djh=" + db::quoteLiteral(order));
    doc.fields.push_back({"订单号", order});
    doc.fields.push_back({"大货款号", o.field("dhkh").asString()});
    db::Query s(conn);
    OpenWith(s, "select * from gysda where gysbm=" + db::quoteLiteral(supplierCode));
    doc.fields.push_back({"供应商", codeName(supplierCode, s.field("gysmc").asString())});
    doc.fields.push_back({"联系人", s.field("gyslxr").asString()});
    doc.fields.push_back({"电话", s.field("gysdh").asString()});
    doc.fields.push_back({"地址", s.field("gysdz").asString()});

    // Stage and yarn columns only where the supplier processes outsourced fabric.
    bool stages = false;
    for (q.first(); !q.eof(); q.next())
        stages = stages || q.field("dyjd").asString() != "订货" || !q.field("msmc").isNull();

    framework::PrintTable t;
    t.rowTitleColumns = 2;
    t.columns = {{"材料编码"}, {"材料名称"}, {"规格"}, {"颜色"}, {"门幅"}, {"克重"}};
    if (stages) t.columns.insert(t.columns.end(), {{"对应阶段"}, {"棉纱名称"}});
    const std::size_t unitColumn = t.columns.size();
    t.columns.insert(t.columns.end(), {{"单位", PrintAlign::Center},
                                       {"数量", PrintAlign::Right},
                                       {"单价", PrintAlign::Right},
                                       {"金额", PrintAlign::Right},
                                       {"计划到货日期"}});
    framework::UnitTotals quantities;
    long long fen = 0;  // the amount, summed from the amounts printed
    bool priced = false;
    for (q.first(); !q.eof(); q.next()) {
        const double sl = q.field("sl").asDouble();
        const std::string unit = q.field("dw").asString();
        quantities.add(unit, {framework::ShownValue(sl, kQuantity)});
        std::vector<std::string> row = {
            q.field("clbm").asString(), q.field("clmc").asString(),
            q.field("clgg").asString(), framework::ListText(q.field("ys").asString()),
            q.field("mf").asString(),   q.field("kz").asString()};
        if (stages) {
            row.push_back(q.field("dyjd").asString());
            row.push_back(q.field("msmc").asString());
        }
        row.push_back(unit);
        row.push_back(FormatNumber(sl, kQuantity));
        if (q.field("dj").isNull()) {
            row.insert(row.end(), {"", ""});
        } else {
            priced = true;
            const double price = q.field("dj").asDouble();
            const long long amount = std::llround(sl * price * 100.0);
            fen += amount;
            row.push_back(FormatNumber(price, kPrice));
            row.push_back(FormatNumber(static_cast<double>(amount) / 100.0, kMoney));
        }
        row.push_back(PrintText(q.field("jhdhrq").value()));
        t.rows.push_back(std::move(row));
    }
    const double amount = static_cast<double>(fen) / 100.0;
    const std::string amountText = priced ? FormatNumber(amount, kMoney) : std::string();
    for (const framework::UnitTotals::Sum& sum : quantities.sums()) {
        std::vector<std::string> row(t.columns.size());
        row[0] = "合计";
        row[unitColumn] = sum.unit;
        row[unitColumn + 1] = FormatNumber(sum.figures[0], kQuantity);
        t.totalRows.push_back(std::move(row));
    }
    // The amount is money whatever the units: on the one totals row, or a row of its own.
    if (t.totalRows.size() == 1) {
        t.totalRows.front()[unitColumn + 3] = amountText;
    } else if (priced) {
        std::vector<std::string> row(t.columns.size());
        row[0] = "金额合计";
        row[unitColumn + 3] = amountText;
        t.totalRows.push_back(std::move(row));
    }
    doc.tables.push_back(std::move(t));

    const framework::CompanyProfile profile = framework::ReadCompanyProfile(conn);
    if (priced) doc.notes.push_back({"合计金额（大写）", framework::ChineseAmount(amount)});
    if (!profile.deliveryAddress.empty())
        doc.notes.push_back({"送货地址", profile.deliveryAddress});
    if (!profile.purchaseTerms.empty()) doc.notes.push_back({"采购条款", profile.purchaseTerms});
    doc.signatures = {"制单", "审核", "供应商确认"};
    return doc;
}

framework::PrintDocument PurchaseOrderByNumber(db::Connection& conn, const std::string& number) {
    db::Query q(conn);
    OpenWith(q, "select ddh, gysbm from cgd where djbh=" + db::quoteLiteral(number));
    if (q.isEmpty()) {
        framework::PrintDocument doc;
        doc.noData = true;
        return doc;
    }
    return PurchaseOrder(conn, q.field("ddh").asString(), q.field("gysbm").asString());
}

std::string TakeSlipNumber(db::Connection& conn, const StockMovementKind& kind,
                           const std::string& id, const db::DateTime& today) {
    const std::int64_t key = keyNumber(id);
    if (key < 0) return {};
    const std::string row = std::string(" where id=") + std::to_string(key);
    db::Query q(conn);
    OpenWith(q, std::string("select djbh from ") + kind.table + row);
    if (q.isEmpty()) return {};
    if (!q.field("djbh").asString().empty()) return q.field("djbh").asString();
    db::Transaction tx(conn);
    const std::string next = NextDocumentNumber(conn, SlipPrefix(kind), kind.table, today);
    // Under the key: another workstation may have numbered it meanwhile.
    OpenWith(q, std::string("select id, djbh from ") + kind.table + row);
    if (!q.field("djbh").asString().empty()) return q.field("djbh").asString();
    q.edit();
    q.setField("djbh", next);
    q.post();
    tx.commit();
    return next;
}

framework::PrintDocument StockSlip(db::Connection& conn, const StockMovementKind& kind,
                                   const std::string& id) {
    framework::PrintDocument doc;
    framework::CompanyHeader(doc, conn);
    const bool issue = &kind == &kIssue;
    doc.title = issue ? "领用单" : "入库单";
    doc.halfPage = true;
    const std::int64_t key = keyNumber(id);
    db::Query r(conn);
    if (key >= 0)
        OpenWith(r,
                 std::string("select * from ") + kind.table + " where id=" + std::to_string(key));
    if (key < 0 || r.isEmpty()) {
        doc.noData = true;
        return doc;
    }
    doc.number = r.field("djbh").asString();
    const std::string order = r.field("ddh").asString();
    const SlipEntry e = readEntry(conn, r.field("jhbsid").asString());
    db::Query o(conn);
    OpenWith(o, "select dhkh, pm from xsdd where djh=" + db::quoteLiteral(order));
    doc.fields.push_back({kind.dateCaption, PrintText(r.field("rkrq").value())});
    doc.fields.push_back({"订单号", order});
    doc.fields.push_back({"大货款号", o.field("dhkh").asString()});
    doc.fields.push_back({"品名", o.field("pm").asString()});
    if (issue) {
        doc.fields.push_back({"领用部门", r.field("lybm").asString()});
        doc.fields.push_back({"领料人", r.field("llr").asString()});
    } else {
        doc.fields.push_back({"供应商", e.supplier});
    }
    doc.fields.push_back({"录入人", r.field("lrr").asString()});
    doc.fields.push_back({"录入日期", PrintText(r.field("lrrq").value())});

    framework::PrintTable t;
    t.rowTitleColumns = 2;
    t.columns = {{"材料编码"},
                 {"材料名称"},
                 {"规格"},
                 {"颜色"},
                 {"门幅"},
                 {"克重"},
                 {"对应类型"},
                 {"单位", PrintAlign::Center},
                 {"数量", PrintAlign::Right}};
    t.rows.push_back({e.code, e.name, e.gauge, e.colour, e.width, e.weight,
                      r.field("dylx").asString(), e.unit,
                      FormatNumber(r.field("sl").asDouble(), kQuantity)});
    doc.tables.push_back(std::move(t));
    doc.signatures = issue ? std::vector<std::string>{"仓管员", "经手人", "领料人"}
                           : std::vector<std::string>{"仓管员", "经手人"};
    return doc;
}

framework::PrintDocument StockSlipByNumber(db::Connection& conn, const StockMovementKind& kind,
                                           const std::string& number) {
    db::Query q(conn);
    OpenWith(
        q, std::string("select id from ") + kind.table + " where djbh=" + db::quoteLiteral(number));
    if (q.isEmpty()) {
        framework::PrintDocument doc;
        doc.noData = true;
        return doc;
    }
    return StockSlip(conn, kind, q.field("id").asString());
}

}  // namespace korvell::flow
