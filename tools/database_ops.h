#pragma once

// What an office does with a whole database: a consistent backup while the workstations keep
// working, a restore into an empty database, and the move of the embedded database to a
// PostgreSQL server. Each reports the rows per table it saw.

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"

namespace korvell::ops {

using TableCounts = std::map<std::string, std::int64_t>;

// A refusal or failure to tell the person as it stands (nothing was changed unless it says so).
class OpsError : public std::runtime_error {
  public:
    explicit OpsError(const std::string& message) : std::runtime_error(message) {}
};

// The program's tables in a database: base tables with plain lower-case names, the
// workstations' scratch tables (tmp_*) left out, in name order.
std::vector<std::string> ProgramTables(db::Connection& conn);

// Rows per table of ProgramTables.
TableCounts CountRows(db::Connection& conn);

// ---- SQLite ----

// Copies the database file at source into target (replaced when it exists) with SQLite's
// online backup, in one step that sees one moment of the database while other connections
// go on writing. The copy is checked (integrity_check) and its rows counted.
TableCounts BackupSqlite(const std::filesystem::path& source, const std::filesystem::path& target);

// Puts a backup made by BackupSqlite in place of the database at database. A database that
// holds tables is refused unless force. The backup is checked first; a file that is no
// SQLite database, or is damaged, is refused and nothing changes.
TableCounts RestoreSqlite(const std::filesystem::path& backup,
                          const std::filesystem::path& database, bool force);

// ---- PostgreSQL ----

// Where a client program is found on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// The program's server database (wqdata, role wq) on a server written "host" or "host:port".
struct ServerLogin {
    std::string server;
    std::string password;
    std::string database = "wqdata";
    std::string user = "wq";
    // The role the session acts as once logged in (the owner, for a restore), empty for none.
    std::string setRole = {};
};

// pg_dump in its custom format of the server database into target, in the snapshot the counts
// are read in. OpsError naming the package postgresql-client when pg_dump is missing. The
// password reaches pg_dump in its environment, never on its command line.
TableCounts BackupPostgres(const ServerLogin& login, const std::filesystem::path& target);

// pg_restore of such a file into the server database, in one transaction. A database that
// holds tables is refused unless force, which drops the program's tables first.
TableCounts RestorePostgres(const ServerLogin& login, const std::filesystem::path& backup,
                            bool force);

// The kind of a backup file by its first bytes: "sqlite", "pg_dump" or "" for neither.
std::string BackupKind(const std::filesystem::path& file);

// ---- Moving to a server ----

// Copies every program table of source into target, which must hold the program's schema and
// no data but the rows a new schema brings; in one transaction on target: the seed rows are
// replaced by the source's, every row goes in with its keys, the identity counters are set
// past them, and the rows per table are compared before the commit (a difference rolls it all
// back). Tables only one side has are named in skipped. OpsError for a target with data.
TableCounts CopyDatabase(db::Connection& source, db::Connection& target,
                         std::vector<std::string>* skipped = nullptr);

}  // namespace korvell::ops
