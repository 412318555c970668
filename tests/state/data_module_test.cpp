#include "state/data_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "db/error.h"

namespace korvell::state {
namespace {

namespace fs = std::filesystem;

class DataModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Tests within one process reuse the same path,
        // so it is wiped here as well as in TearDown.
        dir_ = fs::temp_directory_path() / ("korvell-dm-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // An SQLite file holding one table t with one row (v).
    std::unique_ptr<db::Connection> database(const std::string& name, const std::string& v) {
        auto conn = db::Connection::openSqlite((dir_ / name).string());
        conn->exec("create table t (id int primary key, v varchar(20))");
        // v goes into the statement as it is, so a caller must not pass text with a single quote.
        conn->exec("insert into t (id, v) values (1, '" + v + "')");
        return conn;
    }

    fs::path dir_;
};

TEST_F(DataModuleTest, ClosedModuleRaisesTheNotConnectedError) {
    DataModule dm;
    EXPECT_FALSE(dm.isOpen());
    // The unary plus turns each lambda into a plain function pointer; four distinct closure types
    // could not share one braced list.
    for (auto use : {+[](DataModule& d) { d.conn(); }, +[](DataModule& d) { d.QRead(); },
                     +[](DataModule& d) { d.QRead1(); }, +[](DataModule& d) { d.QTree(); }}) {
        try {
            use(dm);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_STREQ(e.what(), kNotConnectedMessage);
        }
    }
}

TEST_F(DataModuleTest, QueriesFollowTheConnectionAcrossCloseAndOpen) {
    DataModule dm;
    dm.open(database("a.db", "first"));
    dm.QRead().setSql("select v from t");
    dm.QRead().open();
    EXPECT_EQ(dm.QRead().field("v").asString(), "first");

    // The login closes and opens again on every press.
    dm.close();
    EXPECT_FALSE(dm.isOpen());
    EXPECT_THROW(dm.QRead(), db::DbError);
    dm.close();  // twice is harmless

    dm.open(database("b.db", "second"));
    for (db::Query* q : {&dm.QRead(), &dm.QRead1(), &dm.QTree()}) {
        EXPECT_FALSE(q->active());  // fresh, nothing left from the old connection
        q->setSql("select v from t");
        q->open();
        EXPECT_EQ(q->field("v").asString(), "second");
    }
    // Opening over an open connection replaces it.
    dm.open(database("c.db", "third"));
    dm.QRead().setSql("select v from t");
    dm.QRead().open();
    EXPECT_EQ(dm.QRead().field("v").asString(), "third");
}

TEST(ServerSetting, FileOrServer) {
    struct Case {
        const char* value;
        bool sqlite;
    };
    // "data/wq" shows that a slash is enough without an extension, and "server.db.local" that
    // ".db" in the middle of a name does not make it a file.
    const Case cases[] = {
        {"korvell.db", true},       {"KORVELL.DB", true},        {"data/wq", true},
        {"C:\\data\\wq", true},     {"/var/lib/k.sqlite", true}, {"localhost", false},
        {"127.0.0.1:54329", false}, {"db.example.com", false},   {"server01", false},
        {"server.db.local", false},
    };
    for (const Case& c : cases) EXPECT_EQ(namesSqliteFile(c.value), c.sqlite) << c.value;

    EXPECT_EQ(sqliteFilePath("korvell.db", "/opt/korvell"), fs::path("/opt/korvell/korvell.db"));
    // A backslash counts as a folder separator on this platform too.
    EXPECT_EQ(sqliteFilePath("data\\k.db", "/opt/korvell"), fs::path("/opt/korvell/data/k.db"));
    // The ".." is folded away: /opt/korvell/../k.db must come back as /opt/k.db, since paths
    // compare part by part.
    EXPECT_EQ(sqliteFilePath("../k.db", "/opt/korvell"), fs::path("/opt/k.db"));
    EXPECT_EQ(sqliteFilePath("/srv/k.db", "/opt/korvell"), fs::path("/srv/k.db"));
}

// A relative file is taken from the program's folder; only a caller that makes databases
// gets it created, anyone else is told it is missing (and nothing is made).
TEST_F(DataModuleTest, RelativeFileIsCreatedBesideTheProgramOnlyWhenAsked) {
    try {
        openDatabase("korvell.db", "", dir_);
        ADD_FAILURE() << "opened a missing file";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlState(), db::DbError::kMissingFile);
        EXPECT_NE(std::string(e.what()).find((dir_ / "korvell.db").string()), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir_ / "korvell.db"));
    auto conn = openDatabase("korvell.db", "", dir_, true);
    conn->exec("create table t (id int primary key)");
    conn.reset();
    EXPECT_TRUE(fs::exists(dir_ / "korvell.db"));
    openDatabase("korvell.db", "", dir_);  // there now
}

TEST(OpenDatabase, UnreachableServerRaisesTheServersMessage) {
    // Nothing listens on port 1 of the loopback.
    try {
        openDatabase("127.0.0.1:1", "x", "/tmp");
        ADD_FAILURE() << "connected";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

}  // namespace
}  // namespace korvell::state
