// The side panels count only rows whose mark is 0 (reviewed, has a bill, has a fabric plan,
// has a receipt). The marks follow every write of the rows they depend on, and the panels read
// what the former panel views read after each write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "schema/old_views.h"
#include "support/test_db.h"

namespace korvell {
namespace {

using db::Backend;

class PanelMarksTest : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        for (const std::string& create : test::old_views::views(backend())) {
            for (const char* name : {"zjmtj", "zjmyjxx"}) {
                const std::string head = std::string("CREATE VIEW ") + name + " ";
                if (create.rfind(head, 0) != 0) continue;
                conn().execNative("CREATE VIEW old_" + create.substr(12));
            }
        }
    }

    void run(const std::string& sql) { conn().execNative(sql); }

    std::string yesterday() const {
        return backend() == Backend::PostgreSQL ? "(current_date - 1)"
                                                : "date('now', 'localtime', '-1 days')";
    }

    std::vector<std::string> rows(const std::string& sql) {
        db::ResultSet r = conn().execNative(sql);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            out.push_back(r.at(i, 0).asString() + "=" + std::to_string(r.at(i, 1).asDouble()));
        return out;
    }

    long long value(const std::string& sql) {
        db::ResultSet r = conn().execNative(sql);
        return r.rowCount() == 0 ? -1 : r.at(0, 0).asInt();
    }

    // Rows whose mark is not what its condition says, as "table key column".
    std::vector<std::string> wrongMarks() {
        struct Check {
            const char* table;
            const char* column;
            const char* condition;  // of the row t
        } checks[] = {
            {"mfljh", "ydh", "EXISTS (SELECT 1 FROM mflrk r WHERE r.jhbsid = CAST(t.id AS TEXT))"},
            {"xsdd", "ysh",
             "EXISTS (SELECT 1 FROM spxx s WHERE s.djlx = '订单审核' AND s.djh = t.djh "
             "AND COALESCE(s.shr, '') <> '')"},
            {"xsdd", "ybom", "EXISTS (SELECT 1 FROM bom b WHERE b.ddh = t.djh)"},
            {"xsdd", "yml", "EXISTS (SELECT 1 FROM jhb j WHERE j.ddh = t.djh AND j.jhlx = '面料')"},
        };
        std::vector<std::string> out;
        for (const Check& c : checks) {
            db::ResultSet r = conn().execNative(
                std::string("SELECT CAST(t.id AS TEXT) FROM ") + c.table + " t WHERE t." +
                c.column + " <> CASE WHEN " + c.condition + " THEN 1 ELSE 0 END");
            for (std::size_t i = 0; i < r.rowCount(); ++i)
                out.push_back(std::string(c.table) + " " + r.at(i, 0).asString() + " " + c.column);
        }
        return out;
    }

    void expectPanelsAsBefore() {
        for (const char* view : {"zjmtj", "zjmyjxx"})
            EXPECT_EQ(rows(std::string("SELECT * FROM ") + view),
                      rows(std::string("SELECT * FROM old_") + view))
                << view;
        EXPECT_EQ(wrongMarks(), std::vector<std::string>{});
    }
};

TEST_P(PanelMarksTest, MarksFollowEveryWriteAndThePanelsReadAsBefore) {
    run("INSERT INTO xsdd (djh) VALUES ('P1'), ('P2')");
    run("INSERT INTO mfljh (id, ddh, jhdhrq) VALUES (101, 'P1', " + yesterday() +
        "), (102, 'P1', " + yesterday() + ")");
    expectPanelsAsBefore();

    struct Step {
        const char* what;
        std::vector<std::string> statements;
        const char* mark;  // a query of one mark
        long long expected;
    };
    const std::vector<Step> steps = {
        {"a receipt",
         {"INSERT INTO mflrk (id, jhbsid, sl) VALUES (901, '101', 5)"},
         "SELECT ydh FROM mfljh WHERE id = 101",
         1},
        {"a second receipt, the first removed",
         {"INSERT INTO mflrk (id, jhbsid, sl) VALUES (902, '101', 1)",
          "DELETE FROM mflrk WHERE id = 901"},
         "SELECT ydh FROM mfljh WHERE id = 101",
         1},
        {"the receipt moved to the other entry: the first is open again",
         {"UPDATE mflrk SET jhbsid = '102' WHERE id = 902"},
         "SELECT ydh FROM mfljh WHERE id = 101",
         0},
        {"the other entry got it", {}, "SELECT ydh FROM mfljh WHERE id = 102", 1},
        {"a receipt keyed by a text that only looks like the key, the real one removed",
         {"INSERT INTO mflrk (id, jhbsid, sl) VALUES (903, '0102', 1)",
          "INSERT INTO mflrk (id, jhbsid, sl) VALUES (904, ' 102', 1)",
          "DELETE FROM mflrk WHERE id = 902"},
         "SELECT ydh FROM mfljh WHERE id = 102",
         0},
        {"a receipt made before its entry (a restore loading receipts first)",
         {"INSERT INTO mflrk (id, jhbsid, sl) VALUES (905, '103', 1)",
          "INSERT INTO mfljh (id, ddh, jhdhrq) VALUES (103, 'P2', " + yesterday() + ")"},
         "SELECT ydh FROM mfljh WHERE id = 103",
         1},
        {"sent for review without a reviewer",
         {"INSERT INTO spxx (id, djlx, djh, shr) VALUES (901, '订单审核', 'P1', '')"},
         "SELECT ysh FROM xsdd WHERE djh = 'P1'",
         0},
        {"reviewed",
         {"UPDATE spxx SET shr = '张三' WHERE id = 901"},
         "SELECT ysh FROM xsdd WHERE djh = 'P1'",
         1},
        {"a row of another kind with a reviewer, the review withdrawn",
         {"INSERT INTO spxx (id, djlx, djh, shr) VALUES (902, '订单工艺', 'P1', '李四')",
          "UPDATE spxx SET shr = NULL WHERE id = 901"},
         "SELECT ysh FROM xsdd WHERE djh = 'P1'",
         0},
        {"the other row becomes the review",
         {"UPDATE spxx SET djlx = '订单审核' WHERE id = 902"},
         "SELECT ysh FROM xsdd WHERE djh = 'P1'",
         1},
        {"the review row moved to the other order",
         {"UPDATE spxx SET djh = 'P2' WHERE id = 902"},
         "SELECT ysh FROM xsdd WHERE djh = 'P2'",
         1},
        {"the review row deleted",
         {"DELETE FROM spxx WHERE id = 902"},
         "SELECT ysh FROM xsdd WHERE djh = 'P2'",
         0},
        {"reviewed again, a bill saved",
         {"UPDATE spxx SET shr = '张三' WHERE id = 901", "INSERT INTO bom (ddh) VALUES ('P1')"},
         "SELECT ybom FROM xsdd WHERE djh = 'P1'",
         1},
        {"a dyeing plan only",
         {"INSERT INTO jhb (id, ddh, jhlx) VALUES (901, 'P1', '染色')"},
         "SELECT yml FROM xsdd WHERE djh = 'P1'",
         0},
        {"the plan made a fabric plan",
         {"UPDATE jhb SET jhlx = '面料' WHERE id = 901"},
         "SELECT yml FROM xsdd WHERE djh = 'P1'",
         1},
        {"the fabric plan deleted",
         {"DELETE FROM jhb WHERE id = 901"},
         "SELECT yml FROM xsdd WHERE djh = 'P1'",
         0},
        {"the bill deleted",
         {"DELETE FROM bom WHERE ddh = 'P1'"},
         "SELECT ybom FROM xsdd WHERE djh = 'P1'",
         0},
        {"a bill of an order number not entered yet, then the order",
         {"INSERT INTO bom (ddh) VALUES ('P3')",
          "INSERT INTO jhb (ddh, jhlx) VALUES ('P3', '面料')",
          "INSERT INTO xsdd (djh) VALUES ('P3')"},
         "SELECT ybom + yml FROM xsdd WHERE djh = 'P3'",
         2},
        {"the order deleted and entered again",
         {"DELETE FROM xsdd WHERE djh = 'P3'", "INSERT INTO xsdd (djh) VALUES ('P3')"},
         "SELECT ybom + yml FROM xsdd WHERE djh = 'P3'",
         2},
        {"the order renumbered",
         {"UPDATE xsdd SET djh = 'P4' WHERE djh = 'P3'"},
         "SELECT ybom + yml FROM xsdd WHERE djh = 'P4'",
         0},
        {"renumbered back, reviewed",
         {"UPDATE xsdd SET djh = 'P3' WHERE djh = 'P4'",
          "INSERT INTO spxx (djlx, djh, shr) VALUES ('订单审核', 'P3', '王五')"},
         "SELECT ysh + ybom + yml FROM xsdd WHERE djh = 'P3'",
         3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const std::string& sql : s.statements) run(sql);
        EXPECT_EQ(value(s.mark), s.expected);
        expectPanelsAsBefore();
    }
}

KORVELL_ON_EACH_BACKEND(PanelMarksTest);

}  // namespace
}  // namespace korvell
