// The view definitions as they stood before the views were rewritten for large databases,
// kept word for word: the equivalence test creates them beside the current ones (under the
// prefix "old_") and compares what both return.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/backend.h"

namespace korvell::test::old_views {

using db::Backend;

// An integer key matched with a key stored as text (jhbhb.jhid, mflrk.jhbsid ...) when the
// integer side is looked up. SQLite applies numeric affinity to the text and can use the key;
// PostgreSQL compares texts.
inline std::string intKeyEqualsText(std::string_view intKey, std::string_view text,
                                    Backend backend) {
    // With "m.id" and "r.jhbsid" this gives "m.id = r.jhbsid".
    if (backend == Backend::SQLite) return std::string(intKey) + " = " + std::string(text);
    // Here the same arguments give "CAST(m.id AS text) = r.jhbsid". The cast is required, because
    // PostgreSQL has no equality operator between integer and text and would reject the view.
    return "CAST(" + std::string(intKey) + " AS text) = " + std::string(text);
}

// Reviewed: the order's review row carries a reviewer name.
inline constexpr const char* kReviewed =
    "EXISTS (SELECT 1 FROM spxx s WHERE s.djlx = '订单审核' AND s.djh = x.djh "
    "AND COALESCE(s.shr, '') <> '')";

inline std::string purchasePlanView(const char* name) {
    return std::string("CREATE VIEW ") + name +
           " AS SELECT m.id, m.ddh AS \"订单号\", m.dylx AS \"对应类型\", m.dyjd AS \"对应阶段\", "
           "m.clbm AS \"材料编码\", c.clmc AS \"材料名称\", m.mf AS \"门幅\", m.kz AS \"克重\", "
           "m.ys AS \"颜色\", m.gysbm AS \"供应商编码\", g.gysmc AS \"供应商\", "
           "m.msbm AS \"棉纱编码\", y.clmc AS \"棉纱名称\", m.sl AS \"数量\", "
           "m.jhdhrq AS \"计划到货日期\", "
           "COALESCE((SELECT SUM(r.sl) FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT)), 0) "
           "AS \"已入库\", "
           "COALESCE((SELECT SUM(l.sl) FROM mflly l WHERE l.jhbsid = CAST(m.id AS TEXT)), 0) "
           "AS \"已领用\", "
           "m.lrrq AS \"录入日期\", m.lrr AS \"录入人\", m.dj AS \"单价\" "
           "FROM mfljh m LEFT JOIN clda c ON c.clbm = m.clbm "
           "LEFT JOIN gysda g ON g.gysbm = m.gysbm LEFT JOIN clda y ON y.clbm = m.msbm";
}

inline std::string stockMovementView(const char* name, const char* table, const char* dateCaption,
                                     Backend backend) {
    return std::string("CREATE VIEW ") + name +
           " AS SELECT r.id, r.jhbsid, r.ddh AS \"订单号\", r.dylx AS \"对应类型\", "
           "c.clmc AS \"材料名称\", r.rkrq AS \"" +
           dateCaption +
           "\", r.sl AS \"数量\", r.lrrq AS \"录入日期\", r.lrr AS \"录入人\", "
           "r.djbh AS \"单据号\" FROM " +
           table + " r LEFT JOIN mfljh m ON " + intKeyEqualsText("m.id", "r.jhbsid", backend) +
           " LEFT JOIN clda c ON c.clbm = m.clbm";
}

// Returns one CREATE VIEW statement per entry, under names without the "old_" prefix. Each view
// reads tables and none reads another view, so the statements do not depend on their order.
inline std::vector<std::string> views(Backend backend) {
    // Used directly just for the date and number expressions of the two main-window panels. The
    // remaining backend differences go through intKeyEqualsText, and the other views have the same
    // text on both backends.
    const bool pg = backend == Backend::PostgreSQL;
    std::vector<std::string> v;

    // Rights per operator, in identifier order: the navigation walks them without ordering.
    v.push_back(
        "CREATE VIEW v_yhqx AS SELECT y.yhid, y.qxid, q.qxm, y.sfqx, q.fid, q.zid, y.id "
        "FROM yhqx y JOIN qxml q ON q.qxid = y.qxid ORDER BY y.qxid, y.yhid, y.id");

    v.push_back(
        "CREATE VIEW v_khda AS SELECT id, khbm AS \"客户编码\", khmc AS \"客户名称\", "
        "khdz AS \"客户地址\", khdybm AS \"客户对应部门\", khdyywy AS \"客户对应业务员\", "
        "sfty AS \"是否停用\" FROM khda");
    v.push_back(
        "CREATE VIEW v_gysda AS SELECT id, gysbm AS \"供应商编码\", gysmc AS \"供应商名称\", "
        "gysjm AS \"供应商简码\", gysdz AS \"供应商地址\", gyslxr AS \"供应商联系人\", "
        "gysdh AS \"供应商电话\", sfty AS \"是否停用\" FROM gysda");
    // The left join keeps materials whose category code has no row in chfl; their category name is
    // then null.
    v.push_back(
        "CREATE VIEW v_clda AS SELECT c.id, c.clbm AS \"材料编码\", c.clmc AS \"材料名称\", "
        "c.dw AS \"单位\", c.clgg AS \"材料规格\", c.clddbm AS \"大类编码\", "
        "f.flmc AS \"大类名称\", c.dylx AS \"对应类型\", c.sfct AS \"是否彩条\", "
        "c.dyms AS \"对应棉纱\", c.msgs AS \"棉纱公式\" "
        "FROM clda c LEFT JOIN chfl f ON f.flbm = c.clddbm");
    v.push_back(
        "CREATE VIEW v_ewbda AS SELECT id, ewbfl AS \"二维表分类\", ewbda AS \"二维表档案\", "
        "sh AS \"色号\", yin AS \"英文\", ri AS \"日文\", sfys AS \"是否颜色\" FROM ewbda");
    // Both codes of a row point into clda, so the table is joined once per code, as m for the
    // fabric and as y for the yarn.
    v.push_back(
        "CREATE VIEW v_wxdzb AS SELECT w.id, w.mlbm AS \"面料编码\", m.clmc AS \"面料名称\", "
        "m.clgg AS \"面料规格\", w.msbm AS \"棉纱编码\", y.clmc AS \"棉纱名称\", "
        "w.msgs AS \"棉纱公式\", w.msbl AS \"棉纱比例\" "
        "FROM wxdzb w LEFT JOIN clda m ON m.clbm = w.mlbm LEFT JOIN clda y ON y.clbm = w.msbm");
    v.push_back("CREATE VIEW v_lcda AS SELECT id, lcda AS \"流程名称\" FROM lcda");

    // Every order; the customer by name (its code when the customer is gone).
    v.push_back(
        std::string("CREATE VIEW v_xsddsel AS SELECT x.djh AS \"单据号\", x.rq AS \"日期\", "
                    "COALESCE(k.khmc, x.kh) AS \"客户\", x.dhkh AS \"大货款号\", "
                    "x.pm AS \"品名\", x.ypkh AS \"样品款号\", CASE WHEN ") +
        kReviewed +
        " THEN '已审核' ELSE '未审核' END AS \"审核状态\" "
        "FROM xsdd x LEFT JOIN khda k ON k.khbm = x.kh");

    // The left join keeps a bom row whose order no longer exists, with style number and product
    // name null.
    v.push_back(
        "CREATE VIEW v_bom AS SELECT b.ddh AS \"订单号\", x.dhkh AS \"大货款号\", "
        "x.pm AS \"品名\", b.lc AS \"流程\", b.fc AS \"负次\", b.rs AS \"染损\", "
        "b.zs AS \"织损\", b.zb AS \"织比\", b.lsdx AS \"落水定型\" "
        "FROM bom b LEFT JOIN xsdd x ON x.djh = b.ddh");

    // Lines are counted by order and plan type together, so two plans of one order do not count
    // each other's lines, and a plan without lines shows 0. The cast turns PostgreSQL's bigint
    // count into a plain integer.
    v.push_back(
        "CREATE VIEW v_jhb AS SELECT j.jhlx AS \"类型\", j.ddh AS \"订单号\", "
        "x.dhkh AS \"大货款号\", x.pm AS \"品名\", "
        "(SELECT CAST(COUNT(*) AS INTEGER) FROM jhbs s WHERE s.ddh = j.ddh AND s.jhlx = j.jhlx) "
        "AS \"行数\" FROM jhb j LEFT JOIN xsdd x ON x.djh = j.ddh");
    // The lookup goes from the line to its reports, so the integer id is cast to text on both
    // backends and compared with jhid as stored. A line without reports shows 0, not null.
    v.push_back(
        "CREATE VIEW v_jhsel AS SELECT s.id, s.jhlx AS \"类型\", s.ddh AS \"订单号\", "
        "x.dhkh AS \"大货款号\", s.mc AS \"名称\", s.bw AS \"部位\", s.ys AS \"颜色\", "
        "s.cm AS \"尺码\", s.dh AS \"单耗\", s.ddsl AS \"订单数量\", s.sl AS \"数量\", "
        "COALESCE((SELECT SUM(h.sl) FROM jhbhb h WHERE h.jhid = CAST(s.id AS TEXT)), 0) "
        "AS \"已汇报\" FROM jhbs s LEFT JOIN xsdd x ON x.djh = s.ddh");
    // This view goes the other way, from the report to its line. The integer key is now the side
    // looked up, which is why the comparison depends on the backend.
    v.push_back(
        "CREATE VIEW v_jhbhb AS SELECT h.id, s.jhlx AS \"类型\", s.ddh AS \"订单号\", "
        "s.mc AS \"名称\", s.ys AS \"颜色\", s.cm AS \"尺码\", h.rq AS \"汇报日期\", "
        "h.sl AS \"数量\", h.lrr AS \"录入人\", h.lrsj AS \"录入时间\" "
        "FROM jhbhb h LEFT JOIN jhbs s ON " +
        intKeyEqualsText("s.id", "h.jhid", backend));

    // One row per bill-of-materials line; id is the line's key across all orders.
    v.push_back(
        "CREATE VIEW v_ddbommx AS SELECT b.bid AS id, b.ddh AS \"订单号\", "
        "b.dylx AS \"对应类型\", b.clbm AS \"材料编码\", c.clmc AS \"材料名称\", "
        "c.clgg AS \"材料规格\", b.mf AS \"门幅\", b.kz AS \"克重\", b.ys AS \"颜色\", "
        "b.cm AS \"尺寸\", b.bw AS \"部位\", b.sl AS \"单耗\", b.dyms AS \"对应棉纱\", "
        "b.msmc AS \"棉纱名称\", b.mssl AS \"棉纱数量\" "
        "FROM boms b LEFT JOIN clda c ON c.clbm = b.clbm");

    // Both names get the same definition and return the same rows, so a change to purchasePlanView
    // affects both.
    v.push_back(purchasePlanView("v_mfljh"));
    v.push_back(purchasePlanView("v_mfljh_yt"));
    v.push_back(stockMovementView("v_mflrk", "mflrk", "入库日期", backend));
    v.push_back(stockMovementView("v_mflly", "mflly", "出库日期", backend));

    // Each cell with where it stands: the stage of its latest report, and what was reported
    // at "入库" and "发货". Reports are matched as the report grid matches them, by order, row
    // and column title, so they stay with the cell when the matrix is saved again.
    const std::string cellReports =
        "FROM cylc c WHERE c.ddh = d.djh AND c.hbt = d.hbt AND c.lbt = d.lbt";
    // The shared fragment refers to d, so the outer cell table must keep that alias. For the
    // latest stage the report date decides, and on equal dates the higher id, that is the report
    // entered later. LIMIT 1 is needed because a subquery used as a value may return only one row
    // on PostgreSQL. A cell without reports has a null stage and zero sums.
    v.push_back(
        "CREATE VIEW v_xsdds AS SELECT d.id, d.djh AS \"订单号\", x.dhkh AS \"款号\", "
        "x.pm AS \"品名\", d.hbt AS \"行标题\", d.lbt AS \"列标题\", d.sl AS \"数量\", "
        "(SELECT c.dyjd " +
        cellReports +
        " ORDER BY c.hbrq DESC, c.id DESC LIMIT 1) AS \"最近阶段\", "
        "COALESCE((SELECT SUM(c.sl) " +
        cellReports +
        " AND c.dyjd = '入库'), 0) AS \"已入库\", "
        "COALESCE((SELECT SUM(c.sl) " +
        cellReports +
        " AND c.dyjd = '发货'), 0) AS \"已发货\" "
        "FROM xsdds d LEFT JOIN xsdd x ON x.djh = d.djh");
    // No join is needed for style number and product name, because each report row carries its own
    // copy.
    v.push_back(
        "CREATE VIEW v_cylc AS SELECT id, ddh AS \"订单号\", kh AS \"款号\", pm AS \"品名\", "
        "hbt AS \"行标题\", lbt AS \"列标题\", dyjd AS \"对应阶段\", sl AS \"数量\", "
        "hbrq AS \"汇报日期\", lrrq AS \"录入日期\", lrr AS \"录入人\" FROM cylc");
    v.push_back(
        "CREATE VIEW v_wxlc AS SELECT id, ddh AS \"订单号\", dylx AS \"对应类型\", "
        "clbm AS \"材料编码\", mf AS \"门幅\", kz AS \"克重\", ys AS \"颜色\", "
        "dyjd AS \"对应阶段\", gysbm AS \"供应商编码\", msbm AS \"棉纱编码\", sl AS \"数量\", "
        "hbrq AS \"汇报日期\", lrrq AS \"录入日期\", lrr AS \"录入人\" FROM wxlc");

    // Main-window panels. "This month" and "today" are the client's local calendar.
    auto inThisMonth = [pg](const std::string& col) {
        // A half-open range from the first of this month to the first of the next: in May 2026
        // that is from 1 May up to but not including 1 June, so a time late on 31 May still
        // counts.
        if (pg)
            return col + " >= date_trunc('month', current_date) AND " + col +
                   " < date_trunc('month', current_date) + interval '1 month'";
        // SQLite compares year and month as text, so 2026-05-31 becomes '2026-05'. 'localtime' is
        // applied to 'now' alone because 'now' is UTC, while the stored dates are taken as they
        // are. A null date gives null on either backend and is not counted.
        return "strftime('%Y-%m', " + col + ") = strftime('%Y-%m', 'now', 'localtime')";
    };
    // Counts and sums share one column of the UNION ALL, so each branch is cast to the same
    // floating type.
    const std::string num = pg ? "double precision" : "REAL";
    // The comparison is strict, so a delivery planned for today is not overdue yet.
    const std::string beforeToday =
        pg ? "m.jhdhrq < current_date" : "date(m.jhdhrq) < date('now', 'localtime')";

    // xh numbers the branches and orders the outer query without being returned itself. SUM over
    // no rows is null, hence the COALESCE around sums but not around counts. The third figure
    // counts each order without a named reviewer, including orders that have no review row at all.
    // kReviewed compares with x.djh, so xsdd must be aliased x wherever it is inserted.
    v.push_back(
        "CREATE VIEW zjmtj AS SELECT \"项目\", \"金额\" FROM ("
        "SELECT 1 AS xh, '本月订单数' AS \"项目\", CAST(COUNT(*) AS " +
        num + ") AS \"金额\" FROM xsdd x WHERE " + inThisMonth("x.rq") +
        " UNION ALL SELECT 2, '本月订单数量', CAST(COALESCE(SUM(d.sl), 0) AS " + num +
        ") FROM xsdds d JOIN xsdd x ON x.djh = d.djh WHERE " + inThisMonth("x.rq") +
        " UNION ALL SELECT 3, '未审核订单', CAST(COUNT(*) AS " + num + ") FROM xsdd x WHERE NOT " +
        kReviewed + " UNION ALL SELECT 4, '本月入库数量', CAST(COALESCE(SUM(r.sl), 0) AS " + num +
        ") FROM mflrk r WHERE " + inThisMonth("r.rkrq") +
        " UNION ALL SELECT 5, '本月领用数量', CAST(COALESCE(SUM(l.sl), 0) AS " + num +
        ") FROM mflly l WHERE " + inThisMonth("l.rkrq") + ") t ORDER BY xh");

    // The first warning is narrower than the unreviewed count in zjmtj: the order needs a review
    // row with an empty reviewer and no row with a name, so an order never submitted for review is
    // left out. The third looks for a plan of type 面料 alone; other plan types do not clear it. In
    // the fourth, a single receipt of whatever quantity takes a plan line off the overdue list,
    // and a line without a planned date is never counted.
    v.push_back(
        "CREATE VIEW zjmyjxx AS SELECT \"预警项\", \"预警数\" FROM ("
        "SELECT 1 AS xh, '待审核订单' AS \"预警项\", CAST(COUNT(*) AS INTEGER) AS \"预警数\" "
        "FROM xsdd x WHERE EXISTS (SELECT 1 FROM spxx s WHERE s.djlx = '订单审核' "
        "AND s.djh = x.djh AND COALESCE(s.shr, '') = '') AND NOT " +
        std::string(kReviewed) +
        " UNION ALL SELECT 2, '已审核未录BOM', CAST(COUNT(*) AS INTEGER) FROM xsdd x WHERE " +
        kReviewed +
        " AND NOT EXISTS (SELECT 1 FROM bom b WHERE b.ddh = x.djh)"
        " UNION ALL SELECT 3, 'BOM未下面料计划', CAST(COUNT(*) AS INTEGER) FROM xsdd x "
        "WHERE EXISTS (SELECT 1 FROM bom b WHERE b.ddh = x.djh) "
        "AND NOT EXISTS (SELECT 1 FROM jhb j WHERE j.ddh = x.djh AND j.jhlx = '面料')"
        " UNION ALL SELECT 4, '到货逾期', CAST(COUNT(*) AS INTEGER) FROM mfljh m WHERE " +
        beforeToday +
        " AND NOT EXISTS (SELECT 1 FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT))"
        ") t ORDER BY xh");
    return v;
}

}  // namespace korvell::test::old_views
