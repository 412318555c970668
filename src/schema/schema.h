#pragma once

#include <stdexcept>
#include <string>
#include <utility>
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

// What UpgradeSchema did to a database.
struct UpgradeReport {
    int views = 0;                               // views dropped and created again
    int viewTriggers = 0;                        // their triggers and trigger functions
    std::vector<std::string> columnsAdded;       // "table.column", the side panels' marks
    int markTriggers = 0;                        // the marks' triggers and trigger functions
    std::vector<std::string> tablesAdded;        // tables this build has that were missing
    std::vector<std::string> tableColumnsAdded;  // "table.column", other columns missing
    std::vector<std::string> indexesAdded;       // names, in schema order
    std::vector<std::pair<std::string, std::string>> rightsAdded;  // qxid, qxm
};

// A database UpgradeSchema will not touch (nothing was changed).
class UpgradeError : public std::runtime_error {
  public:
    explicit UpgradeError(const std::string& message) : std::runtime_error(message) {}
};

// Brings a database made by an earlier build of the same version (kDatabaseVersion) up to this
// build, in one transaction: every view and view trigger is created again from this build's
// text, a mark column (kept by triggers for the side panels) that is missing is added and
// filled, a table of this build that is missing is created and a column missing from a table is
// added (nullable, the rows keep their values), the marks' triggers are created again, every index
// of this build that is missing is created (and one an index of this build replaces is dropped),
// and every right of the catalogue (qxml) missing by its id is added and granted to the operator
// admin, as a new database has it. Tables, data rows and the other operators' rights are left as
// they are; a second run adds nothing. The planner's statistics are gathered again when an index
// was added. UpgradeError for a database without tables or with another version.
UpgradeReport UpgradeSchema(db::Connection& conn);

// The ids of the rights catalogue (qxml), in catalogue order.
std::vector<std::string> catalogueRightIds();
// Every stored quantity: (table, column) of each number column.
std::vector<std::pair<std::string, std::string>> numberColumns();
// The trigger functions that keep the side panels' marks (PostgreSQL); they write other tables.
std::vector<std::string> markTriggerFunctions();

}  // namespace korvell::schema
