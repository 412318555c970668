// An office's database made by an earlier build, brought up to this build's views, indexes and
// rights without touching its data.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/quoting.h"
#include "schema/old_views.h"
#include "schema/schema.h"
#include "support/test_db.h"
#include "tools/database_ops.h"
#include "tools/demo_data.h"

namespace korvell {
namespace {

using db::Backend;
using Rows = std::vector<std::string>;

class UpgradeTest : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        demo::FillDemo(conn(), 1);
    }

    // Every row of a table as one line of text, sorted; without the columns in skip.
    Rows rows(const std::string& table, const std::vector<std::string>& skip = {}) {
        db::ResultSet r = conn().execNative("SELECT * FROM " + table);
        Rows out;
        for (std::size_t i = 0; i < r.rowCount(); ++i) {
            std::string line;
            for (std::size_t c = 0; c < r.columns.size(); ++c) {
                if (std::find(skip.begin(), skip.end(), r.columns[c].name) != skip.end()) continue;
                line += r.at(i, c).isNull() ? "<null>" : r.at(i, c).asString();
                line += '|';
            }
            out.push_back(line);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every table of the program, row by row.
    std::map<std::string, Rows> data() {
        std::map<std::string, Rows> out;
        for (const std::string& t : ops::ProgramTables(conn())) out[t] = rows(t);
        return out;
    }

    // The definitions of the views, indexes and triggers, by name, as the database keeps them.
    std::map<std::string, std::string> objects() {
        const bool pg = backend() == Backend::PostgreSQL;
        db::ResultSet r = conn().execNative(
            pg ? "SELECT 'view ' || viewname, pg_get_viewdef(viewname::regclass) FROM pg_views "
                 "WHERE schemaname = current_schema() UNION ALL "
                 "SELECT 'index ' || indexname, indexdef FROM pg_indexes "
                 "WHERE schemaname = current_schema() UNION ALL "
                 "SELECT 'trigger ' || tgname, pg_get_triggerdef(t.oid) FROM pg_trigger t "
                 "JOIN pg_class c ON c.oid = t.tgrelid WHERE NOT t.tgisinternal "
                 "AND c.relnamespace = to_regnamespace(current_schema())"
               : "SELECT type || ' ' || name, sql FROM sqlite_master "
                 "WHERE type IN ('view', 'index', 'trigger') AND sql IS NOT NULL");
        std::map<std::string, std::string> out;
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            out[r.at(i, 0).asString()] = r.at(i, 1).asString();
        return out;
    }

    // The order list view as it stood before it was rewritten.
    std::string oldOrderListView() {
        for (const std::string& v : test::old_views::views(backend()))
            if (v.rfind("CREATE VIEW v_xsddsel ", 0) == 0) return v;
        ADD_FAILURE() << "no old v_xsddsel";
        return {};
    }

    // An earlier build's database: no right 2003 (nor anyone's grant of it), one index fewer,
    // the old order list, and no rights view (its triggers go with it).
    void makeOld() {
        conn().execNative("DELETE FROM yhqx WHERE qxid = '2003'");
        conn().execNative("DELETE FROM qxml WHERE qxid = '2003'");
        conn().execNative("DROP INDEX ix_mflrk_ddh");
        conn().execNative("DROP VIEW v_xsddsel");
        conn().execNative(oldOrderListView());
        conn().execNative("DROP VIEW v_yhqx");
        conn().invalidateSchema();
    }
};

TEST_P(UpgradeTest, BringsBackViewsIndexesAndRightsAndLeavesTheDataAlone) {
    const std::map<std::string, std::string> current = objects();
    // The demo's other operators hold rights of their own.
    ASSERT_GT(conn().exec("select count(*) from yhqx where yhid<>'admin'").at(0, 0).asInt(), 0);
    makeOld();
    const std::map<std::string, Rows> before = data();
    const Rows grantsBefore = rows("yhqx", {"id"});
    ASSERT_NE(objects(), current);

    const schema::UpgradeReport done = schema::UpgradeSchema(conn());
    EXPECT_EQ(done.views,
              static_cast<int>(std::count_if(current.begin(), current.end(), [](const auto& o) {
                  return o.first.rfind("view ", 0) == 0;
              })));
    EXPECT_EQ(done.indexesAdded, std::vector<std::string>{"ix_mflrk_ddh"});
    EXPECT_EQ(done.rightsAdded,
              (std::vector<std::pair<std::string, std::string>>{{"2003", "订单一览"}}));

    // Views, view triggers and indexes as a new database has them.
    EXPECT_EQ(objects(), current);

    // Every table but the catalogue and the grants unchanged, row for row; those two gain
    // exactly the new right and the administrator's grant of it.
    std::map<std::string, Rows> after = data();
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [table, was] : before) {
        if (table == "qxml" || table == "yhqx") continue;
        EXPECT_EQ(after[table], was) << table;
    }
    Rows catalogue = before.at("qxml");
    catalogue.push_back("2003|订单一览|3|3|");
    std::sort(catalogue.begin(), catalogue.end());
    EXPECT_EQ(after["qxml"], catalogue);
    Rows grants = rows("yhqx", {"id"});
    const auto added = std::find(grants.begin(), grants.end(), "admin|2003|1|");
    ASSERT_NE(added, grants.end());
    grants.erase(added);
    EXPECT_EQ(grants, grantsBefore);

    // The navigation offers the administrator 订单一览 again, and the rights grid writes
    // through the view again.
    db::ResultSet r =
        conn().exec("select qxm, sfqx from v_yhqx where yhid='admin' and qxid='2003'");
    ASSERT_EQ(r.rowCount(), 1u);
    EXPECT_EQ(r.at(0, 0).asString(), "订单一览");
    EXPECT_EQ(r.at(0, 1).asInt(), 1);
    conn().exec("update v_yhqx set sfqx=0 where yhid='admin' and qxid='2003'");
    EXPECT_EQ(rows("yhqx", {"id"}).size(), grantsBefore.size() + 1);
    EXPECT_EQ(
        conn().exec("select sfqx from yhqx where yhid='admin' and qxid='2003'").at(0, 0).asInt(),
        0);

    // A second run adds nothing and changes nothing.
    const std::map<std::string, Rows> once = data();
    const schema::UpgradeReport again = schema::UpgradeSchema(conn());
    EXPECT_TRUE(again.indexesAdded.empty());
    EXPECT_TRUE(again.rightsAdded.empty());
    EXPECT_EQ(again.views, done.views);
    EXPECT_EQ(data(), once);
    EXPECT_EQ(objects(), current);
}

TEST_P(UpgradeTest, RefusesAnotherVersionOrNoTablesAndChangesNothing) {
    makeOld();
    const std::map<std::string, std::string> oldObjects = objects();
    struct Case {
        const char* what;
        const char* statement;  // makes the version row wrong
        const char* message;
    } cases[] = {
        {"older", "UPDATE xtsz SET xmz = '0.94' WHERE xmm = '版本'", "'0.94'"},
        {"newer", "UPDATE xtsz SET xmz = '0.96' WHERE xmm = '版本'", "'0.96'"},
        {"none", "DELETE FROM xtsz WHERE xmm = '版本'", "no version row"},
        {"two", "INSERT INTO xtsz (xmm, xmz) VALUES ('版本', '0.95')", "more than one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::Transaction tx(conn());  // rolled back: the next case starts from 0.95 again
        conn().execNative(c.statement);
        const std::map<std::string, Rows> before = data();
        try {
            schema::UpgradeSchema(conn());
            ADD_FAILURE() << "not refused";
        } catch (const schema::UpgradeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("nothing was changed"), std::string::npos);
        }
        EXPECT_EQ(data(), before);
        EXPECT_EQ(objects(), oldObjects);
    }

    schema::dropSchema(conn());
    EXPECT_THROW(schema::UpgradeSchema(conn()), schema::UpgradeError);
    EXPECT_FALSE(schema::hasTables(conn()));
}

// An index the stored rows break stops the upgrade before it commits: the views and rights it
// had already made are gone again.
TEST_P(UpgradeTest, AnIndexTheDataBreaksRollsEverythingBack) {
    makeOld();
    conn().execNative("DROP INDEX ux_xsdd_djh_folded");
    conn().execNative("INSERT INTO xsdd (djh) VALUES ('UPG-1'), ('upg-1')");
    const std::map<std::string, Rows> before = data();
    const std::map<std::string, std::string> oldObjects = objects();
    try {
        schema::UpgradeSchema(conn());
        ADD_FAILURE() << "not refused";
    } catch (const schema::UpgradeError& e) {
        EXPECT_NE(std::string(e.what()).find("ux_xsdd_djh_folded"), std::string::npos) << e.what();
    }
    EXPECT_EQ(data(), before);
    EXPECT_EQ(objects(), oldObjects);

    conn().execNative("DELETE FROM xsdd WHERE djh = 'upg-1'");
    const schema::UpgradeReport done = schema::UpgradeSchema(conn());
    EXPECT_EQ(done.indexesAdded, (std::vector<std::string>{"ux_xsdd_djh_folded", "ix_mflrk_ddh"}));
}

// A database made before the side panels' marks existed: no mark columns, no triggers keeping
// them, no partial indexes on them, and the panel views as they were.
TEST_P(UpgradeTest, AddsAndFillsThePanelMarksAndThePanelsReadAsBefore) {
    const bool pg = backend() == Backend::PostgreSQL;
    const std::map<std::string, std::string> current = objects();
    // Receipts on only some of the entries, so that the marks differ from row to row.
    conn().execNative("DELETE FROM mflrk WHERE id % 3 = 0");
    const std::vector<std::string> panels = {"zjmtj", "zjmyjxx"};
    const std::vector<std::string> markColumns = {"ydh", "ysh", "ybom", "yml"};
    if (pg) {
        db::ResultSet f = conn().execNative(
            "SELECT p.proname FROM pg_proc p WHERE p.pronamespace = "
            "to_regnamespace(current_schema()) AND p.proname <> 'v_yhqx_write' "
            "AND p.prorettype = 'trigger'::regtype");
        ASSERT_GT(f.rowCount(), 0u);
        for (std::size_t i = 0; i < f.rowCount(); ++i)
            conn().execNative("DROP FUNCTION " + f.at(i, 0).asString() + "() CASCADE");
    } else {
        db::ResultSet t = conn().execNative(
            "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name <> 'v_yhqx'");
        ASSERT_GT(t.rowCount(), 0u);
        for (std::size_t i = 0; i < t.rowCount(); ++i)
            conn().execNative("DROP TRIGGER " + t.at(i, 0).asString());
        for (const char* ix :
             {"ix_xsdd_open_review", "ix_xsdd_open_bom", "ix_xsdd_open_fabric", "ix_mfljh_open"})
            conn().execNative(std::string("DROP INDEX ") + ix);
    }
    for (const std::string& v : panels) conn().execNative("DROP VIEW " + v);
    for (const std::string& c : markColumns)
        conn().execNative(std::string("ALTER TABLE ") + (c == "ydh" ? "mfljh" : "xsdd") +
                          " DROP COLUMN " + c);
    for (const std::string& create : test::old_views::views(backend()))
        for (const std::string& v : panels)
            if (create.rfind("CREATE VIEW " + v + " ", 0) == 0) conn().execNative(create);
    conn().invalidateSchema();
    const std::map<std::string, Rows> before = data();
    std::map<std::string, Rows> panelsBefore;
    for (const std::string& v : panels) panelsBefore[v] = rows(v);

    const schema::UpgradeReport done = schema::UpgradeSchema(conn());
    EXPECT_EQ(done.columnsAdded,
              (std::vector<std::string>{"mfljh.ydh", "xsdd.ysh", "xsdd.ybom", "xsdd.yml"}));
    EXPECT_EQ(objects(), current);
    for (const auto& [table, was] : before) EXPECT_EQ(rows(table, markColumns), was) << table;
    for (const std::string& v : panels) EXPECT_EQ(rows(v), panelsBefore[v]) << v;

    // Every mark says what its rows say.
    auto count = [&](const std::string& sql) { return conn().execNative(sql).at(0, 0).asInt(); };
    const std::string received =
        "EXISTS (SELECT 1 FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT))";
    EXPECT_EQ(count("SELECT COUNT(*) FROM mfljh m WHERE m.ydh = 1"),
              count("SELECT COUNT(*) FROM mfljh m WHERE " + received));
    EXPECT_GT(count("SELECT COUNT(*) FROM mfljh m WHERE m.ydh = 1"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM mfljh m WHERE m.ydh = 0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM xsdd x WHERE x.ybom <> CASE WHEN EXISTS (SELECT 1 FROM "
                    "bom b WHERE b.ddh = x.djh) THEN 1 ELSE 0 END"),
              0);
    EXPECT_GT(count("SELECT COUNT(*) FROM xsdd WHERE ysh = 1 AND ybom = 1 AND yml = 1"), 0);

    // The triggers keep the marks from now on: a receipt for an entry without one.
    const long long open = count("SELECT MIN(m.id) FROM mfljh m WHERE NOT " + received);
    conn().execNative("INSERT INTO mflrk (jhbsid, sl) VALUES ('" + std::to_string(open) + "', 1)");
    EXPECT_EQ(count("SELECT ydh FROM mfljh WHERE id = " + std::to_string(open)), 1);

    // A second run adds no column and changes no mark.
    const std::map<std::string, Rows> once = data();
    EXPECT_TRUE(schema::UpgradeSchema(conn()).columnsAdded.empty());
    EXPECT_EQ(data(), once);
}

// A database of the build before documents carried numbers and prices: no purchase-order
// table, no order or entry price, slip number or taker columns. The upgrade adds them empty and
// leaves every row as it was.
TEST_P(UpgradeTest, AddsTheDocumentTablesAndColumnsAnEarlierBuildLacked) {
    const std::map<std::string, std::string> current = objects();
    for (const char* ix : {"ux_mflrk_djbh", "ux_mflly_djbh"})
        conn().execNative(std::string("DROP INDEX ") + ix);
    conn().execNative("DROP TABLE cgd");
    const std::vector<std::pair<const char*, const char*>> columns = {
        {"xsdd", "dj"},    {"mfljh", "dj"},   {"mflrk", "djbh"},
        {"mflly", "djbh"}, {"mflly", "lybm"}, {"mflly", "llr"}};
    // That build's views did not show them either; the upgrade makes every view again.
    for (const char* view : {"v_mfljh", "v_mfljh_yt", "v_mflrk", "v_mflly"})
        conn().execNative(std::string("DROP VIEW ") + view);
    for (const auto& [table, column] : columns)
        conn().execNative(std::string("ALTER TABLE ") + table + " DROP COLUMN " + column);
    conn().invalidateSchema();
    const std::map<std::string, Rows> before = data();

    const schema::UpgradeReport done = schema::UpgradeSchema(conn());
    EXPECT_EQ(done.tablesAdded, Rows{"cgd"});
    EXPECT_EQ(done.tableColumnsAdded,
              (Rows{"xsdd.dj", "mfljh.dj", "mflrk.djbh", "mflly.djbh", "mflly.lybm", "mflly.llr"}));
    EXPECT_TRUE(done.columnsAdded.empty());
    EXPECT_EQ(objects(), current);
    // The old rows are there as they were, the new columns empty.
    std::map<std::string, Rows> after = data();
    EXPECT_EQ(after["cgd"], Rows{});
    for (const auto& [table, column] : columns) {
        std::vector<std::string> added;
        for (const auto& [t, c] : columns)
            if (std::string(t) == table) added.emplace_back(c);
        EXPECT_EQ(rows(table, added), before.at(table)) << table;
        EXPECT_EQ(conn()
                      .execNative(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " +
                                  column + " IS NOT NULL")
                      .at(0, 0)
                      .asInt(),
                  0)
            << table << "." << column;
    }
    // Numbers can be taken at once, and a second run adds nothing.
    conn().execNative("INSERT INTO cgd (djbh, ddh, gysbm) VALUES ('CG2027010001', 'X', 'G')");
    const schema::UpgradeReport again = schema::UpgradeSchema(conn());
    EXPECT_TRUE(again.tablesAdded.empty());
    EXPECT_TRUE(again.tableColumnsAdded.empty());
    EXPECT_EQ(rows("cgd", {"id"}), Rows{"CG2027010001|X|G|<null>|<null>|"});
}

KORVELL_ON_EACH_BACKEND(UpgradeTest);

}  // namespace
}  // namespace korvell
