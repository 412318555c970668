#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/query.h"

namespace korvell::state {

// The text of the error a statement raises while the data module has no open connection
// (before the login opened it, or after a login press whose connection failed).
inline constexpr const char* kNotConnectedMessage = "数据库连接未打开，不能执行该操作。";

// The data module: the program's one connection and the general queries every screen may use.
// The login closes and reopens the connection on every press; the queries are bound afresh
// each time it opens, so callers take QRead() etc. anew instead of keeping a reference across
// a close/open.
class DataModule {
  public:
    DataModule();
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // Takes over an open connection (closing the one held before, if any).
    void open(std::unique_ptr<db::Connection> conn);
    // Drops the connection and the queries bound to it. Harmless when already closed.
    void close();
    bool isOpen() const { return conn_ != nullptr; }
    // Hands the connection back to the caller and leaves the module closed.
    std::unique_ptr<db::Connection> release();

    // DbError(kNotConnectedMessage) while closed.
    db::Connection& conn();
    db::Query& QRead();
    db::Query& QRead1();
    db::Query& QTree();

  private:
    db::Query& query(std::unique_ptr<db::Query>& q);

    std::unique_ptr<db::Connection> conn_;
    std::unique_ptr<db::Query> qRead_;
    std::unique_ptr<db::Query> qRead1_;
    std::unique_ptr<db::Query> qTree_;
};

// True when a "路径" value names an SQLite file: it ends in ".db" or holds "/" or "\".
// Anything else is a PostgreSQL server, written "host" or "host:port".
bool namesSqliteFile(std::string_view server);

// The SQLite file a "路径" value names; a relative path is taken from baseDir (the program's
// folder). Backslashes count as separators too, so a path written on Windows still resolves.
std::filesystem::path sqliteFilePath(std::string_view server, const std::filesystem::path& baseDir);

// Opens the database a "路径" value names: an SQLite file or the database wqdata as role wq
// on a PostgreSQL server, with the given (unscrambled) password. A missing SQLite file is made
// only when `create` is set; otherwise it (or its missing folder) is a DbError with code
// kMissingFile. DbError with the backend's message when it cannot be opened.
std::unique_ptr<db::Connection> openDatabase(std::string_view server, std::string_view password,
                                             const std::filesystem::path& baseDir,
                                             bool create = false);

// The same for an operator: a server is opened as the operator's own role (schema/roles.h) with
// the password he typed; an SQLite file as above (user and password play no part). A server
// refusing the password raises DbError with SQLSTATE 28P01 (kWrongPasswordState).
std::unique_ptr<db::Connection> openDatabase(std::string_view server, std::string_view user,
                                             std::string_view password,
                                             const std::filesystem::path& baseDir);
inline constexpr const char* kWrongPasswordState = "28P01";

}  // namespace korvell::state
