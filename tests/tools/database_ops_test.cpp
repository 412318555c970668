// Whole-database work of the admin tool: a backup taken while another workstation writes, its
// restore, and the move of an embedded database to a PostgreSQL server.

#include "tools/database_ops.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/quoting.h"
#include "schema/schema.h"
#include "support/race.h"
#include "support/test_db.h"
#include "tools/demo_data.h"

namespace korvell::test {
namespace {

namespace fs = std::filesystem;

class BackupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        conn_ = openFresh(db::Backend::SQLite);
        file_ = lastSqlitePath();
        demo::DemoOptions o;
        o.today = {2026, 5, 20};
        demo::FillDemo(*conn_, o);
        dir_ = fs::temp_directory_path() / ("korvell-backup-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        dropTestDatabase(conn_, db::Backend::SQLite);
        fs::remove_all(dir_);
    }

    static std::int64_t count(db::Connection& c, const std::string& sql) {
        return c.execNative(sql).at(0, 0).asInt();
    }
    static std::string integrity(const fs::path& file) {
        auto c = db::Connection::openSqlite(file.string());
        return c->execNative("PRAGMA integrity_check").at(0, 0).asString();
    }

    std::unique_ptr<db::Connection> conn_;
    std::string file_;
    fs::path dir_;
};

// Another workstation keeps storing orders (a header and its three cells per transaction)
// while the backup runs; the backup holds whole orders only, and a change still in the log
// file when the backup starts.
TEST_F(BackupTest, ConsistentWhileAnotherConnectionWrites) {
    const std::int64_t cellsBefore = count(*conn_, "SELECT COUNT(*) FROM xsdds");
    const std::int64_t ordersBefore = count(*conn_, "SELECT COUNT(*) FROM xsdd");
    // Still in the write-ahead log: this connection stays open, nothing checkpoints it.
    conn_->execNative("UPDATE xtsz SET xmz = 'in the log' WHERE xmm = '单位名称'");

    std::atomic<int> stored{0};
    std::atomic<bool> stop{false};
    Background writer([&] {
        auto c = db::Connection::openSqlite(file_);
        for (int i = 0; !stop.load(); ++i) {
            db::Transaction tx(*c);
            const std::string number = db::quoteLiteral("W" + std::to_string(i));
            c->execNative("INSERT INTO xsdd (djh, pm) VALUES (" + number + ", 'w')");
            for (const char* size : {"'S'", "'M'", "'L'"})
                c->execNative("INSERT INTO xsdds (djh, hbt, lbt, sl) VALUES (" + number + ", " +
                              size + ", 'x', 1)");
            tx.commit();
            stored.store(i + 1);
        }
    });
    while (stored.load() < 5 && !writer.finished()) std::this_thread::yield();
    const int beforeBackup = stored.load();
    const fs::path backup = dir_ / "korvell.bak";
    const ops::TableCounts counts = ops::BackupSqlite(file_, backup);
    // The writer goes on after the backup: it was never shut out for good.
    while (stored.load() < beforeBackup + 5 && !writer.finished()) std::this_thread::yield();
    stop.store(true);
    writer.join();

    EXPECT_EQ(integrity(backup), "ok");
    auto copy = db::Connection::openSqlite(backup.string());
    EXPECT_EQ(ops::CountRows(*copy), counts);
    const std::int64_t orders = counts.at("xsdd") - ordersBefore;
    EXPECT_GE(orders, beforeBackup);
    EXPECT_EQ(counts.at("xsdds") - cellsBefore, 3 * orders);  // no half order
    EXPECT_EQ(copy->execNative("SELECT xmz FROM xtsz WHERE xmm = '单位名称'").at(0, 0).asString(),
              "in the log");
}

TEST_F(BackupTest, RestoreRoundTripAndRefusals) {
    const fs::path backup = dir_ / "korvell.bak";
    const ops::TableCounts saved = ops::BackupSqlite(file_, backup);
    EXPECT_EQ(saved, ops::CountRows(*conn_));

    // Into a new, empty file: everything back, rows per table as saved.
    const fs::path fresh = dir_ / "new.db";
    EXPECT_EQ(ops::RestoreSqlite(backup, fresh, false), saved);
    EXPECT_EQ(integrity(fresh), "ok");

    // A database with tables is refused and keeps its rows; --force replaces them.
    {
        auto other = db::Connection::openSqlite((dir_ / "other.db").string());
        schema::createSchema(*other);
    }
    EXPECT_THROW(ops::RestoreSqlite(backup, dir_ / "other.db", false), ops::OpsError);
    {
        auto other = db::Connection::openSqlite((dir_ / "other.db").string());
        EXPECT_EQ(count(*other, "SELECT COUNT(*) FROM xsdd"), 0);
    }
    EXPECT_EQ(ops::RestoreSqlite(backup, dir_ / "other.db", true), saved);

    // Something that is no backup changes nothing.
    std::ofstream(dir_ / "notes.txt") << "not a database";
    EXPECT_THROW(ops::RestoreSqlite(dir_ / "notes.txt", fresh, true), ops::OpsError);
    auto restored = db::Connection::openSqlite(fresh.string());
    EXPECT_EQ(ops::CountRows(*restored), saved);
}

// pg_dump gets its arguments without a shell and the password only in its environment, where
// the process list does not show it; without pg_dump the message names the package.
TEST(ServerBackupTest, PasswordStaysOffTheCommandLine) {
    const char* server = std::getenv("KORVELL_TEST_PG_SERVER");
    if (!server || !*server) GTEST_SKIP() << "no PostgreSQL test server";
    const fs::path dir =
        fs::temp_directory_path() / ("korvell-pgdump-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    // A stand-in pg_dump that records what it was given and writes a dump header, with shell
    // built-ins only (PATH holds nothing else while it runs).
    {
        std::ofstream script(dir / "bin" / "pg_dump");
        script << "#!/bin/sh\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"${0%/*}/args\"\n"
                  "printf '%s' \"$PGPASSWORD\" > \"${0%/*}/password\"\n"
                  "for a in \"$@\"; do case \"$a\" in --file=*) printf PGDMP > \"${a#--file=}\";; "
                  "esac; done\n";
    }
    fs::permissions(dir / "bin" / "pg_dump", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The test server asks for passwords: a role of this test's own has the awkward one.
    const std::string password = "s3cret pw'\"$(x)";
    const std::string role = "kt_" + std::to_string(::getpid()) + "_dump";
    auto setup = db::Connection::openPostgres(std::getenv("KORVELL_TEST_PG"));
    setup->execNative("DROP ROLE IF EXISTS " + role);
    setup->execNative("CREATE ROLE " + role + " LOGIN PASSWORD " + db::quoteLiteral(password));
    const ops::ServerLogin login{server, password, "korvell_test", role};

    ::setenv("PATH", (dir / "bin").c_str(), 1);
    ops::BackupPostgres(login, dir / "server.bak");
    ::setenv("PATH", dir.c_str(), 1);  // no pg_dump there
    try {
        ops::BackupPostgres(login, dir / "other.bak");
        ADD_FAILURE() << "a backup without pg_dump";
    } catch (const ops::OpsError& e) {
        EXPECT_NE(std::string(e.what()).find("postgresql-client"), std::string::npos) << e.what();
    }
    ::setenv("PATH", oldPath.c_str(), 1);

    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string args = slurp(dir / "bin" / "args");
    EXPECT_EQ(args.find("s3cret"), std::string::npos) << args;
    EXPECT_NE(args.find("--format=custom\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--snapshot="), std::string::npos) << args;
    EXPECT_NE(args.find("dbname='korvell_test'"), std::string::npos) << args;
    EXPECT_EQ(slurp(dir / "bin" / "password"), password);
    EXPECT_EQ(ops::BackupKind(dir / "server.bak"), "pg_dump");
    // For the owner's eyes only, as a backup of an embedded database.
    EXPECT_EQ(fs::status(dir / "server.bak").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(dir / "other.bak"));
    fs::remove_all(dir);
    setup->execNative("DROP ROLE IF EXISTS " + role);
}

// The embedded database moved into a fresh PostgreSQL schema made by the program's init.
TEST(CopyToServerTest, EveryRowOnceAndASecondCopyRefused) {
    const std::vector<db::Backend> all = backends();
    if (std::find(all.begin(), all.end(), db::Backend::PostgreSQL) == all.end())
        GTEST_SKIP() << "no PostgreSQL test server";
    auto source = openFresh(db::Backend::SQLite);
    demo::DemoOptions o;
    o.today = {2026, 5, 20};
    demo::FillDemo(*source, o);
    // A workstation's scratch table stays behind.
    source->execNative("CREATE TABLE tmp_PC1_ewb (id INTEGER, sl REAL)");
    auto target = openFresh(db::Backend::PostgreSQL);

    std::vector<std::string> skipped;
    const ops::TableCounts counts = ops::CopyDatabase(*source, *target, &skipped);
    EXPECT_EQ(counts, ops::CountRows(*source));
    EXPECT_EQ(ops::CountRows(*target), counts);
    EXPECT_TRUE(skipped.empty());

    // A sample of rows of every kind of column, key by key.
    for (const char* sql :
         {"SELECT id, djh, rq, kh, pm, jp, hbt, lbt, fc FROM xsdd ORDER BY id",
          "SELECT id, djlx, djh, shr, shsj FROM spxx ORDER BY id",
          "SELECT bid, id, ddh, ys, cm, sl, mssl FROM boms ORDER BY bid LIMIT 40",
          "SELECT id, jhlx, bomsid, ys, cm, dh, ddsl, sl FROM jhbs ORDER BY id LIMIT 60",
          "SELECT id, jhbsid, sl, rkrq FROM mflrk ORDER BY id LIMIT 40",
          "SELECT yhbm, yhxm, yhmm FROM yhb ORDER BY yhbm", "SELECT xmm, xmz FROM xtsz ORDER BY id",
          "SELECT yhid, qxid, sfqx FROM yhqx ORDER BY yhid, qxid"}) {
        const db::ResultSet a = source->execNative(sql);
        const db::ResultSet b = target->execNative(sql);
        ASSERT_EQ(a.rowCount(), b.rowCount()) << sql;
        ASSERT_GT(a.rowCount(), 0u) << sql;
        for (std::size_t i = 0; i < a.cells.size(); ++i)
            EXPECT_EQ(a.cells[i].asString(), b.cells[i].asString()) << sql << " cell " << i;
    }
    // The server's views read the copied rows; new rows get keys of their own.
    EXPECT_EQ(target->exec("select count(*) from V_xsddsel").at(0, 0).asInt(), counts.at("xsdd"));
    const std::int64_t greatest = target->execNative("SELECT MAX(id) FROM xsdds").at(0, 0).asInt();
    target->exec("insert into xsdds (djh, hbt, lbt, sl) values ('N', 'S', 'x', 1)");
    EXPECT_EQ(target->execNative("SELECT MAX(id) FROM xsdds").at(0, 0).asInt(), greatest + 1);

    // A second copy finds data there and changes nothing.
    EXPECT_THROW(ops::CopyDatabase(*source, *target), ops::OpsError);
    EXPECT_EQ(target->execNative("SELECT COUNT(*) FROM xsdd").at(0, 0).asInt(), counts.at("xsdd"));

    dropTestDatabase(target, db::Backend::PostgreSQL);
    dropTestDatabase(source, db::Backend::SQLite);
}

}  // namespace
}  // namespace korvell::test
