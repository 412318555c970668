#include "tools/database_ops.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <system_error>

#include "db/quoting.h"
#include "schema/schema.h"
#include "tools/batch_insert.h"
#include "tools/demo_data.h"

extern char** environ;

namespace korvell::ops {

namespace fs = std::filesystem;

namespace {

// Names the program gives its own tables; anything else (a workstation's scratch table, a
// table someone added by hand) is no part of a backup count or a move.
bool isProgramTable(const std::string& name) {
    // SQLite's own tables (sqlite_sequence) follow the rows and are no data to move.
    if (name.empty() || name.rfind("tmp_", 0) == 0 || name.rfind("sqlite_", 0) == 0) return false;
    if (!(name[0] >= 'a' && name[0] <= 'z')) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// The rows a new schema brings; a database holding only these holds no data of its own.
const std::set<std::string>& seedTables() {
    static const std::set<std::string> names = {"yhb", "xtsz", "qxml", "yhqx"};
    return names;
}

// ---- Raw SQLite, for the online backup and to look at a backup without changing it ----

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle openRaw(const fs::path& file, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    SqliteHandle h(db);
    if (rc != SQLITE_OK)
        throw OpsError("cannot open " + file.string() + ": " +
                       (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // Writers on other workstations hold their lock for a moment only.
    sqlite3_busy_timeout(db, 30000);
    return h;
}

// The first column of every row of a statement, as text.
std::vector<std::string> rawColumn(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        throw OpsError(sqlite3_errmsg(db));
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) throw OpsError(sqlite3_errmsg(db));
    return out;
}

// Copies every page of from into to in one step, so that the copy is of one moment.
void copyPages(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) throw OpsError(sqlite3_errmsg(to));
    int rc;
    // Busy or locked: another connection is in the middle of a write; try again shortly.
    for (int attempt = 0; (rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED;
         ++attempt) {
        if (attempt >= 300) break;
        sqlite3_sleep(100);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw OpsError(std::string("the copy failed: ") + sqlite3_errstr(rc));
}

// integrity_check of a file, and its rows per program table, without writing to it.
TableCounts checkSqliteFile(const fs::path& file) {
    SqliteHandle db = openRaw(file, SQLITE_OPEN_READONLY);
    const std::vector<std::string> check = rawColumn(db.get(), "PRAGMA integrity_check");
    if (check.size() != 1 || check[0] != "ok")
        throw OpsError(file.string() + " is damaged: " + (check.empty() ? "" : check[0]));
    TableCounts counts;
    for (const std::string& t :
         rawColumn(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        if (!isProgramTable(t)) continue;
        counts[t] = std::stoll(rawColumn(db.get(), "SELECT COUNT(*) FROM " + t).at(0));
    }
    return counts;
}

void removeSqliteFiles(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(fs::path(file.string() + suffix), ec);
}

// ---- Client programs ----

// Runs a program with its arguments (no shell in between) and the password in its
// environment as PGPASSWORD; its messages go to this program's standard error.
int runClient(const std::string& program, const std::vector<std::string>& args,
              const std::string& password) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "PGPASSWORD=", 11) != 0) env.emplace_back(*e);
    env.push_back("PGPASSWORD=" + password);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_s = {program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) throw OpsError("cannot start " + program + ": " + std::strerror(rc));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw OpsError("lost " + program + ": " + std::strerror(errno));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status)
                             : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string requireClient(const std::string& name) {
    const std::string path = FindProgram(name);
    if (path.empty())
        throw OpsError(name +
                       " was not found: install the package postgresql-client "
                       "(apt-get install postgresql-client)");
    return path;
}

// The connection string of the server database, the password left out (it goes in the
// environment).
std::string conninfoWithoutPassword(const ServerLogin& login) {
    return db::postgresConnInfo(login.server, "", login.database, login.user);
}

std::unique_ptr<db::Connection> openServer(const ServerLogin& login) {
    auto conn = db::Connection::openPostgres(
        db::postgresConnInfo(login.server, login.password, login.database, login.user));
    if (!login.setRole.empty()) conn->execNative("SET ROLE " + db::quoteNativeIdent(login.setRole));
    return conn;
}

}  // namespace

std::vector<std::string> ProgramTables(db::Connection& conn) {
    db::ResultSet r =
        conn.backend() == db::Backend::SQLite
            ? conn.execNative("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
            : conn.execNative(
                  "SELECT table_name FROM information_schema.tables WHERE table_type = 'BASE "
                  "TABLE' AND table_schema = current_schema() ORDER BY table_name");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < r.rowCount(); ++i) {
        std::string name = r.at(i, 0).asString();
        if (isProgramTable(name)) out.push_back(std::move(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TableCounts CountRows(db::Connection& conn) {
    TableCounts counts;
    for (const std::string& t : ProgramTables(conn))
        counts[t] = conn.execNative("SELECT COUNT(*) FROM " + t).at(0, 0).asInt();
    return counts;
}

std::string BackupKind(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    const std::string got(head, static_cast<std::size_t>(in.gcount()));
    if (got == std::string("SQLite format 3\0", 16)) return "sqlite";
    if (got.rfind("PGDMP", 0) == 0) return "pg_dump";
    return "";
}

// A backup holds every password hash and order: readable by its owner only.
void ownerOnly(const fs::path& file) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
}

TableCounts BackupSqlite(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(source, ec)) throw OpsError(source.string() + " does not exist");
    if (fs::equivalent(source, target, ec))
        throw OpsError("the backup must go to another file than the database");
    // Written beside the target under another name and renamed when complete and checked, so
    // that a failed backup never leaves half a file under the name of a good one.
    const fs::path part = target.string() + ".part";
    removeSqliteFiles(part);
    {
        SqliteHandle from = openRaw(source, SQLITE_OPEN_READONLY);
        SqliteHandle to = openRaw(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ownerOnly(part);
        copyPages(from.get(), to.get());
        // One file, whatever journal the database keeps.
        rawColumn(to.get(), "PRAGMA journal_mode=DELETE");
    }
    TableCounts counts;
    try {
        counts = checkSqliteFile(part);
    } catch (...) {
        removeSqliteFiles(part);
        throw;
    }
    removeSqliteFiles(target);
    fs::rename(part, target);
    return counts;
}

TableCounts RestoreSqlite(const fs::path& backup, const fs::path& database, bool force) {
    const std::string kind = BackupKind(backup);
    if (kind == "pg_dump")
        throw OpsError(backup.string() +
                       " is a backup of a server database; the configured database is an "
                       "embedded one");
    if (kind != "sqlite") throw OpsError(backup.string() + " is no backup of a database");
    const TableCounts expected = checkSqliteFile(backup);
    if (!expected.count("xtsz"))
        throw OpsError(backup.string() + " is no backup of this program's database");
    fs::create_directories(database.parent_path());
    {
        auto conn = db::Connection::openSqlite(database.string());
        if (schema::hasTables(*conn) && !force)
            throw OpsError(
                "the database already has tables; nothing was changed. Use --force to replace "
                "everything in it by the backup");
    }
    {
        SqliteHandle from = openRaw(backup, SQLITE_OPEN_READONLY);
        SqliteHandle to = openRaw(database, SQLITE_OPEN_READWRITE);
        copyPages(from.get(), to.get());
    }
    auto conn = db::Connection::openSqlite(database.string());
    const TableCounts counts = CountRows(*conn);
    if (counts != expected)
        throw OpsError("the restored database does not hold what the backup holds");
    return counts;
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            const fs::path candidate = fs::path(dir) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

TableCounts BackupPostgres(const ServerLogin& login, const fs::path& target) {
    const std::string pgDump = requireClient("pg_dump");
    auto conn = openServer(login);
    // The counts and the dump see the same moment: pg_dump takes over this transaction's
    // snapshot.
    conn->execNative("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    const std::string snapshot =
        conn->execNative("SELECT pg_export_snapshot()").at(0, 0).asString();
    // A table that another program sharing the schema drops while the counts run is left out
    // of them instead of failing the backup.
    TableCounts counts;
    for (const std::string& t : ProgramTables(*conn)) {
        conn->execNative("SAVEPOINT counting");
        try {
            counts[t] = conn->execNative("SELECT COUNT(*) FROM " + t).at(0, 0).asInt();
            conn->execNative("RELEASE SAVEPOINT counting");
        } catch (const db::DbError&) {
            conn->execNative("ROLLBACK TO SAVEPOINT counting");
        }
    }
    const fs::path part = target.string() + ".part";
    std::error_code ec;
    fs::remove(part, ec);
    // Made here for the owner alone; pg_dump writes into it and keeps its mode.
    if (const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600); fd >= 0)
        ::close(fd);
    else
        throw OpsError("cannot create " + part.string() + ": " + std::strerror(errno));
    const int rc =
        runClient(pgDump,
                  {"--format=custom", "--no-password", "--snapshot=" + snapshot,
                   "--file=" + part.string(), "--dbname=" + conninfoWithoutPassword(login)},
                  login.password);
    conn->execNative("COMMIT");
    if (rc != 0) {
        fs::remove(part, ec);
        throw OpsError("pg_dump failed (exit status " + std::to_string(rc) + ")");
    }
    fs::rename(part, target);
    return counts;
}

TableCounts RestorePostgres(const ServerLogin& login, const fs::path& backup, bool force) {
    const std::string kind = BackupKind(backup);
    if (kind == "sqlite")
        throw OpsError(backup.string() +
                       " is a backup of an embedded database; to move it to the server use "
                       "'korvell-admin copy --to SERVER' from a configuration naming it");
    if (kind != "pg_dump") throw OpsError(backup.string() + " is no backup of a database");
    const std::string pgRestore = requireClient("pg_restore");
    auto conn = openServer(login);
    if (schema::hasTables(*conn) && !force)
        throw OpsError(
            "the database already has tables; nothing was changed. Use --force to replace "
            "everything in it by the backup");
    // --clean: every object of the backup replaces the one of the same name, the dialect's
    // support functions and operators included, which outlive a dropped schema.
    std::vector<std::string> args = {
        "--no-password",   "--no-owner",
        "--no-privileges", "--clean",
        "--if-exists",     "--single-transaction",
        "--exit-on-error", "--dbname=" + conninfoWithoutPassword(login)};
    // Created as the owner role, whatever role logged in.
    if (!login.setRole.empty()) args.push_back("--role=" + login.setRole);
    args.push_back(backup.string());
    const int rc = runClient(pgRestore, args, login.password);
    if (rc != 0) throw OpsError("pg_restore failed (exit status " + std::to_string(rc) + ")");
    conn->invalidateSchema();
    return CountRows(*conn);
}

TableCounts CopyDatabase(db::Connection& source, db::Connection& target,
                         std::vector<std::string>* skipped) {
    if (!schema::hasTables(target))
        throw OpsError(
            "the server database has no tables: create them first with 'korvell-admin init' "
            "against it");
    const std::vector<std::string> from = ProgramTables(source);
    const std::vector<std::string> to = ProgramTables(target);
    std::vector<std::string> common;
    for (const std::string& t : from) {
        if (std::binary_search(to.begin(), to.end(), t))
            common.push_back(t);
        else if (skipped)
            skipped->push_back(t);
    }
    if (skipped)
        for (const std::string& t : to)
            if (!std::binary_search(from.begin(), from.end(), t)) skipped->push_back(t);

    // The source as of one moment: its read transaction spans the whole copy.
    db::Transaction readAll(source);
    db::Transaction tx(target);
    // Refused when the target holds data of its own: rows in a table a new schema leaves
    // empty, an operator besides admin, or rights of another operator.
    for (const std::string& t : to) {
        if (seedTables().count(t)) continue;
        if (target.execNative("SELECT COUNT(*) FROM " + t).at(0, 0).asInt() > 0)
            throw OpsError("the server database already holds data (table " + t +
                           "); nothing was copied. Copy only into a newly initialised database");
    }
    for (const char* t : {"yhb", "yhqx"}) {
        if (!std::binary_search(to.begin(), to.end(), std::string(t))) continue;
        const std::string column = std::string(t) == "yhb" ? "yhbm" : "yhid";
        if (target
                .execNative("SELECT COUNT(*) FROM " + std::string(t) + " WHERE " + column +
                            " <> 'admin'")
                .at(0, 0)
                .asInt() > 0)
            throw OpsError("the server database already holds operators; nothing was copied");
    }

    TableCounts expected;
    TableCounts copied;
    for (const std::string& t : common) {
        if (seedTables().count(t)) target.execNative("DELETE FROM " + t);
        // The columns both sides have, in the target's order.
        const std::vector<std::string>& sourceColumns = source.tableInfo(t).columns;
        std::vector<std::string> columns;
        for (const std::string& c : target.tableInfo(t).columns)
            if (std::find(sourceColumns.begin(), sourceColumns.end(), c) != sourceColumns.end() &&
                isProgramTable(c))
                columns.push_back(c);
        expected[t] = source.execNative("SELECT COUNT(*) FROM " + t).at(0, 0).asInt();
        copied[t] = 0;
        if (columns.empty()) continue;
        std::string select = "SELECT ";
        for (std::size_t i = 0; i < columns.size(); ++i) select += (i ? ", " : "") + columns[i];
        select += " FROM " + t;
        demo::BatchInsert insert(target, t, columns, copied);
        std::unique_ptr<db::RowStream> rows = source.stream(select);
        std::vector<db::Value> cells;
        while (!rows->done()) {
            cells.clear();
            rows->fetch(cells, 2000);
            for (std::size_t at = 0; at + columns.size() <= cells.size(); at += columns.size())
                insert.add(cells.data() + at);
        }
        insert.flush();
    }
    target.invalidateSchema();
    // Identity counters past the copied keys, so that the next row gets a key of its own.
    if (target.backend() == db::Backend::PostgreSQL) {
        db::ResultSet ids = target.execNative(
            "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema "
            "= current_schema() AND is_identity = 'YES'");
        for (std::size_t i = 0; i < ids.rowCount(); ++i) {
            const std::string t = ids.at(i, 0).asString();
            if (std::binary_search(common.begin(), common.end(), t))
                demo::ResetIdentity(target, t, ids.at(i, 1).asString());
        }
    }
    TableCounts counts;
    for (const std::string& t : common) {
        counts[t] = target.execNative("SELECT COUNT(*) FROM " + t).at(0, 0).asInt();
        if (counts[t] != expected[t])
            throw OpsError("table " + t + ": " + std::to_string(expected[t]) + " rows read but " +
                           std::to_string(counts[t]) +
                           " in the server database; nothing was copied");
    }
    tx.commit();
    readAll.commit();
    return counts;
}

}  // namespace korvell::ops
