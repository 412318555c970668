// 权限设置 on a server that keeps operators as roles: the screen's steps are the server's role
// changes, and only a holder of 权限设置 may make them.

#include <gtest/gtest.h>

#include <functional>

#include "admin/users_rights.h"
#include "state/data_module.h"
#include "state/shared_state.h"
#include "support/role_server.h"
#include "support/scripted_dialogs.h"

namespace korvell::admin {
namespace {

class UsersRightsRoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::testServerConfigured()) GTEST_SKIP() << "no PostgreSQL test server";
        server = std::make_unique<test::RoleServer>();
        ctx.host = &host;
    }
    void TearDown() override {
        host.screens.closeAllScreens();
        ctx.host = nullptr;
    }

    void openAs(const std::string& code, const std::string& password) {
        dm.open(server->login(code, password));
        state.CurrentUserCode = code;
        screen.FormShow();
    }

    void clickOperator(const std::string& code) {
        db::Query& list = screen.QOperators();
        for (list.first(); !list.eof(); list.next())
            if (list.field("用户编码").asString() == code) {
                screen.OperatorGridCellClick();
                return;
            }
        FAIL() << "operator " << code << " not in the list";
    }

    bool roleExists(const std::string& code) {
        return server->setup
                   ->execNative("SELECT 1 FROM pg_roles WHERE rolname = " +
                                db::quoteLiteral(server->roles.operatorRole(code)))
                   .rowCount() > 0;
    }
    bool member(const std::string& code, const std::string& qxid) {
        return server->setup
            ->execNative("SELECT pg_has_role(" +
                         db::quoteLiteral(server->roles.operatorRole(code)) + ", " +
                         db::quoteLiteral(server->roles.right(qxid)) + ", 'MEMBER')")
            .at(0, 0)
            .asBool();
    }

    std::unique_ptr<test::RoleServer> server;
    state::SharedState state;
    state::DataModule dm;
    test::ScriptedDialogs dialogs;
    framework::AppContext ctx{state, dm, dialogs};
    test::FakeScreenHost host{ctx};
    TFqxsz screen{ctx};
};

// Added, given a one-time password, ticked, cleared and deleted through the screen: each step is
// the role's.
TEST_F(UsersRightsRoleTest, TheScreensStepsAreTheServersRoles) {
    openAs("admin", test::kAdminPassword);
    screen.BtnNewClick();
    screen.EditCode = "Qian";
    screen.EditName = "钱";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnConfirmClick(); }));
    EXPECT_TRUE(roleExists("Qian"));
    EXPECT_THROW(server->login("Qian", ""), db::DbError);  // no password yet

    clickOperator("Qian");
    ASSERT_TRUE(dialogs.call([&] { screen.BtnClearPasswordClick(); }));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string text = dialogs.messages()[0];
    const std::string marker = "的一次性口令：";
    const std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string once = text.substr(at + marker.size(), 10);
    EXPECT_EQ(text, TFqxsz::OneTimePasswordText("Qian", once));
    auto qian = server->login("Qian", once);
    EXPECT_TRUE(schema::mustChangeOwnPassword(*qian));

    screen.ComboBox1 = "Qian/钱";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnInitRightsClick(); }));
    ASSERT_TRUE(dialogs.call([&] { screen.BtnShowRightsClick(); }));
    db::Query& q = screen.QRights();
    for (q.first(); !q.eof(); q.next())
        if (q.field("编号").asString() == "5002") break;
    ASSERT_FALSE(q.eof());
    q.edit();
    q.setField("查看", 1);
    ASSERT_TRUE(dialogs.call([&] { screen.RightsGridRowLeave(); }));
    EXPECT_TRUE(member("Qian", "5002"));
    EXPECT_FALSE(member("Qian", "5003"));
    qian->execNative("BEGIN");
    EXPECT_EQ(test::stateOf(*qian, "INSERT INTO mflrk (ddh, sl) VALUES ('D', 1)"), "");
    qian->execNative("ROLLBACK");

    screen.CheckBox1 = false;
    ASSERT_TRUE(dialogs.call([&] { screen.CheckBox1Click(); }));
    EXPECT_FALSE(member("Qian", "5002"));

    clickOperator("Qian");
    dialogs.answer(framework::Answer::Ok);
    ASSERT_TRUE(dialogs.call([&] { screen.BtnDeleteClick(); }));
    EXPECT_FALSE(roleExists("Qian"));
}

// Without 权限设置 the screen neither reads the operators' list (it holds their password marks)
// nor writes: the server refuses, and its SQLSTATE comes with the error.
TEST_F(UsersRightsRoleTest, WithoutTheRightNothingIsReadOrWritten) {
    server->addOperator("clerk", "录入员", {"2001"}, "pw");
    dm.open(server->login("clerk", "pw"));
    const auto refused = [](const std::function<void()>& step) {
        try {
            step();
            return std::string("went through");
        } catch (const db::DbError& e) {
            return e.sqlState();
        }
    };
    EXPECT_EQ(refused([&] { screen.FormShow(); }), "42501");
    screen.BtnNewClick();
    screen.EditCode = "x1";
    screen.EditName = "新";
    EXPECT_EQ(refused([&] { screen.BtnConfirmClick(); }), "42501");
    EXPECT_FALSE(roleExists("x1"));
    screen.ComboBox1 = "clerk/录入员";
    EXPECT_EQ(refused([&] { screen.BtnInitRightsClick(); }), "42501");
}

}  // namespace
}  // namespace korvell::admin
