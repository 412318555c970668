#pragma once

#include <functional>
#include <memory>

#include "db/connection.h"

namespace korvell::db {

// What it takes to open another connection to the database conn is open on, with the session
// settings conn made (the schema search path, say), taken now: for reading on another thread
// while conn stays with its own. Each connection is used by one thread at a time. Empty when
// the database cannot be opened twice (a connection of another kind).
using ConnectionOpener = std::function<std::unique_ptr<Connection>()>;
ConnectionOpener AnotherConnection(const Connection& conn);

// Each backend's part of it: empty when conn is not of that backend.
ConnectionOpener AnotherSqliteConnection(const Connection& conn);
ConnectionOpener AnotherPostgresConnection(const Connection& conn);

}  // namespace korvell::db
