#include "shell/login.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shell/app.h"
#include "shell/shell_fixture.h"
#include "state/settings.h"
#include "state/text_helpers.h"

namespace korvell::shell {
namespace {

using framework::Icon;
using test::Shown;

constexpr const char* kWrongPassword = "警告！密码输入错误";
constexpr const char* kIllegalUser = "非法用户！任一键退出系统";

class LoginTest : public test::ShellTest {
  protected:
    // A login screen shown as the program shows it.
    std::unique_ptr<TFLogin> shownLogin() {
        // The window is not run modally: FormShow is called directly, so a test keeps control and
        // can look at the fields between two presses.
        auto login = std::make_unique<TFLogin>(ctx);
        login->FormShow();
        return login;
    }

    // One press of the login button with these entries, through the window's error wrapper.
    void press(TFLogin& login, const std::string& user, const std::string& password) {
        // Both fields are written on every press, because a failed login empties Edit1 and a
        // second press would otherwise send an empty password.
        login.Edit3 = user;
        login.Edit1 = password;
        dialogs.call([&] { login.Label3Click(); });
    }
};

TEST_P(LoginTest, ShowReadsTheSettingsFile) {
    // The three values come back in three places: the server in Edit2, the database password in
    // DbPassword and the user name in Edit3. The focus starts on Edit3 even when it is already
    // filled.
    writeIni(server(), kDbPassword, "张三");
    auto login = shownLogin();
    EXPECT_EQ(login->Edit2, server());
    EXPECT_EQ(login->DbPassword, kDbPassword);
    EXPECT_EQ(login->Edit3, "张三");
    EXPECT_EQ(login->focusedControl, "Edit3");
}

TEST_P(LoginTest, OperatorFoundByCodeOrByName) {
    addOperator("u1", "张三", "pw1");
    // The quote in this name would end an SQL literal early, so the operator is found only if the
    // typed text is quoted or bound on its way into the statement.
    addOperator("u2", "O'Neil", "");
    // Each row holds what is typed and the code that must end up in the state: typing the name 张三
    // has to give u1. The admin operator is not added here; it comes with the fixture's database
    // and has an empty password.
    struct Case {
        const char* user;
        const char* password;
        const char* code;
    } cases[] = {
        {"admin", "", "admin"}, {"系统管理员", "", "admin"}, {"u1", "pw1", "u1"},
        {"张三", "pw1", "u1"},  {"O'Neil", "", "u2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // Cleared so that a case cannot pass on the code left by the one before. The attempt count
        // is left alone, so a right entry has to log in however many presses went before it.
        state.CurrentUserCode.clear();
        auto login = shownLogin();
        press(*login, c.user, c.password);
        EXPECT_TRUE(login->closed());
        EXPECT_TRUE(login->modalOk());
        EXPECT_EQ(state.CurrentUserCode, c.code);
        EXPECT_EQ(state.WorkstationName, state::GetWorkstationName());
        EXPECT_TRUE(dm.isOpen());
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.texts()[0];
    }
    // The name is not set by the login; the main window does that.
    EXPECT_TRUE(state.CurrentUserName.empty());
}

TEST_P(LoginTest, WrongEntriesFailAsAWrongPassword) {
    addOperator("u1", "张三", "pw1");
    // A name equal to another operator's code matches two rows.
    addOperator("zs", "李四", "");
    // Typing zs now hits 李四 by code and u3 by name. Both have an empty password, so the case with
    // zs and no password fails because of the two hits and not because of the password.
    addOperator("u3", "zs", "");
    // The two entries with a trailing blank show that neither field is trimmed: "pw1 " and "u1 "
    // fail where "pw1" and "u1" together would log in.
    struct Case {
        const char* user;
        const char* password;
    } cases[] = {
        {"u1", "pw2"},  {"u1", ""}, {"u1", "pw1 "}, {"u1 ", "pw1"},
        {"nobody", ""}, {"zs", ""}, {"admin", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        // There are seven failing cases; without this reset the third would bring the kIllegalUser
        // text and end the program.
        ctx.loginAttemptCount = 0;
        dialogs.clear();
        auto login = shownLogin();
        press(*login, c.user, c.password);
        EXPECT_FALSE(login->closed());
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kWrongPassword});
        // After a failure the user name stays and only the password is emptied and focused, so the
        // operator retypes just that.
        EXPECT_EQ(login->Edit1, "");
        EXPECT_EQ(login->Edit3, c.user);
        EXPECT_EQ(login->focusedControl, "Edit1");
        EXPECT_TRUE(state.CurrentUserCode.empty());
    }
}

// Passwords kept in the clear by an earlier installation (or set with SQL) still log in, and
// are replaced by their hash on that login; a wrong one neither logs in nor changes anything.
TEST_P(LoginTest, PlainPasswordLogsInOnceAndIsStoredHashed) {
    // Inserted with SQL so that yhmm holds the bare text. The doubled quote is the SQL escape: the
    // stored password is alt'pw.
    conn().exec("insert into yhb (yhbm, yhxm, yhmm) values ('u1', '张三', 'alt''pw')");
    conn().exec("insert into yhb (yhbm, yhxm, yhmm) values ('u2', '李四', 'other')");

    auto wrong = shownLogin();
    // Differs from the stored text only in letter case, which counts for passwords although it
    // does not for operator codes.
    press(*wrong, "u1", "alt'PW");
    EXPECT_FALSE(wrong->closed());
    EXPECT_EQ(storedPassword("u1"), "alt'pw");

    auto login = shownLogin();
    press(*login, "u1", "alt'pw");
    EXPECT_TRUE(login->modalOk());
    EXPECT_EQ(state.CurrentUserCode, "u1");
    const std::string stored = storedPassword("u1");
    EXPECT_TRUE(state::IsPasswordHash(stored)) << stored;
    EXPECT_TRUE(state::VerifyPassword("alt'pw", stored));
    EXPECT_EQ(storedPassword("u2"), "other");  // only the operator who logged in

    // The hash logs in from now on; the old text compared as text would not.
    state.CurrentUserCode.clear();
    auto again = shownLogin();
    press(*again, "张三", "alt'pw");
    EXPECT_TRUE(again->modalOk());
    EXPECT_EQ(state.CurrentUserCode, "u1");
    // Logging in against a hash leaves the stored string exactly as the first login wrote it.
    EXPECT_EQ(storedPassword("u1"), stored);
}

// Codes are one code whatever their letter case: the login finds the operator by either.
TEST_P(LoginTest, OperatorCodeIgnoresLetterCase) {
    addOperator("Wang", "王五", "pw");
    for (const char* typed : {"wang", "WANG", "Wang"}) {
        SCOPED_TRACE(typed);
        state.CurrentUserCode.clear();
        auto login = shownLogin();
        press(*login, typed, "pw");
        EXPECT_TRUE(login->modalOk());
        // The state takes the code as the table spells it, not as it was typed.
        EXPECT_EQ(state.CurrentUserCode, "Wang");
    }
}

TEST_P(LoginTest, ThirdFailedPressEndsTheProgram) {
    addOperator("u1", "张三", "pw1");
    auto login = shownLogin();
    press(*login, "u1", "bad");
    press(*login, "u1", "bad");
    EXPECT_FALSE(ctx.terminateRequested);
    press(*login, "u1", "bad");
    ASSERT_EQ(dialogs.shown.size(), 3u);
    // The third failure shows kIllegalUser in place of the wrong-password text, not after it, so
    // three presses leave three boxes.
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{kWrongPassword, kWrongPassword, kIllegalUser}));
    EXPECT_EQ(dialogs.shown[2].caption, "");
    EXPECT_TRUE(ctx.terminateRequested);
    EXPECT_TRUE(login->closed());
    // The window is closed but without OK, so a caller that looks at modalOk does not take the
    // forced end for a login.
    EXPECT_FALSE(login->modalOk());
    EXPECT_EQ(ctx.loginAttemptCount, 3);
}

TEST_P(LoginTest, EndingTheProgramReachesTheHostWhenThereIsOne) {
    // During a re-login the main window exists: the third failure ends the program through it.
    test::FakeScreenHost host(ctx);
    ctx.host = &host;
    ctx.loginAttemptCount = 2;  // two presses earlier in the run
    auto login = shownLogin();
    press(*login, "admin", "wrong");
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kIllegalUser});
    EXPECT_EQ(host.terminated, 1);
    // The host is a local of this test while ctx belongs to the fixture, so the pointer is taken
    // back before the host is destroyed.
    ctx.host = nullptr;
}

TEST_P(LoginTest, FailedConnectionsCountAsPresses) {
    // A server that cannot be reached: an SQLite file in a folder that does not exist.
    writeIni((dir_ / "missing-folder" / "x.db").string(), kDbPassword, "");
    auto login = shownLogin();
    for (int i = 0; i < 2; ++i) {
        press(*login, "admin", "");
        EXPECT_FALSE(dm.isOpen());
    }
    ASSERT_EQ(dialogs.shown.size(), 4u);
    for (int i : {0, 2}) {
        EXPECT_EQ(dialogs.shown[i].kind, Shown::Kind::Message);
        EXPECT_EQ(dialogs.shown[i].text.rfind("数据库文件所在的文件夹", 0), 0u)
            << dialogs.shown[i].text;
        EXPECT_EQ(dialogs.shown[i].caption, "信息窗口");
        EXPECT_EQ(dialogs.shown[i].icon, Icon::Information);
        // The check then fails on the closed connection with the error box, and nothing else.
        EXPECT_EQ(dialogs.shown[i + 1].kind, Shown::Kind::Error);
        EXPECT_EQ(dialogs.shown[i + 1].text, state::kNotConnectedMessage);
    }
    EXPECT_FALSE(login->closed());

    // The server is right again, the password wrong: this is the third press.
    login->Edit2 = server();
    dialogs.clear();
    press(*login, "admin", "wrong");
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kIllegalUser});
    EXPECT_TRUE(ctx.terminateRequested);
}

// A server refusing the operator's password: a wrong password, as on SQLite, and a press.
TEST_P(LoginTest, ServerRefusingThePasswordIsAWrongPassword) {
    if (backend() != db::Backend::PostgreSQL) GTEST_SKIP() << "an SQLite file has no password";
    auto login = shownLogin();
    press(*login, "admin", kRefusedPassword);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kWrongPassword});
    EXPECT_EQ(ctx.loginAttemptCount, 1);
    EXPECT_FALSE(dm.isOpen());
}

// Each way the database can fail to open says what happened, in words a clerk can act on,
// and a missing file is not made again empty.
TEST_P(LoginTest, AFailedConnectionSaysWhatIsWrong) {
    const std::filesystem::path garbage = dir_ / "notes.db";
    std::ofstream(garbage, std::ios::binary) << std::string(4096, 'x');
    struct Case {
        std::string server;
        std::string message;  // the beginning of the message
        bool sqliteOnly;
        bool noPath = true;
    };
    const std::vector<Case> cases = {
        {(dir_ / "gone.db").string(), "数据库文件“" + (dir_ / "gone.db").string() + "”不存在", true,
         false},
        {(dir_ / "no-folder" / "k.db").string(), "数据库文件所在的文件夹“", true, false},
        {garbage.string(), "数据库文件已损坏", true},
        {"127.0.0.1:1", "连接不上数据库服务器", false},
    };
    for (const Case& c : cases) {
        if (c.sqliteOnly != (backend() == db::Backend::SQLite)) continue;
        SCOPED_TRACE(c.server);
        dialogs.clear();
        ctx.loginAttemptCount = 0;
        writeIni(c.server, kDbPassword, "");
        auto login = shownLogin();
        press(*login, "admin", "");
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[0].text.rfind(c.message, 0), 0u) << dialogs.shown[0].text;
        if (c.noPath) {  // nothing but Chinese: no English text of the backend's
            EXPECT_EQ(dialogs.shown[0].text.find_first_of("abcdefghijklmnopqrstuvwxyz"),
                      std::string::npos)
                << dialogs.shown[0].text;
        }
        EXPECT_FALSE(dm.isOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone.db"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no-folder"));
}

TEST_P(LoginTest, EmptyServerAsksForTheSetting) {
    std::filesystem::remove(ctx.iniPath);  // a missing file reads as empty values
    auto login = shownLogin();
    EXPECT_EQ(login->Edit2, "");
    connect();  // an earlier connection is closed by the press
    press(*login, "admin", "");
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, "请重新配置服务器名！");
    EXPECT_EQ(dialogs.shown[0].caption, "注意");
    EXPECT_EQ(dialogs.shown[1].kind, Shown::Kind::Error);
    // The data module was opened by connect() above, so this fails if the press stops at the empty
    // server name and leaves the old connection in use.
    EXPECT_FALSE(dm.isOpen());
    EXPECT_EQ(ctx.loginAttemptCount, 1);
}

TEST_P(LoginTest, ExitButtonClosesWithoutOk) {
    auto login = shownLogin();
    login->Label4Click();
    EXPECT_TRUE(login->closed());
    // Unlike the third failure, the exit button requests no termination; the missing OK is all the
    // caller gets.
    EXPECT_FALSE(login->modalOk());
    EXPECT_FALSE(ctx.terminateRequested);
    EXPECT_EQ(ctx.loginAttemptCount, 0);
}

TEST_P(LoginTest, EnterMovesAlongTheTabOrder) {
    auto login = shownLogin();
    std::vector<std::string> seen;
    // The focus starts on Edit3, so the third step is back at the start and the fourth shows that
    // the order wraps. Edit2, the server field, is not a stop.
    for (int i = 0; i < 4; ++i) {
        login->FocusNext();
        seen.push_back(login->focusedControl);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Edit1", "CheckBox1", "Edit3", "Edit1"}));
    EXPECT_FALSE(login->closed());
}

// ---- password change ----

class PasswordChangeTest : public LoginTest {
  protected:
    void SetUp() override {
        LoginTest::SetUp();
        addOperator("u1", "张三", "old");
        // The second operator is a bystander: its stored password shows whether an update touches
        // more than the row of u1.
        addOperator("u2", "李四", "other");
    }

    // Logs u1 in with the change box ticked; script runs inside TFCpass.
    void loginChanging(const std::function<void(TFCpass&)>& script) {
        // This only registers the script. It runs later, inside press(), when the ticked box makes
        // the login open the dialog.
        dialogs.onModal("TFCpass", [&](framework::ScreenModel& s) {
            auto& cpass = dynamic_cast<TFCpass&>(s);
            EXPECT_EQ(cpass.caption(), "设置操作员口令");
            script(cpass);
        });
        auto login = shownLogin();
        login->CheckBox1 = true;
        press(*login, "u1", "old");
        // Without this check a dialog that never opened would go unnoticed, because the
        // expectations inside the script would simply not run.
        EXPECT_EQ(dialogs.modalRuns, std::vector<std::string>{"TFCpass"});
        // Whatever happened in the dialog, the login succeeds.
        EXPECT_TRUE(login->modalOk());
        EXPECT_EQ(state.CurrentUserCode, "u1");
    }
};

TEST_P(PasswordChangeTest, NewPasswordIsStoredHashedForThatOperatorOnly) {
    const std::string otherBefore = storedPassword("u2");
    loginChanging([&](TFCpass& c) {
        // The blanks show that the dialog trims: "  neu  " and "neu" count as the same entry, and
        // the stored hash verifies "neu".
        c.Edit1 = "  neu  ";
        c.Edit2 = "neu";
        dialogs.call([&] { c.BtnOkClick(); });
        EXPECT_TRUE(c.closed());
    });
    const std::string stored = storedPassword("u1");
    EXPECT_NE(stored, "neu");
    EXPECT_TRUE(state::VerifyPassword("neu", stored));
    EXPECT_FALSE(state::VerifyPassword("old", stored));
    EXPECT_EQ(storedPassword("u2"), otherBefore);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(PasswordChangeTest, MismatchKeepsTheDialogOpen) {
    loginChanging([&](TFCpass& c) {
        c.Edit1 = "abc";
        c.Edit2 = "abd";
        dialogs.call([&] { c.BtnOkClick(); });
        EXPECT_FALSE(c.closed());
        // A failed ASSERT leaves only this lambda; the checks in loginChanging still run.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "输入口令不一致，请再试一次!!");
        EXPECT_EQ(dialogs.shown[0].caption, "警告");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Warning);
        // Then an empty password, typed the same twice.
        c.Edit1 = " ";
        c.Edit2 = "";
        dialogs.call([&] { c.BtnOkClick(); });
        EXPECT_TRUE(c.closed());
    });
    // Trimmed, " " and "" are equal, so the change is accepted. An empty password is stored as
    // empty text and not as a hash, and VerifyPassword accepts that form.
    EXPECT_EQ(storedPassword("u1"), "");
    EXPECT_TRUE(state::VerifyPassword("", storedPassword("u1")));
}

TEST_P(PasswordChangeTest, CancelChangesNothing) {
    const std::string before = storedPassword("u1");
    loginChanging([&](TFCpass& c) {
        // The two entries match and would be stored by BtnOkClick, so only the cancelling keeps
        // the old password.
        c.Edit1 = "x";
        c.Edit2 = "x";
        c.BtnCancelClick();
        EXPECT_TRUE(c.closed());
        EXPECT_FALSE(c.modalOk());
    });
    EXPECT_EQ(storedPassword("u1"), before);
}

// ---- start-up ----

TEST_P(LoginTest, StartUpGoesOnOnlyAfterALogin) {
    // Application has a context of its own, so the paths and the database opener of the fixture
    // are handed over; only the dialogs are shared.
    Application app(dialogs);
    app.context().iniPath = ctx.iniPath;
    app.context().programDir = ctx.programDir;
    app.context().openDatabase = ctx.openDatabase;

    dialogs.onModal("TFLogin",
                    [](framework::ScreenModel& s) { dynamic_cast<TFLogin&>(s).Label4Click(); });
    EXPECT_FALSE(app.runLogin());
    EXPECT_EQ(app.mainWindow(), nullptr);

    dialogs.onModal("TFLogin", [&](framework::ScreenModel& s) {
        auto& login = dynamic_cast<TFLogin&>(s);
        // Edit1 is left empty, which is the password of admin.
        login.Edit3 = "admin";
        dialogs.call([&] { login.Label3Click(); });
    });
    EXPECT_TRUE(app.runLogin());
    EXPECT_EQ(app.state().CurrentUserCode, "admin");
    EXPECT_TRUE(app.dm().isOpen());

    app.end();
    EXPECT_FALSE(app.dm().isOpen());
    EXPECT_TRUE(app.state().CurrentUserCode.empty());
}

TEST_P(LoginTest, BadScrambledPasswordStopsTheStart) {
    // The file is built by hand so that the password entry can be a text the settings reader
    // rejects.
    state::IniFile ini;
    ini.setValue(state::kIniSection, state::kIniServerKey, server());
    ini.setValue(state::kIniSection, state::kIniPasswordKey, "4G");
    ini.save(ctx.iniPath);
    EXPECT_THROW(shownLogin(), state::SettingsError);

    Application app(dialogs);
    // No database opener is set: the start fails while the settings are read, before a connection
    // is needed.
    app.context().iniPath = ctx.iniPath;
    EXPECT_FALSE(app.runLogin());
    ASSERT_EQ(dialogs.errors().size(), 1u);
}

TEST_P(LoginTest, ThirdFailureAtStartUpEndsTheStart) {
    Application app(dialogs);
    app.context().iniPath = ctx.iniPath;
    app.context().openDatabase = ctx.openDatabase;
    dialogs.onModal("TFLogin", [&](framework::ScreenModel& s) {
        auto& login = dynamic_cast<TFLogin&>(s);
        // The attempt count of this Application starts fresh, so it takes all three presses in one
        // window to reach the limit.
        for (int i = 0; i < 3; ++i) press(login, "admin", "wrong");
    });
    EXPECT_FALSE(app.runLogin());
    EXPECT_TRUE(app.context().terminateRequested);
    EXPECT_EQ(dialogs.texts().back(), kIllegalUser);
}

// A TEST_P suite runs only once it is instantiated, and a derived fixture is a suite of its own,
// so each of the two classes needs its line.
KORVELL_ON_EACH_BACKEND(LoginTest);
KORVELL_ON_EACH_BACKEND(PasswordChangeTest);

}  // namespace
}  // namespace korvell::shell
