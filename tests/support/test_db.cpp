#include "support/test_db.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "schema/schema.h"

namespace korvell::test {

namespace {
std::string g_lastSqlite;

const char* pgConnInfo() {
    const char* v = std::getenv("KORVELL_TEST_PG");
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

std::string lastSqlitePath() { return g_lastSqlite; }

std::unique_ptr<db::Connection> openFresh(db::Backend backend, bool withSchema) {
    std::unique_ptr<db::Connection> conn;
    if (backend == db::Backend::SQLite) {
        static int counter = 0;
        auto dir = std::filesystem::temp_directory_path() / "korvell-tests";
        std::filesystem::create_directories(dir);
        auto path = dir / ("t" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + ".db");
        std::filesystem::remove(path);
        g_lastSqlite = path.string();
        conn = db::Connection::openSqlite(path.string());
    } else {
        conn = db::Connection::openPostgres(pgConnInfo());
        schema::dropSchema(*conn);
    }
    if (withSchema) schema::createSchema(*conn);
    return conn;
}

void DbTest::SetUp() { conn_ = openFresh(GetParam()); }

}  // namespace korvell::test
