// The rules the database keeps itself, whoever writes: a statement that breaks one is refused.

#include "schema/integrity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "support/test_db.h"

namespace korvell {
namespace {

using db::Backend;

class IntegrityTest : public test::DbTest {
  protected:
    // Whether the statement is refused; a refusal a clerk could meet reads in Chinese, whether
    // the program's own words (ClerkMessage) or the rule's.
    bool refused(const std::string& sql) {
        try {
            conn().exec(sql);
            return false;
        } catch (const db::DbError& e) {
            std::string shown = db::ClerkMessage(e);
            if (shown.empty()) shown = e.what();
            EXPECT_EQ(shown.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                      std::string::npos)
                << shown;
            return true;
        }
    }
    long long count(const std::string& sql) { return conn().exec(sql).at(0, 0).asInt(); }
};

TEST_P(IntegrityTest, TheChainAndTheQuantitiesHoldAgainstAnyStatement) {
    ASSERT_EQ(schema::addIntegrity(conn()), std::vector<std::string>{});
    EXPECT_TRUE(schema::hasIntegrity(conn()));
    for (const char* sql : {
             "insert into khda (khbm, khmc) values ('C1', '客户')",
             "insert into clda (clbm, clmc) values ('M1', '汗布')",
             "insert into xsdd (djh, kh) values ('D1', 'c1')",
             "insert into xsdds (djh, hbt, lbt, sl) values ('D1', '红', 'S', 24)",
             "insert into spxx (djlx, djh) values ('订单审核', 'D1')",
             "insert into ddlc (ddh, px, lc) values ('D1', 1, '裁剪')",
             "insert into xsdd (djh) values ('D2')",
             "insert into bom (ddh) values ('D2')",
             "insert into boms (id, ddh, clbm, sl) values (1, 'D2', 'm1', 3)",
         })
        conn().exec(sql);

    // Refused, and nothing changed.
    const std::vector<std::string> refusedWrites = {
        "delete from xsdd where djh='D2'",          // it has a bill
        "delete from khda where khbm='C1'",         // an order names the customer (any case)
        "delete from clda where clbm='M1'",         // a bill line names the material
        "update xsdds set sl=1e13 where djh='D1'",  // beyond ±1e12
        "insert into mflrk (ddh, sl) values ('D1', -2e12)",
    };
    for (const std::string& sql : refusedWrites) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(refused(sql));
    }
    if (backend() == Backend::PostgreSQL) {
        // Not finite, and rows of no order (SQLite checks references on delete only).
        EXPECT_TRUE(refused("update xsdds set sl='NaN' where djh='D1'"));
        EXPECT_TRUE(refused("update xsdds set sl='-Infinity' where djh='D1'"));
        EXPECT_TRUE(refused("insert into xsdds (djh, sl) values ('nope', 1)"));
    } else {
        EXPECT_TRUE(refused("update xsdds set sl=9e999 where djh='D1'"));
    }
    EXPECT_EQ(count("select count(*) from xsdd"), 2);
    EXPECT_EQ(count("select count(*) from mflrk"), 0);
    EXPECT_EQ(count("select count(*) from xsdds where sl=24"), 1);

    // An order without a bill goes with its cells, review and route rows.
    conn().exec("delete from xsdd where djh='D1'");
    for (const char* table : {"xsdds", "spxx"})
        EXPECT_EQ(count(std::string("select count(*) from ") + table + " where djh='D1'"), 0)
            << table;
    EXPECT_EQ(count("select count(*) from ddlc where ddh='D1'"), 0);
}

// Rows that break a rule are listed and the rules are not added.
TEST_P(IntegrityTest, RowsThatBreakARuleAreListedAndNothingIsAdded) {
    conn().exec("insert into xsdds (djh, sl) values ('gone', 1)");
    conn().exec("insert into mflly (ddh, sl) values (null, 5e12)");
    const std::vector<std::string> found = schema::addIntegrity(conn());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].find("xsdds id"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("'gone'"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("mflly id"), std::string::npos) << found[1];
    EXPECT_FALSE(schema::hasIntegrity(conn()));
}

KORVELL_ON_EACH_BACKEND(IntegrityTest);

}  // namespace
}  // namespace korvell
