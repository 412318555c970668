// The server as the guard: each operator on his own role, with a password the server checks.

#include "schema/roles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "support/role_server.h"

namespace korvell {
namespace {

using test::RoleServer;
using test::stateOf;

constexpr const char* kDenied = "42501";

class OperatorRolesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::testServerConfigured()) GTEST_SKIP() << "no PostgreSQL test server";
        server = std::make_unique<RoleServer>();
    }
    std::unique_ptr<RoleServer> server;
};

// For each right: a write its screens make goes through, one that another right's screens make
// is refused by the server; reading is every operator's.
TEST_F(OperatorRolesTest, EachRightWritesItsOwnTablesOnly) {
    struct Case {
        const char* qxid;
        const char* allowed;
        const char* refused;
    };
    const std::vector<Case> cases = {
        {"0101", "UPDATE xtsz SET xmz = 'x' WHERE xmm = '单位名称'",
         "INSERT INTO khda (khbm) VALUES ('K1')"},
        {"0102", "INSERT INTO yhb (yhbm, yhxm) VALUES ('n1', '新人')", "UPDATE xtsz SET xmz = 'x'"},
        {"1001", "INSERT INTO khda (khbm, khmc) VALUES ('K1', '客户')",
         "INSERT INTO gysda (gysbm) VALUES ('G1')"},
        {"1002", "INSERT INTO gysda (gysbm) VALUES ('G1')", "INSERT INTO clda (clbm) VALUES ('C')"},
        {"1003", "INSERT INTO chfl (flbm) VALUES ('01')", "INSERT INTO clda (clbm) VALUES ('C')"},
        {"1004", "INSERT INTO clda (clbm) VALUES ('C')", "INSERT INTO chfl (flbm) VALUES ('01')"},
        {"1005", "INSERT INTO wxdzb (mlbm) VALUES ('C')", "INSERT INTO ewbda (ewbda) VALUES ('S')"},
        {"1006", "INSERT INTO ewbda (ewbda) VALUES ('S')", "INSERT INTO lcda (lcda) VALUES ('L')"},
        {"1007", "INSERT INTO lcda (lcda) VALUES ('L')", "INSERT INTO wxdzb (mlbm) VALUES ('C')"},
        {"2001", "INSERT INTO xsdd (djh) VALUES ('D1')", "INSERT INTO bom (ddh) VALUES ('D1')"},
        {"2002", "INSERT INTO bom (ddh) VALUES ('D1')", "INSERT INTO xsdd (djh) VALUES ('D2')"},
        {"3001", "INSERT INTO jhb (ddh, jhlx) VALUES ('D1', '面料')",
         "INSERT INTO jhbhb (jhid, sl) VALUES ('1', 1)"},
        {"4003", "INSERT INTO jhbhb (jhid, sl) VALUES ('1', 1)",
         "INSERT INTO jhbs (ddh, sl) VALUES ('D1', 1)"},
        {"5001", "INSERT INTO mfljh (ddh, sl) VALUES ('D1', 1)",
         "INSERT INTO mflrk (ddh, sl) VALUES ('D1', 1)"},
        // 打印采购单 takes the purchase order's number.
        {"5001", "INSERT INTO cgd (djbh, ddh, gysbm) VALUES ('CG1', 'D1', 'G1')",
         "INSERT INTO cylc (ddh, sl) VALUES ('D1', 1)"},
        {"5002", "INSERT INTO mflrk (ddh, sl) VALUES ('D1', 1)",
         "INSERT INTO mflly (ddh, sl) VALUES ('D1', 1)"},
        {"5003", "INSERT INTO mflly (ddh, sl) VALUES ('D1', 1)",
         "INSERT INTO cylc (ddh, sl) VALUES ('D1', 1)"},
        {"6001", "INSERT INTO cylc (ddh, sl) VALUES ('D1', 1)",
         "INSERT INTO wxlc (ddh, sl) VALUES ('D1', 1)"},
        {"6002", "INSERT INTO wxlc (ddh, sl) VALUES ('D1', 1)",
         "INSERT INTO xsdds (djh, sl) VALUES ('D1', 1)"},
    };
    server->addOperator("op", "操作员", {}, "op-pw");
    auto admin = server->admin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qxid);
        auto op = server->login("op", "op-pw");
        // Before the tick the operator's own write is refused too.
        EXPECT_EQ(stateOf(*op, std::string("BEGIN; ") + c.allowed), kDenied);
        op->execNative("ROLLBACK");
        RoleServer::tick(*admin, "op", c.qxid, true);
        op->execNative("BEGIN");
        EXPECT_EQ(stateOf(*op, c.allowed), "");
        EXPECT_EQ(stateOf(*op, c.refused), kDenied);
        op->execNative("ROLLBACK");
        EXPECT_EQ(stateOf(*op, "SELECT COUNT(*) FROM v_xsddsel"), "");
        RoleServer::tick(*admin, "op", c.qxid, false);
    }
}

// What an operator with 订单录入 only tried with the shared password is refused now.
TEST_F(OperatorRolesTest, AnOrderClerkCannotWidenHisRights) {
    server->addOperator("clerk", "录入员", {"2001"}, "clerk-pw");
    auto clerk = server->login("clerk", "clerk-pw");
    const std::string& p = server->roles.prefix;
    const std::vector<std::string> refused = {
        // Ticking oneself every right, through the table or the screen's view.
        "UPDATE yhqx SET sfqx = 1 WHERE yhid = 'clerk'",
        "INSERT INTO yhqx (yhid, qxid, sfqx) VALUES ('clerk', '0102', 1)",
        "UPDATE v_yhqx SET sfqx = 1 WHERE yhid = 'clerk'",
        "GRANT \"" + p + "#0102\" TO CURRENT_USER",
        "SET ROLE \"" + p + "#owner\"",
        // Blanking admin's password, changing the owner's or admin's.
        "UPDATE yhb SET yhmm = '' WHERE yhbm = 'admin'",
        "ALTER ROLE \"" + p + "#owner\" PASSWORD 'x'",
        "ALTER ROLE \"" + p + "_admin\" PASSWORD 'x'",
        "SELECT yhmm FROM yhb",
        "SELECT korvell_sync_right('clerk', '0102')",
        // Tables of his own in the shared schema.
        "CREATE TABLE tmp_mine (id integer)",
    };
    for (const std::string& sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(stateOf(*clerk, sql), kDenied);
    }
    auto admin = server->admin();
    EXPECT_EQ(admin->execNative("SELECT COUNT(*) FROM yhqx WHERE yhid = 'clerk' AND sfqx = 1")
                  .at(0, 0)
                  .asInt(),
              1);
    // An order he deletes takes its cells with it; one with a bill of materials stays.
    clerk->execNative("INSERT INTO xsdd (djh) VALUES ('D1')");
    clerk->execNative("INSERT INTO xsdds (djh, sl) VALUES ('D1', 24)");
    clerk->execNative("DELETE FROM xsdd WHERE djh = 'D1'");
    EXPECT_EQ(admin->execNative("SELECT COUNT(*) FROM xsdds").at(0, 0).asInt(), 0);
    clerk->execNative("INSERT INTO xsdd (djh) VALUES ('D2')");
    admin->execNative("INSERT INTO bom (ddh) VALUES ('D2')");
    EXPECT_EQ(stateOf(*clerk, "DELETE FROM xsdd WHERE djh = 'D2'"), "23503");
    // His own password he may change (the one-time mark aside), and only his.
    EXPECT_EQ(stateOf(*clerk, "SELECT korvell_set_own_password('plain text')"), "22023");
    EXPECT_THROW(server->login("admin", "x"), db::DbError);
}

// A right ticked in 权限设置 is a membership the server grants; cleared, deleting the operator,
// renaming him: the role follows. Only through admin's rights, never the clerk's.
TEST_F(OperatorRolesTest, RightsAndOperatorsAreRoles) {
    server->addOperator("w1", "王一", {"1001"}, "pw1");
    const auto member = [&](const std::string& qxid) {
        return server->setup
            ->execNative("SELECT pg_has_role(" +
                         db::quoteLiteral(server->roles.operatorRole("w1")) + ", " +
                         db::quoteLiteral(server->roles.right(qxid)) + ", 'MEMBER')")
            .at(0, 0)
            .asBool();
    };
    EXPECT_TRUE(member("1001"));
    EXPECT_FALSE(member("1002"));
    auto admin = server->admin();
    RoleServer::tick(*admin, "w1", "1001", false);
    EXPECT_FALSE(member("1001"));
    // A rights row naming no right of the catalogue grants nothing, the owner least of all.
    RoleServer::tick(*admin, "w1", "owner", true);
    EXPECT_FALSE(member("owner"));
    admin->execNative("DELETE FROM yhqx WHERE yhid = 'w1'");
    admin->execNative("DELETE FROM yhb WHERE yhbm = 'w1'");
    EXPECT_EQ(server->setup
                  ->execNative("SELECT COUNT(*) FROM pg_roles WHERE rolname = " +
                               db::quoteLiteral(server->roles.operatorRole("w1")))
                  .at(0, 0)
                  .asInt(),
              0);
    EXPECT_THROW(server->login("w1", "pw1"), db::DbError);
}

// 清除密码 sets a one-time password: the operator logs in with it and must change it; a new
// operator without one cannot log in at all.
TEST_F(OperatorRolesTest, OneTimePasswordMustBeChanged) {
    auto admin = server->admin();
    admin->execNative("INSERT INTO yhb (yhbm, yhxm, yhmm) VALUES ('Li', '李', '')");
    EXPECT_THROW(server->login("li", ""), db::DbError);
    const std::string role = server->roles.operatorRole("Li");
    schema::setOperatorPassword(*admin, "Li", admin->passwordVerifier("once-1", role));
    // yhmm keeps the mark only, never the verifier.
    EXPECT_EQ(admin->execNative("SELECT yhmm FROM yhb WHERE yhbm = 'Li'").at(0, 0).asString(),
              schema::kMustChangePassword);
    auto li = server->login("Li", "once-1");
    EXPECT_TRUE(schema::mustChangeOwnPassword(*li));
    schema::setOwnPassword(*li, li->passwordVerifier("mine-2", role));
    EXPECT_FALSE(schema::mustChangeOwnPassword(*li));
    EXPECT_THROW(server->login("Li", "once-1"), db::DbError);
    EXPECT_NO_THROW(server->login("Li", "mine-2"));
}

// 录入人 and 制单人 are the session's operator's name, whatever the statement writes, also
// after switching to one of his group roles.
TEST_F(OperatorRolesTest, EnteredByCannotBeForged) {
    server->addOperator("s1", "孙一", {"5002", "2001"}, "pw");
    auto op = server->login("s1", "pw");
    op->execNative("INSERT INTO xsdd (djh, zdr) VALUES ('D1', '王五')");
    op->execNative("INSERT INTO xsdd (djh, zdr) VALUES ('D2', '王五')");
    op->execNative("INSERT INTO mflrk (ddh, sl, lrr) VALUES ('D1', 1, '王五')");
    // A group role alone reaches nothing of the schema (the base role holds its use).
    op->execNative("SET ROLE \"" + server->roles.right("5002") + "\"");
    EXPECT_NE(stateOf(*op, "INSERT INTO mflrk (ddh, sl, lrr) VALUES ('D3', 1, '王五')"), "");
    op->execNative("RESET ROLE");
    op->execNative("INSERT INTO mflrk (ddh, sl, lrr) VALUES ('D2', 1, '王五')");
    op->execNative("UPDATE mflrk SET lrr = 'admin' WHERE ddh = 'D1'");
    auto admin = server->admin();
    db::ResultSet r = admin->execNative("SELECT lrr FROM mflrk ORDER BY ddh");
    ASSERT_EQ(r.rowCount(), 2u);
    EXPECT_EQ(r.at(0, 0).asString(), "孙一");
    EXPECT_EQ(r.at(1, 0).asString(), "孙一");
    EXPECT_EQ(admin->execNative("SELECT zdr FROM xsdd WHERE djh = 'D1'").at(0, 0).asString(),
              "孙一");
}

}  // namespace
}  // namespace korvell
