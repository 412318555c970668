#pragma once

#include <string>
#include <vector>

#include "db/connection.h"

namespace korvell::schema {

inline constexpr const char* kDatabaseVersion = "0.95";

// True when the database holds any table (of the program or not).
bool hasTables(db::Connection& conn);

// Creates every table, view, trigger and index of the program and the seed rows, in one
// transaction, after the dialect layer's support objects.
void createSchema(db::Connection& conn);

// Drops everything createSchema made, and every scratch table (tmp_*), in one transaction.
void dropSchema(db::Connection& conn);

// The native statements createSchema runs, in order (support objects excluded).
std::vector<std::string> schemaStatements(db::Backend backend);

}  // namespace korvell::schema
