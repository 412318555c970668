/*
 * Gives each database test its own database and clears it away afterwards. SetUp calls openFresh
 * and TearDown calls dropTestDatabase, which finds what to remove through g_lastSqlite on SQLite
 * and through the process id in the schema name on PostgreSQL. Only the latest SQLite path is
 * remembered, so drop one database before opening the next.
 */
#include "support/test_db.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/subsystems.h"
#include "framework/screen.h"
#include "schema/schema.h"

namespace korvell::test {

namespace {
std::string g_lastSqlite;

const char* pgConnInfo() {
    const char* v = std::getenv("KORVELL_TEST_PG");
    // An empty variable counts as unset, so backends() then lists SQLite alone.
    return (v && *v) ? v : nullptr;
}
}  // namespace

std::vector<db::Backend> backends() {
    std::vector<db::Backend> list{db::Backend::SQLite};
    if (pgConnInfo()) list.push_back(db::Backend::PostgreSQL);
    return list;
}

std::string backendName(const ::testing::TestParamInfo<db::Backend>& info) {
    return info.param == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

std::string lastSqlitePath() {
    return g_lastSqlite;
}

std::string pgSchemaName() {
    return "kt_" + std::to_string(::getpid());
}

void dropTestDatabase(std::unique_ptr<db::Connection>& conn, db::Backend backend) {
    if (!conn) return;
    if (backend == db::Backend::PostgreSQL) {
        // Open transactions are rolled back first: inside a failed one PostgreSQL would refuse the
        // DROP.
        try {
            while (conn->transactionDepth() > 0) conn->rollback();
            conn->execNative("SET search_path TO public");
            conn->execNative("DROP SCHEMA IF EXISTS " + pgSchemaName() + " CASCADE");
        } catch (const db::DbError&) {
        }
        conn.reset();
    } else {
        conn.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            // The -wal and -shm files may not exist; the error_code overload keeps remove from
            // throwing.
            std::filesystem::remove(g_lastSqlite + suffix, ec);
        }
    }
}

std::unique_ptr<db::Connection> openFresh(db::Backend backend, bool withSchema) {
    std::unique_ptr<db::Connection> conn;
    if (backend == db::Backend::SQLite) {
        static int counter = 0;
        auto dir = std::filesystem::temp_directory_path() / "korvell-tests";
        std::filesystem::create_directories(dir);
        // In process 41 the first two files are t41_1.db and t41_2.db.
        auto path =
            dir / ("t" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + ".db");
        // Process ids get reused, so a file left by an earlier run could have this name and still
        // hold its tables.
        std::filesystem::remove(path);
        g_lastSqlite = path.string();
        conn = db::Connection::openSqlite(path.string());
    } else {
        // A schema of this process's own, so that test processes may run side by side.
        conn = db::Connection::openPostgres(pgConnInfo());
        std::string name = pgSchemaName();
        conn->execNative("DROP SCHEMA IF EXISTS " + name + " CASCADE");
        conn->execNative("CREATE SCHEMA " + name);
        conn->execNative("SET search_path TO " + name);
    }
    if (withSchema) schema::createSchema(*conn);
    return conn;
}

void DbTest::SetUp() {
    conn_ = openFresh(GetParam());
}

void DbTest::TearDown() {
    dropTestDatabase(conn_, GetParam());
}

void RegisterAllScreenModels() {
    framework::ModelTable table;
    RegisterSubsystems(table);
}

}  // namespace korvell::test
