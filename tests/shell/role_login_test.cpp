// The login on a server that keeps every operator as a role: the server checks the password.

#include <gtest/gtest.h>

#include "shell/login.h"
#include "state/data_module.h"
#include "state/shared_state.h"
#include "support/role_server.h"
#include "support/scripted_dialogs.h"

namespace korvell::shell {
namespace {

constexpr const char* kWrongPassword = "警告！密码输入错误";
constexpr const char* kIllegalUser = "非法用户！任一键退出系统";

class RoleLoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::testServerConfigured()) GTEST_SKIP() << "no PostgreSQL test server";
        server = std::make_unique<test::RoleServer>();
        server->addOperator("u1", "张三", {"2001"}, "pw-1");
        ctx.openDatabase = [this](std::string_view, std::string_view user,
                                  std::string_view password, const std::filesystem::path&) {
            return server->login(std::string(user), std::string(password));
        };
    }

    // One press with these entries on a login whose path.ini names a server.
    bool press(TFLogin& login, const std::string& user, const std::string& password) {
        login.Edit2 = test::testServerAddress();
        login.Edit3 = user;
        login.Edit1 = password;
        dialogs.call([&] { login.Label3Click(); });
        return login.closed() && login.modalOk();
    }

    std::unique_ptr<test::RoleServer> server;
    state::SharedState state;
    state::DataModule dm;
    test::ScriptedDialogs dialogs;
    framework::AppContext ctx{state, dm, dialogs};
};

TEST_F(RoleLoginTest, TheServerChecksThePasswordThreeTries) {
    TFLogin login(ctx);
    EXPECT_FALSE(press(login, "u1", "pw-2"));
    EXPECT_FALSE(press(login, "nobody", "pw-1"));
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{kWrongPassword, kWrongPassword}));
    EXPECT_FALSE(dm.isOpen());
    EXPECT_TRUE(press(login, "U1", "pw-1"));  // the code in any letter case
    EXPECT_EQ(state.CurrentUserCode, "u1");
    // The session is the operator's own role.
    EXPECT_EQ(dm.conn().execNative("SELECT session_user").at(0, 0).asString(),
              server->roles.operatorRole("u1"));

    TFLogin again(ctx);
    ctx.loginAttemptCount = 0;
    dialogs.clear();
    for (int i = 0; i < 3; ++i) press(again, "u1", "wrong");
    EXPECT_EQ(dialogs.texts().back(), kIllegalUser);
    EXPECT_TRUE(ctx.terminateRequested);
}

// 改密码 sets the role's password; the old one no longer opens a session.
TEST_F(RoleLoginTest, PasswordChangeIsTheRolesPassword) {
    dialogs.onModal("TFCpass", [&](framework::ScreenModel& s) {
        auto& c = dynamic_cast<TFCpass&>(s);
        c.Edit1 = c.Edit2 = "";
        dialogs.call([&] { c.BtnOkClick(); });
        EXPECT_FALSE(c.closed());  // an empty one would lock him out
        EXPECT_EQ(dialogs.texts().back(), TFCpass::kEmptyServerPassword);
        c.Edit1 = c.Edit2 = "new pw";
        dialogs.call([&] { c.BtnOkClick(); });
        EXPECT_TRUE(c.closed());
    });
    TFLogin login(ctx);
    login.CheckBox1 = true;
    EXPECT_TRUE(press(login, "u1", "pw-1"));
    EXPECT_THROW(server->login("u1", "pw-1"), db::DbError);
    EXPECT_NO_THROW(server->login("u1", "new pw"));
}

// A one-time password set by the administrator opens the change dialog at once; cancelled, the
// login fails.
TEST_F(RoleLoginTest, OneTimePasswordIsChangedAtTheNextLogin) {
    auto admin = server->admin();
    schema::setOperatorPassword(*admin, "u1",
                                admin->passwordVerifier("once", server->roles.operatorRole("u1")));
    dialogs.onModal("TFCpass",
                    [](framework::ScreenModel& s) { dynamic_cast<TFCpass&>(s).BtnCancelClick(); });
    TFLogin login(ctx);
    EXPECT_FALSE(press(login, "u1", "once"));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{TFLogin::kChangeOneTimePassword});
    EXPECT_FALSE(dm.isOpen());

    dialogs.clear();
    dialogs.onModal("TFCpass", [&](framework::ScreenModel& s) {
        auto& c = dynamic_cast<TFCpass&>(s);
        c.Edit1 = c.Edit2 = "mine";
        dialogs.call([&] { c.BtnOkClick(); });
    });
    EXPECT_TRUE(press(login, "u1", "once"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_NO_THROW(server->login("u1", "mine"));
}

}  // namespace
}  // namespace korvell::shell
