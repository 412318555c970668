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

#include "db/connection.h"
#include "schema/schema.h"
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
    void roundTrip(const std::string& server) {
        ToolRun r = admin("config", {"--server", server, "--user", "admin"});
        ASSERT_EQ(r.status, 0) << r.err;
        const state::ConnectionSettings s = state::readConnectionSettings(ini_);
        EXPECT_EQ(s.server, server);
        EXPECT_EQ(s.scrambledPassword, "");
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
    roundTrip("korvell.db");
    // A relative file is taken from the folder of path.ini.
    EXPECT_TRUE(fs::exists(dir_ / "korvell.db"));
}

// An office's set-up script on a server, exactly as the README gives it, on a database of this
// test's own (the roles it makes begin with its name): roles, tables, an order clerk, his
// statements with his rights only, and a path.ini that holds nothing to decode.
TEST_F(AdminToolTest, ServerSetUpScript) {
    const char* env = std::getenv("KORVELL_TEST_PG");
    if (!env || !*env) GTEST_SKIP() << "KORVELL_TEST_PG not set";
    std::map<std::string, std::string> kv;
    std::istringstream words(env);
    for (std::string w; words >> w;) {
        if (auto eq = w.find('='); eq != std::string::npos) kv[w.substr(0, eq)] = w.substr(eq + 1);
    }
    const std::string server = (kv.count("host") ? kv["host"] : "127.0.0.1") + ":" +
                               (kv.count("port") ? kv["port"] : "5432");
    const std::string database = "kt_" + std::to_string(::getpid()) + "_office";
    // The test role (which may create databases and roles) stands in for the superuser.
    auto testRole = db::Connection::openPostgres(env);
    const auto setup = [&](const std::string& sql) { testRole->execNative(sql); };
    const auto cleanUp = [&] {
        setup("DROP DATABASE IF EXISTS " + database);
        setup(
            "DO $$DECLARE r record; BEGIN FOR r IN SELECT rolname FROM pg_roles WHERE rolname "
            "LIKE '" +
            database +
            "%' ORDER BY rolname LIKE '%#%', rolname LIKE '%#owner' LOOP "
            "EXECUTE format('DROP ROLE %I', r.rolname); END LOOP; END$$");
    };
    cleanUp();
    setup("CREATE DATABASE " + database + " TEMPLATE template0 ENCODING 'UTF8'");
    const std::vector<std::string> db = {"--database", database};
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.begin(), db.begin(), db.end());
        return args;
    };

    ToolRun r = admin("config", {"--server", server, "--user", "clerk"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The test role may create roles and owns the database: --owner-user.
    r = admin("setup-roles", with({"--owner-user", kv["user"]}), kv["password"] + "\nadmin pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = admin("init", with({}), "admin pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = admin("operator add", with({"clerk", "录入员", "--right", "2001"}), "admin pw\nclerk pw\n");
    ASSERT_EQ(r.status, 0) << r.err;

    r = admin("sql", with({"--user", "clerk", "insert into xsdd (djh, zdr) values ('D1', 'x')"}),
              "clerk pw\n");
    EXPECT_EQ(r.status, 0) << r.err;
    r = admin("sql", with({"--user", "clerk", "select djh, zdr from xsdd"}), "clerk pw\n");
    EXPECT_EQ(r.out, "djh\tzdr\nD1\t录入员\n");  // 制单人 is his, whatever he wrote
    for (const char* refused :
         {"insert into khda (khbm) values ('K')", "update yhqx set sfqx=1 where yhid='clerk'",
          "update yhb set yhmm='' where yhbm='admin'"}) {
        r = admin("sql", with({"--user", "clerk", refused}), "clerk pw\n");
        EXPECT_EQ(r.status, 1) << refused;
        EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
    }
    // Without his password, or without saying who, nothing runs.
    r = admin("sql", with({"--user", "clerk", "select 1"}), "wrong\n");
    EXPECT_EQ(r.status, 1);
    r = admin("sql", with({"select 1"}), "");
    EXPECT_EQ(r.status, 2);
    r = admin("operator rights", with({"clerk", "2001", "5002"}), "admin pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = admin("sql", with({"--user", "clerk", "insert into mflrk (ddh, sl) values ('D1', 1)"}),
              "clerk pw\n");
    EXPECT_EQ(r.status, 0) << r.err;
    r = admin("passwd", with({"clerk"}), "admin pw\nnew pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = admin("sql", with({"--user", "clerk", "select 1 as x"}), "new pw\n");
    EXPECT_EQ(r.out, "x\n1\n");

    // What a workstation keeps: the server and the operator, nothing to decode.
    const std::string text = state::gbkToUtf8(slurp(ini_));
    EXPECT_EQ(text.find("sa="), std::string::npos) << text;
    EXPECT_EQ(state::readConnectionSettings(ini_).scrambledPassword, "");
    cleanUp();
}

// A database an earlier version shared through one role becomes one the server guards: the
// rows are checked first (a row that breaks a rule is listed and nothing changes), then every
// operator gets a role and a one-time password, printed once, and his ticked rights.
TEST_F(AdminToolTest, UpgradeTurnsASharedDatabaseIntoAGuardedOne) {
    const char* env = std::getenv("KORVELL_TEST_PG");
    if (!env || !*env) GTEST_SKIP() << "KORVELL_TEST_PG not set";
    std::map<std::string, std::string> kv;
    std::istringstream words(env);
    for (std::string w; words >> w;) {
        if (auto eq = w.find('='); eq != std::string::npos) kv[w.substr(0, eq)] = w.substr(eq + 1);
    }
    const std::string database = "kt_" + std::to_string(::getpid()) + "_shared";
    auto testRole = db::Connection::openPostgres(env);
    const auto cleanUp = [&] {
        testRole->execNative("DROP DATABASE IF EXISTS " + database);
        testRole->execNative(
            "DO $$DECLARE r record; BEGIN FOR r IN SELECT rolname FROM pg_roles WHERE rolname "
            "LIKE '" +
            database +
            "%' ORDER BY rolname LIKE '%#%', rolname LIKE '%#owner' LOOP "
            "EXECUTE format('DROP ROLE %I', r.rolname); END LOOP; END$$");
    };
    cleanUp();
    testRole->execNative("CREATE DATABASE " + database + " TEMPLATE template0 ENCODING 'UTF8'");
    {
        // As an earlier version made it: every object the shared role's, an order clerk with
        // 订单录入 ticked, and a cell of no order.
        auto old = db::Connection::openPostgres("host=" + kv["host"] + " port=" + kv["port"] +
                                                " dbname=" + database + " user=" + kv["user"] +
                                                " password=" + kv["password"]);
        schema::createSchema(*old);
        for (const char* sql : {
                 "INSERT INTO yhb (yhbm, yhxm, yhmm) VALUES ('clerk', '录入员', 'plain')",
                 "INSERT INTO yhqx (yhid, qxid, sfqx) VALUES ('clerk', '2001', 1), ('clerk', "
                 "'1001', 0)",
                 "INSERT INTO xsdd (djh) VALUES ('D1')",
                 "INSERT INTO xsdds (djh, sl) VALUES ('D1', 24), ('gone', 3)",
             })
            old->execNative(sql);
    }
    ASSERT_EQ(admin("config", {"--server", kv["host"] + ":" + kv["port"]}).status, 0);
    const std::vector<std::string> args = {"--database", database, "--superuser", kv["user"]};
    ToolRun r = admin("upgrade", args, kv["password"] + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("xsdds id 2: djh 'gone'"), std::string::npos) << r.err;
    EXPECT_EQ(
        testRole->execNative("SELECT COUNT(*) FROM pg_roles WHERE rolname LIKE '" + database + "%'")
            .at(0, 0)
            .asInt(),
        0);

    {
        auto old = db::Connection::openPostgres("host=" + kv["host"] + " port=" + kv["port"] +
                                                " dbname=" + database + " user=" + kv["user"] +
                                                " password=" + kv["password"]);
        old->execNative("DELETE FROM xsdds WHERE djh = 'gone'");
    }
    r = admin("upgrade", args, kv["password"] + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> once;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  ", 0) == 0 && line.find('\t') != std::string::npos)
            once[line.substr(2, line.find('\t') - 2)] = line.substr(line.find('\t') + 1);
    ASSERT_EQ(once.size(), 2u) << r.out;  // admin and the clerk
    const std::vector<std::string> as = {"--database", database, "--user", "clerk"};
    auto clerk = [&](const std::string& sql) {
        std::vector<std::string> a = as;
        a.push_back(sql);
        return admin("sql", a, once["clerk"] + "\n");
    };
    EXPECT_EQ(clerk("select count(*) as n from xsdds").out, "n\n1\n");
    EXPECT_EQ(clerk("insert into xsdds (djh, sl) values ('D1', 1)").status, 0);
    EXPECT_EQ(clerk("insert into khda (khbm) values ('K')").status, 1);  // 1001 not ticked
    // The order goes with its cells now.
    EXPECT_EQ(clerk("delete from xsdd where djh='D1'").status, 0);
    EXPECT_EQ(clerk("select count(*) as n from xsdds").out, "n\n0\n");
    cleanUp();
}

TEST_F(AdminToolTest, EveryCommandHasHelp) {
    for (const char* command : {"config", "setup-roles", "init", "upgrade", "sql", "passwd",
                                "hash-passwords", "demo", "backup", "restore", "copy"}) {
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

    r = admin("config", {"--password", "x"});  // path.ini keeps no password
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(fs::exists(ini_));

    r = admin("init", {"--bogus"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("--bogus"), std::string::npos) << r.err;

    // An earlier version's "sa", damaged or not, is no longer read.
    std::ofstream(ini_, std::ios::binary) << state::utf8ToGbk("[软件]\r\n路径=k.db\r\nsa=ZZ\r\n");
    r = admin("init", {});
    EXPECT_EQ(r.status, 0) << r.err;
    r = admin("sql", {"select 1 as x"});
    EXPECT_EQ(r.status, 0) << r.err;
}

// path.ini keeps no password: none is asked for or read, and an earlier version's "sa" goes.
TEST_F(AdminToolTest, ConfigWritesNoPassword) {
    std::ofstream(ini_, std::ios::binary)
        << state::utf8ToGbk("[软件]\r\n路径=k.db\r\nsa=4B6F\r\n用户=张三\r\n");
    ToolRun r = admin("config", {"--server", "a.db"}, "typed anyway\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = state::gbkToUtf8(slurp(ini_));
    EXPECT_EQ(text.find("sa="), std::string::npos) << text;
    EXPECT_EQ(text.find("typed"), std::string::npos) << text;
    EXPECT_EQ(state::readConnectionSettings(ini_).user, "张三");
    EXPECT_EQ(fs::status(ini_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ToolRun help = admin("config", {"--help"});
    EXPECT_NE(help.out.find("no password"), std::string::npos) << help.out;
}

// The shipped tool hashes at full strength whatever its environment says.
TEST_F(AdminToolTest, PasswordHashesAreFullStrengthWhateverTheEnvironment) {
    ASSERT_EQ(admin("config", {"--server", "k.db"}).status, 0);
    ASSERT_EQ(admin("init").status, 0);
    ToolRun r = admin("passwd", {"admin", "s3cret"}, "", "KORVELL_PWHASH_FAST=1 ");
    ASSERT_EQ(r.status, 0) << r.err;
    r = admin("sql", {"select yhmm from yhb where yhbm='admin'"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("$m=65536,t=2,"), std::string::npos) << r.out;
}

TEST_F(AdminToolTest, ConfigKeepsWhatItIsNotTold) {
    ASSERT_EQ(admin("config", {"--server", "a.db", "--user", "张三"}).status, 0);
    ASSERT_EQ(admin("config", {"--server", "b.db"}).status, 0);
    const state::ConnectionSettings s = state::readConnectionSettings(ini_);
    EXPECT_EQ(s.server, "b.db");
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
