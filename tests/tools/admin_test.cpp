// The admin tool, run as a program the way an administrator runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "state/passwords.h"
#include "state/settings.h"

namespace korvell {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AdminToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("korvell-admin-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ini_ = (dir_ / "path.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // korvell-admin COMMAND --ini <test ini> ARGS..., with input on standard input.
    ToolRun admin(const std::string& command, const std::vector<std::string>& args = {},
                  const std::string& input = "", const std::string& env = "") {
        std::string cmd =
            env + shellQuote(KORVELL_ADMIN_PATH) + " " + command + " --ini " + shellQuote(ini_);
        for (const std::string& a : args) cmd += " " + shellQuote(a);
        std::ofstream(dir_ / "in", std::ios::binary) << input;
        cmd += " <" + shellQuote((dir_ / "in").string()) + " >" +
               shellQuote((dir_ / "out").string()) + " 2>" + shellQuote((dir_ / "err").string());
        ToolRun r;
        int rc = std::system(cmd.c_str());
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(dir_ / "out");
        r.err = slurp(dir_ / "err");
        return r;
    }

    // The whole life of a database: configure, create, refuse, recreate, query, passwords.
    void roundTrip(const std::string& server, const std::string& password) {
        ToolRun r =
            admin("config", {"--server", server, "--password", password, "--user", "admin"});
        ASSERT_EQ(r.status, 0) << r.err;
        const state::ConnectionSettings s = state::readConnectionSettings(ini_);
        EXPECT_EQ(s.server, server);
        EXPECT_EQ(state::UnscramblePassword(s.scrambledPassword), password);
        EXPECT_EQ(s.user, "admin");

        r = admin("init", {"--force"});  // a shared server may hold an earlier run's tables
        ASSERT_EQ(r.status, 0) << r.err;

        r = admin("init");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("already has tables"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;

        r = admin("sql", {"update yhb set yhxm='改过' where yhbm='admin'"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("1 row affected"), std::string::npos) << r.err;

        r = admin("init", {"--force"});
        ASSERT_EQ(r.status, 0) << r.err;

        // The seed administrator is back, with no password.
        r = admin("sql", {"select yhbm, yhxm, yhmm\nfrom yhb\nwhere yhbm = 'admin'"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "yhbm\tyhxm\tyhmm\nadmin\t系统管理员\t\n");

        r = admin("sql", {"select 1 as a, null as b, 'O''Neil' as c"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "a\tb\tc\n1\t\tO'Neil\n");

        r = admin("sql", {"select * from no_such_table"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("no_such_table"), std::string::npos) << r.err;

        r = admin("passwd", {"admin", "s3cret 口令"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(state::VerifyPassword("s3cret 口令", storedPassword("admin")));
        EXPECT_FALSE(state::VerifyPassword("s3cret", storedPassword("admin")));

        // Asked for when left out; not a terminal here, so one line of input.
        r = admin("passwd", {"admin"}, "other\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(state::VerifyPassword("other", storedPassword("admin")));

        r = admin("passwd", {"admin", ""});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(storedPassword("admin"), "");

        r = admin("passwd", {"O'Neil", "x"});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("O'Neil"), std::string::npos) << r.err;

        // Passwords kept in the clear (set with SQL) are hashed at once; hashes and empty
        // passwords stay as they are.
        r = admin("passwd", {"admin", "hashed already"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string adminHash = storedPassword("admin");
        r = admin("sql", {"insert into yhb (yhbm, yhxm, yhmm) values ('p1', 'a', 'plain 口令'), "
                          "('p2', 'b', 'O''x'), ('p3', 'c', '')"});
        ASSERT_EQ(r.status, 0) << r.err;
        r = admin("hash-passwords");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "hashed 2 passwords\n");
        EXPECT_EQ(storedPassword("admin"), adminHash);
        EXPECT_TRUE(state::IsPasswordHash(storedPassword("p1")));
        EXPECT_TRUE(state::VerifyPassword("plain 口令", storedPassword("p1")));
        EXPECT_TRUE(state::VerifyPassword("O'x", storedPassword("p2")));
        EXPECT_EQ(storedPassword("p3"), "");
        r = admin("hash-passwords");
        EXPECT_EQ(r.out, "hashed 0 passwords\n");
    }

    std::string storedPassword(const std::string& user) {
        ToolRun r = admin("sql", {"select yhmm from yhb where yhbm='" + user + "'"});
        EXPECT_EQ(r.status, 0) << r.err;
        // "yhmm\n<value>\n"
        std::string value = r.out.substr(r.out.find('\n') + 1);
        if (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }

    fs::path dir_;
    std::string ini_;
};

TEST_F(AdminToolTest, SqliteRoundTrip) {
    roundTrip("korvell.db", "");
    // A relative file is taken from the folder of path.ini.
    EXPECT_TRUE(fs::exists(dir_ / "korvell.db"));
}

TEST_F(AdminToolTest, PostgresRoundTrip) {
    const char* env = std::getenv("KORVELL_TEST_PG");
    if (!env || !*env) GTEST_SKIP() << "KORVELL_TEST_PG not set";
    // host, port and password of the test server; the tool always uses database wqdata.
    std::map<std::string, std::string> kv;
    std::istringstream words(env);
    for (std::string w; words >> w;) {
        if (auto eq = w.find('='); eq != std::string::npos) kv[w.substr(0, eq)] = w.substr(eq + 1);
    }
    const std::string server = (kv.count("host") ? kv["host"] : "127.0.0.1") + ":" +
                               (kv.count("port") ? kv["port"] : "5432");
    roundTrip(server, kv["password"]);
}

TEST_F(AdminToolTest, EveryCommandHasHelp) {
    for (const char* command : {"config", "init", "upgrade", "sql", "passwd", "hash-passwords",
                                "demo", "backup", "restore", "copy"}) {
        ToolRun r = admin(command, {"--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: korvell-admin ") + command, 0), 0u) << r.out;
    }
    EXPECT_FALSE(fs::exists(ini_));  // --help touches nothing
}

// An office's whole-database commands on an embedded database, each naming the settings file
// it used and printing rows per table.
TEST_F(AdminToolTest, DemoBackupAndRestore) {
    ASSERT_EQ(admin("config", {"--server", "korvell.db"}).status, 0);
    ASSERT_EQ(admin("init").status, 0);
    ToolRun r = admin("demo");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("settings: " + ini_), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  xsdd\t12 rows\n"), std::string::npos) << r.out;
    r = admin("demo");  // not into a database with data
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("already holds data"), std::string::npos) << r.err;

    const std::string backup = (dir_ / "k.bak").string();
    r = admin("backup", {backup});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("  xsdd\t12 rows\n"), std::string::npos) << r.out;

    r = admin("restore", {backup});  // the configured database has tables
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;

    // Into another computer's empty database.
    const std::string other = (dir_ / "other.ini").string();
    ASSERT_EQ(admin("config", {"--ini", other, "--server", "other.db"}).status, 0);
    r = admin("restore", {"--ini", other, backup});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("settings: " + other), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  xsdd\t12 rows\n"), std::string::npos) << r.out;
    r = admin("sql", {"--ini", other, "select count(*) as n from v_xsddsel"});
    EXPECT_EQ(r.out, "n\n12\n");

    const std::vector<std::pair<std::vector<std::string>, int>> refused = {
        {{"demo", "--scale", "0"}, 2},
        {{"copy"}, 2},                      // no --to
        {{"copy", "--to", "other.db"}, 2},  // a file is no server
        {{"backup"}, 2},                    // no file
        {{"restore", (dir_ / "none.bak").string()}, 1},
    };
    for (const auto& [words, status] : refused) {
        r = admin(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
        EXPECT_EQ(r.status, status) << words[0] << ": " << r.err;
    }
}

// An office's database from an earlier build, brought up to this one: what was missing comes
// back, a second run adds nothing, and a database of another version is refused.
TEST_F(AdminToolTest, UpgradeAddsWhatAnEarlierBuildLacked) {
    ASSERT_EQ(admin("config", {"--server", "korvell.db"}).status, 0);
    ASSERT_EQ(admin("init").status, 0);
    ASSERT_EQ(admin("demo").status, 0);
    for (const char* old :
         {"delete from yhqx where qxid='2003'", "delete from qxml where qxid='2003'",
          "drop index ix_mflrk_ddh", "drop view v_xsddsel"}) {
        ToolRun r = admin("sql", {old});
        ASSERT_EQ(r.status, 0) << old << ": " << r.err;
    }

    ToolRun r = admin("upgrade");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("settings: " + ini_ + "\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nindexes added: ix_mflrk_ddh\nrights added: 2003 订单一览\n"),
              std::string::npos)
        << r.out;
    r = admin("sql", {"select count(*) as n from v_xsddsel"});
    EXPECT_EQ(r.out, "n\n12\n");
    r = admin("sql", {"select yhid from yhqx where qxid='2003'"});
    EXPECT_EQ(r.out, "yhid\nadmin\n");

    r = admin("upgrade");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nindexes added: none\nrights added: none\n"), std::string::npos)
        << r.out;

    ASSERT_EQ(admin("sql", {"update xtsz set xmz='0.94' where xmm='版本'"}).status, 0);
    r = admin("upgrade");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("'0.94'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
}

// Without --ini the tool works on the file the program reads, the user's own when none sits
// beside the programs, and says so; a relative database file is stored in full there, since
// the program would look for it in its own folder.
TEST_F(AdminToolTest, WithoutIniTheUsersOwnFile) {
    const fs::path beside = fs::path(KORVELL_ADMIN_PATH).parent_path() / "path.ini";
    if (fs::exists(beside)) GTEST_SKIP() << beside << " is there";
    const fs::path config = dir_ / "config";
    const std::string env = "HOME=" + shellQuote(dir_.string()) +
                            " XDG_CONFIG_HOME=" + shellQuote(config.string()) + " ";
    auto run = [&](const std::string& args) {
        const std::string cmd = env + shellQuote(KORVELL_ADMIN_PATH) + " " + args +
                                " </dev/null >" + shellQuote((dir_ / "out").string()) + " 2>&1";
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << args << ": " << slurp(dir_ / "out");
        return slurp(dir_ / "out");
    };
    const fs::path ini = config / "korvell" / "path.ini";
    EXPECT_NE(run("config --server k.db").find(ini.string()), std::string::npos);
    EXPECT_EQ(state::readConnectionSettings(ini).server, (config / "korvell" / "k.db").string());
    EXPECT_NE(run("init").find("settings: " + ini.string()), std::string::npos);
    EXPECT_TRUE(fs::exists(config / "korvell" / "k.db"));
}

TEST_F(AdminToolTest, MistakesAreReportedNotActedOn) {
    // No path.ini yet: nothing to connect to.
    ToolRun r = admin("sql", {"select 1 as x"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("config"), std::string::npos) << r.err;

    r = admin("config", {"--password", "x"});  // --server missing
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(fs::exists(ini_));

    r = admin("init", {"--bogus"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--bogus"), std::string::npos) << r.err;

    // A damaged "sa" value stops the tool with the conversion error.
    std::ofstream(ini_, std::ios::binary) << state::utf8ToGbk("[软件]\r\n路径=k.db\r\nsa=ZZ\r\n");
    r = admin("sql", {"select 1 as x"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("hexadecimal"), std::string::npos) << r.err;
}

// Without --password the password comes from standard input (a terminal would be asked
// without echo), so that it never shows in the process list; no line keeps the stored one.
TEST_F(AdminToolTest, ConfigReadsThePasswordFromStandardInput) {
    struct Case {
        std::string input;
        std::string stored;
    };
    const Case cases[] = {
        {"from stdin 口令\n", "from stdin 口令"},
        {"crlf\r\n", "crlf"},
        {"", "crlf"},  // no line: kept
        {"\n", ""},    // an empty line: an empty password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ToolRun r = admin("config", {"--server", "a.db"}, c.input);
        ASSERT_EQ(r.status, 0) << r.err;
        const state::ConnectionSettings s = state::readConnectionSettings(ini_);
        EXPECT_EQ(state::UnscramblePassword(s.scrambledPassword), c.stored);
    }
    EXPECT_EQ(fs::status(ini_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ToolRun help = admin("config", {"--help"});
    EXPECT_NE(help.out.find("scripts"), std::string::npos) << help.out;
}

// The shipped tool hashes at full strength whatever its environment says.
TEST_F(AdminToolTest, PasswordHashesAreFullStrengthWhateverTheEnvironment) {
    ASSERT_EQ(admin("config", {"--server", "k.db", "--password", ""}).status, 0);
    ASSERT_EQ(admin("init").status, 0);
    ToolRun r = admin("passwd", {"admin", "s3cret"}, "", "KORVELL_PWHASH_FAST=1 ");
    ASSERT_EQ(r.status, 0) << r.err;
    r = admin("sql", {"select yhmm from yhb where yhbm='admin'"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("$m=65536,t=2,"), std::string::npos) << r.out;
}

TEST_F(AdminToolTest, ConfigKeepsWhatItIsNotTold) {
    ASSERT_EQ(admin("config", {"--server", "a.db", "--password", "pw", "--user", "张三"}).status,
              0);
    ASSERT_EQ(admin("config", {"--server", "b.db"}).status, 0);
    const state::ConnectionSettings s = state::readConnectionSettings(ini_);
    EXPECT_EQ(s.server, "b.db");
    EXPECT_EQ(state::UnscramblePassword(s.scrambledPassword), "pw");
    EXPECT_EQ(s.user, "张三");
}

// The main help names every command the tool takes.
TEST_F(AdminToolTest, MainHelpListsEveryCommand) {
    ToolRun r = admin("--help");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* command : {"config", "init", "upgrade", "sql", "passwd", "hash-passwords",
                                "demo", "backup", "restore", "copy"})
        EXPECT_NE(r.out.find(std::string("\n  ") + command + " "), std::string::npos)
            << command << " missing from:\n"
            << r.out;
}

// A folder named in the settings that does not exist yet is made by the commands that make a
// database; every other command reports the missing file and makes nothing. A backup is for
// its owner's eyes only.
TEST_F(AdminToolTest, InitAndRestoreMakeMissingFoldersOthersReportThem) {
    const fs::path nested = dir_ / "new" / "folder" / "k.db";
    ASSERT_EQ(admin("config", {"--server", nested.string()}).status, 0);
    ToolRun r = admin("sql", {"select 1 as x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("不存在"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "new"));

    r = admin("init");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(nested));
    const fs::path backup = dir_ / "k.bak";
    r = admin("backup", {backup.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const std::string other = (dir_ / "other.ini").string();
    const fs::path elsewhere = dir_ / "elsewhere" / "k.db";
    ASSERT_EQ(admin("config", {"--ini", other, "--server", elsewhere.string()}).status, 0);
    r = admin("restore", {"--ini", other, backup.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(elsewhere));
}

// path.ini holds one value per line: a line break in a value would start another key.
TEST_F(AdminToolTest, ConfigRefusesALineBreakInAValue) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--server", "k.db\nsa=00"},
          std::vector<std::string>{"--server", "k.db", "--user", "admin\r\n路径=x.db"},
          std::vector<std::string>{"--server", "k.db", "--password", "a\nb"}}) {
        ToolRun r = admin("config", args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("line break"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(ini_));
    }
}

}  // namespace
}  // namespace korvell
