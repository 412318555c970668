#include "state/data_module.h"

#include "db/error.h"
#include "schema/roles.h"

namespace korvell::state {

DataModule::DataModule() = default;

DataModule::~DataModule() {
    close();
}

void DataModule::open(std::unique_ptr<db::Connection> conn) {
    close();
    conn_ = std::move(conn);
}

void DataModule::close() {
    release().reset();
}

std::unique_ptr<db::Connection> DataModule::release() {
    // Queries first: they point at the connection.
    qRead_.reset();
    qRead1_.reset();
    qTree_.reset();
    // Moving out leaves conn_ null, so isOpen() turns false and a second call returns null.
    return std::move(conn_);
}

db::Connection& DataModule::conn() {
    if (!conn_) throw db::DbError(kNotConnectedMessage);
    return *conn_;
}

db::Query& DataModule::query(std::unique_ptr<db::Query>& q) {
    // Checked before q is looked at, so a closed module throws instead of building a query.
    db::Connection& c = conn();
    if (!q) q = std::make_unique<db::Query>(c);
    return *q;
}

db::Query& DataModule::QRead() {
    return query(qRead_);
}
db::Query& DataModule::QRead1() {
    return query(qRead1_);
}
db::Query& DataModule::QTree() {
    return query(qTree_);
}

bool namesSqliteFile(std::string_view server) {
    if (server.find('/') != std::string_view::npos) return true;
    if (server.find('\\') != std::string_view::npos) return true;
    // ".DB" too: the name may come from a Windows machine.
    if (server.size() < 3) return false;
    std::string_view tail = server.substr(server.size() - 3);
    // "stock.DB" passes; "db01:5432" ends in "432" and is left to PostgreSQL.
    return tail[0] == '.' && (tail[1] == 'd' || tail[1] == 'D') &&
           (tail[2] == 'b' || tail[2] == 'B');
}

std::filesystem::path sqliteFilePath(std::string_view server,
                                     const std::filesystem::path& baseDir) {
    std::string text(server);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    std::filesystem::path p(text);
    if (p.is_relative()) p = baseDir / p;
    // Works on the text alone: "data\..\a.db" under /opt/x becomes /opt/x/a.db.
    return p.lexically_normal();
}

std::unique_ptr<db::Connection> openDatabase(std::string_view server, std::string_view password,
                                             const std::filesystem::path& baseDir, bool create) {
    if (namesSqliteFile(server)) {
        const std::filesystem::path file = sqliteFilePath(server, baseDir);
        std::error_code ec;
        if (!create && !std::filesystem::exists(file, ec)) {
            // A file that is gone (a folder renamed, a disk not mounted) is reported rather than
            // made again empty, which would look like every order lost.
            const std::filesystem::path folder = file.parent_path();
            if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
                throw db::DbError("数据库文件所在的文件夹“" + folder.string() +
                                      "”不存在。请检查磁盘或网络文件夹是否已连接，或者请系统管理员"
                                      "改正设置中的数据库路径。",
                                  db::DbError::kMissingFile);
            throw db::DbError("数据库文件“" + file.string() +
                                  "”不存在。请检查文件是否被移动或删除，或者请系统管理员改正设置中"
                                  "的数据库路径或从备份恢复。",
                              db::DbError::kMissingFile);
        }
        return db::Connection::openSqlite(file.string());
    }
    return db::Connection::openPostgres(db::postgresConnInfo(server, password));
}

std::unique_ptr<db::Connection> openDatabase(std::string_view server, std::string_view user,
                                             std::string_view password,
                                             const std::filesystem::path& baseDir) {
    if (namesSqliteFile(server)) return openDatabase(server, password, baseDir);
    const schema::RoleNames roles{schema::kDatabaseRolePrefix};
    return db::Connection::openPostgres(
        db::postgresConnInfo(server, password, "wqdata", roles.operatorRole(user)));
}

}  // namespace korvell::state
