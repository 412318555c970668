#pragma once

// Test databases. Every test that touches a database runs once per backend: on SQLite always,
// on PostgreSQL when KORVELL_TEST_PG holds a libpq conninfo of a test database (the CI script
// starts a server and sets it). Each test gets a freshly created schema.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"

namespace korvell::test {

// Registers the models of every subsystem's screens (the program's own table, windows left
// out). Harmless to call again.
void RegisterAllScreenModels();

// The backends this run covers.
std::vector<db::Backend> backends();
std::string backendName(const ::testing::TestParamInfo<db::Backend>& info);

// A new empty database on the backend: a temporary SQLite file, or a fresh schema of this
// process in the PostgreSQL test database (search_path points at it). With withSchema the program's
// schema and seed rows are created in it.
std::unique_ptr<db::Connection> openFresh(db::Backend backend, bool withSchema = true);

// The SQLite file path of the last openFresh(SQLite) (for tests of the admin tool).
std::string lastSqlitePath();

// The PostgreSQL schema this test process works in (search_path of openFresh connections).
std::string pgSchemaName();

// Closes the connection and removes what openFresh made (the file, or the schema).
void dropTestDatabase(std::unique_ptr<db::Connection>& conn, db::Backend backend);

// Fixture: conn() is a fresh database with the schema, on the parameter's backend.
class DbTest : public ::testing::TestWithParam<db::Backend> {
  protected:
    void SetUp() override;
    void TearDown() override;
    db::Connection& conn() { return *conn_; }
    db::Backend backend() const { return GetParam(); }

    std::unique_ptr<db::Connection> conn_;
};

}  // namespace korvell::test

// Runs every TEST_P of the suite on each backend.
#define KORVELL_ON_EACH_BACKEND(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(::korvell::test::backends()), \
                             ::korvell::test::backendName)
