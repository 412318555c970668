// The views as they are now return exactly what the views returned before they were rewritten
// for large databases: every view, every column in the same order, the same rows (as a multiset,
// or in order where the view orders its rows), on the demo factory's data plus a handful of rows
// that the rewritten joins could get wrong (keys stored as text that only look like a key, empty
// sums, ties between reports of one day, orders reviewed twice, dates around today).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "db/connection.h"
#include "schema/old_views.h"
#include "support/test_db.h"
#include "tools/demo_data.h"

namespace korvell {
namespace {

using db::Backend;

// The name a CREATE VIEW statement creates.
std::string viewName(const std::string& create) {
    const std::string head = "CREATE VIEW ";
    std::size_t start = create.find(head) + head.size();
    return create.substr(start, create.find(' ', start) - start);
}

class ViewEquivalenceTest : public test::DbTest {
  protected:
    // Each row as one text, numbers to the last bit.
    std::vector<std::string> rows(const std::string& sql, std::vector<std::string>* columns) {
        db::ResultSet r = conn().execNative(sql);
        if (columns) {
            columns->clear();
            for (const db::ColumnInfo& c : r.columns) columns->push_back(c.name);
        }
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.rowCount(); ++i) {
            std::string row;
            for (std::size_t c = 0; c < r.columns.size(); ++c) {
                const db::Value& v = r.at(i, c);
                if (c) row += " | ";
                if (v.isNull()) {
                    row += "NULL";
                } else if (v.kind() == db::Value::Kind::Float || v.kind() == db::Value::Kind::Int) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
                    row += buf;
                } else {
                    row += v.asString();
                }
            }
            out.push_back(row);
        }
        return out;
    }

    // Rows that the rewritten views could get wrong, beside the generated ones.
    void addAwkwardRows() {
        auto run = [&](const std::string& sql) { conn().execNative(sql); };
        const bool pg = backend() == Backend::PostgreSQL;
        const std::string today = pg ? "current_date" : "date('now', 'localtime')";
        auto day = [&](int offset) {
            return pg ? "(current_date + " + std::to_string(offset) + ")"
                      : "date('now', 'localtime', '" + std::to_string(offset) + " days')";
        };
        // An order this month reviewed twice (once without a name), one reviewed by nobody
        // (reviewer NULL), one with no review row, one with no date.
        run("insert into xsdd (djh, rq, dhkh, pm) values ('Q1', " + today + ", 'D1', 'P1')");
        run("insert into xsdd (djh, rq, dhkh, pm) values ('Q2', " + day(-40) + ", 'D2', 'P2')");
        run("insert into xsdd (djh, rq, dhkh, pm) values ('Q3', " + day(35) + ", 'D3', 'P3')");
        run("insert into xsdd (djh, dhkh, pm) values ('Q4', 'D4', 'P4')");
        run("insert into spxx (djlx, djh, shr) values ('订单审核', 'Q1', '')");
        run("insert into spxx (djlx, djh, shr) values ('订单审核', 'Q1', '张三')");
        run("insert into spxx (djlx, djh, shr) values ('订单审核', 'Q2', NULL)");
        run("insert into spxx (djlx, djh, shr) values ('订单工艺', 'Q3', '李四')");
        run("insert into bom (ddh) values ('Q1')");
        run("insert into bom (ddh) values ('Q4')");
        run("insert into jhb (ddh, jhlx) values ('Q4', '染色')");
        // Cells: two with the same titles, one whose row title is NULL, one without reports.
        run("insert into xsdds (djh, hbt, lbt, sl) values ('Q1', 'S', '红', 5)");
        run("insert into xsdds (djh, hbt, lbt, sl) values ('Q1', 'S', '红', 7)");
        run("insert into xsdds (djh, hbt, lbt, sl) values ('Q1', NULL, '红', 1)");
        run("insert into xsdds (djh, hbt, lbt, sl) values ('Q1', 'M', '红', 2)");
        // Reports: a tie on one day (the later key wins), one without a date, one with no
        // quantity, one of a cell that has no row title.
        run("insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq) values ('Q1', 'S', '红', '缝制', "
            "3, " +
            day(-2) + ")");
        run("insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq) values ('Q1', 'S', '红', '入库', "
            "2, " +
            day(-1) + ")");
        run("insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq) values ('Q1', 'S', '红', '发货', "
            "1, " +
            day(-1) + ")");
        run("insert into cylc (ddh, hbt, lbt, dyjd, sl) values ('Q1', 'S', '红', '裁剪', 4)");
        run("insert into cylc (ddh, hbt, lbt, dyjd, hbrq) values ('Q1', 'S', '红', '入库', " +
            day(-3) + ")");
        run("insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq) values ('Q1', NULL, '红', '入库', "
            "9, " +
            day(-3) + ")");
        // Purchase entries: due yesterday, today and with no date; a material and a supplier
        // that are not in the archives.
        run("insert into mfljh (ddh, clbm, gysbm, sl, dyjd, jhdhrq) values "
            "('Q1', 'NOSUCH', 'nosuch', 3, '订货', " +
            day(-1) + ")");
        run("insert into mfljh (ddh, clbm, sl, dyjd, jhdhrq) values ('Q1', 'CL0001', 4, '订货', " +
            today + ")");
        run("insert into mfljh (ddh, clbm, sl, dyjd) values ('Q1', 'CL0002', 5, '织造计划')");
        db::ResultSet ids = conn().execNative("SELECT max(id) FROM mfljh");
        const long long last = ids.at(0, 0).asInt();
        const std::string key = std::to_string(last);
        // Receipts and issues keyed by the entry's number as text, as it looks with a leading
        // zero or blank, by no number at all, and without a quantity.
        for (const char* table : {"mflrk", "mflly"}) {
            const std::string t = table;
            run("insert into " + t + " (jhbsid, ddh, sl, rkrq) values ('" + key + "', 'Q1', 2, " +
                today + ")");
            run("insert into " + t + " (jhbsid, ddh, sl, rkrq) values ('0" + key + "', 'Q1', 3, " +
                today + ")");
            run("insert into " + t + " (jhbsid, ddh, sl, rkrq) values (' " + key + "', 'Q1', 5, " +
                day(-40) + ")");
            run("insert into " + t + " (jhbsid, ddh, sl) values ('x', 'Q1', 7)");
            run("insert into " + t + " (jhbsid, ddh, rkrq) values ('" + std::to_string(last - 1) +
                "', 'Q1', " + today + ")");
            run("insert into " + t + " (jhbsid, ddh, sl) values (NULL, 'Q1', 11)");
        }
        // Plan lines and reports keyed the same awkward ways.
        run("insert into jhbs (ddh, jhlx, mc, ys, cm, sl) values ('Q1', '面料', 'M1', '红', 'S', "
            "1)");
        ids = conn().execNative("SELECT max(id) FROM jhbs");
        const std::string line = std::to_string(ids.at(0, 0).asInt());
        for (const std::string& jhid : {line, "0" + line, " " + line, std::string("y")})
            run("insert into jhbhb (rq, jhid, sl) values (" + today + ", '" + jhid + "', 2)");
        run("insert into jhbhb (rq, jhid) values (" + today + ", '" + line + "')");
        run("insert into jhbhb (rq, sl) values (" + today + ", 13)");
    }
};

TEST_P(ViewEquivalenceTest, EveryViewReturnsWhatItReturnedBefore) {
    // Four dozen orders: most carried all the way, the newest stopped at each earlier step.
    demo::FillDemo(conn(), 4);
    addAwkwardRows();

    int compared = 0;
    for (const std::string& create : test::old_views::views(backend())) {
        const std::string name = viewName(create);
        std::string old = create;
        old.replace(old.find(name), name.size(), "old_" + name);
        conn().execNative(old);

        SCOPED_TRACE(name);
        std::vector<std::string> columns, oldColumns;
        std::vector<std::string> now = rows("SELECT * FROM " + name, &columns);
        std::vector<std::string> before = rows("SELECT * FROM old_" + name, &oldColumns);
        EXPECT_EQ(columns, oldColumns);
        // Views that order their rows keep the order; the others are compared as sets.
        const bool ordered = name == "v_yhqx" || name == "zjmtj" || name == "zjmyjxx";
        if (!ordered) {
            std::sort(now.begin(), now.end());
            std::sort(before.begin(), before.end());
        }
        ASSERT_EQ(now.size(), before.size());
        EXPECT_TRUE(now == before) << "first difference: " << [&] {
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] != before[i]) return now[i] + "\n  was " + before[i];
            return std::string();
        }();
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

KORVELL_ON_EACH_BACKEND(ViewEquivalenceTest);

}  // namespace
}  // namespace korvell
