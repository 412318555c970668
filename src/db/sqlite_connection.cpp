// The embedded backend: one SQLite file.

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>

#include "db/another_connection.h"
#include "db/connection.h"
#include "db/fold.h"

namespace korvell::db {

namespace {

constexpr std::size_t kStatementCacheLimit = 128;

// The failure of the last call on a handle, with SQLite's extended code (and a unique-index
// violation named as PostgreSQL names it).
DbError sqliteError(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db);
    const bool unique = code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY;
    return DbError(sqlite3_errmsg(db), unique ? DbError::kUniqueViolation : "", code);
}

// Another program holding the file makes a statement wait, at most this long, before it fails
// with SQLITE_BUSY; meanwhile the busy hook (the GUI's busy cursor) shows that the program waits.
constexpr int kBusyWaitMs = 5000;

std::atomic<void (*)()> busyHook{nullptr};

int waitWhileBusy(void* /*unused*/, int count) {
    // Short naps first, so that a lock held for a moment costs a moment.
    constexpr int kNapMs = 25;
    if (count == 0)
        if (void (*hook)() = busyHook.load()) hook();
    if ((count + 1) * kNapMs > kBusyWaitMs) return 0;
    sqlite3_sleep(kNapMs);
    return 1;
}

void configureHandle(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    // A misspelt column in double quotes must be an error, not a text value.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Several copies of the program on one computer may share the file.
    sqlite3_busy_handler(db, waitWhileBusy, nullptr);
}

Value::Kind kindOfDecl(const char* decl) {
    if (!decl) return Value::Kind::Null;  // an expression: decided by its values
    std::string d = foldCase(decl);
    if (d.find("int") != std::string::npos) return Value::Kind::Int;
    if (d.find("date") != std::string::npos || d.find("time") != std::string::npos)
        return Value::Kind::Date;
    if (d.find("real") != std::string::npos || d.find("floa") != std::string::npos ||
        d.find("doub") != std::string::npos || d.find("num") != std::string::npos ||
        d.find("dec") != std::string::npos)
        return Value::Kind::Float;
    return Value::Kind::Text;
}

// Reads the current row of a stepped statement into cells; the first non-null value of an
// expression column (no declared type) decides that column's kind.
void readRow(sqlite3_stmt* s, const std::vector<Value::Kind>& declared,
             std::vector<ColumnInfo>& columns, std::vector<bool>& kindSeen,
             std::vector<Value>& cells) {
    const int ncol = static_cast<int>(declared.size());
    for (int i = 0; i < ncol; ++i) {
        switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                cells.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
                break;
            case SQLITE_FLOAT:
                cells.emplace_back(sqlite3_column_double(s, i));
                break;
            case SQLITE_NULL:
                cells.emplace_back();
                break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                std::string_view text(t ? t : "",
                                      static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
                if (declared[i] == Value::Kind::Date) {
                    DateTime d = DateTime::parse(text);
                    if (d.valid()) {
                        cells.emplace_back(d);
                        break;
                    }
                }
                cells.emplace_back(std::string(text));
            }
        }
        if (declared[i] == Value::Kind::Null && !kindSeen[i] && !cells.back().isNull()) {
            kindSeen[i] = true;
            columns[i].kind = cells.back().kind();
        }
    }
}

void describeColumns(sqlite3_stmt* s, std::vector<Value::Kind>& declared,
                     std::vector<ColumnInfo>& columns) {
    const int ncol = sqlite3_column_count(s);
    declared.resize(ncol);
    columns.resize(ncol);
    for (int i = 0; i < ncol; ++i) {
        columns[i].name = sqlite3_column_name(s, i);
        declared[i] = kindOfDecl(sqlite3_column_decltype(s, i));
        columns[i].kind = declared[i] == Value::Kind::Null ? Value::Kind::Text : declared[i];
    }
}

// A SELECT stepped as the reader asks for rows.
// A connection of the file's own for long reads: a read on it can wait for the grid that shows
// it while the program's connection runs other statements, since in WAL mode readers and the
// writer do not hold each other up. Each read takes a reader no other read holds, so that it
// starts from what is committed at that moment.
struct Reader {
    sqlite3* db = nullptr;
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (db) sqlite3_close_v2(db);
    }
};

// The rows of a read on a reader, stepped as the dataset asks for them. It keeps its reader
// (and so its view of the data) until it has read the last row or is let go.
class ReaderStream final : public RowStream {
  public:
    // The statement is stepped once before its columns are described: a reader learns of a
    // table another connection made again (a scratch table, say) only when it runs.
    ReaderStream(std::shared_ptr<Reader> reader, sqlite3_stmt* s)
        : reader_(std::move(reader)), s_(s) {
        const int rc = sqlite3_step(s_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            DbError e = sqliteError(reader_->db);
            release();
            throw e;
        }
        describeColumns(s_, declared_, columns_);
        kindSeen_.assign(declared_.size(), false);
        rowWaiting_ = rc == SQLITE_ROW;
        if (rc == SQLITE_DONE) finished_ = true;
    }
    ~ReaderStream() override { release(); }

    bool fetch(std::vector<Value>& cells, std::size_t maxRows) override {
        if (finished_) {
            release();
            return false;
        }
        if (!s_) return false;
        for (std::size_t n = 0; n < maxRows; ++n) {
            if (rowWaiting_) {
                rowWaiting_ = false;
                readRow(s_, declared_, columns_, kindSeen_, cells);
                continue;
            }
            int rc = sqlite3_step(s_);
            if (rc == SQLITE_DONE) {
                release();
                return false;
            }
            if (rc != SQLITE_ROW) {
                DbError e = sqliteError(reader_->db);
                release();
                throw e;
            }
            readRow(s_, declared_, columns_, kindSeen_, cells);
        }
        return true;
    }
    bool done() const override { return !s_ || finished_; }

  private:
    void release() {
        if (s_) sqlite3_finalize(s_);
        s_ = nullptr;
        reader_.reset();
    }

    std::shared_ptr<Reader> reader_;
    sqlite3_stmt* s_;
    std::vector<Value::Kind> declared_;
    std::vector<bool> kindSeen_;
    bool rowWaiting_ = false;  // the first step's row, not handed out yet
    bool finished_ = false;    // the first step found no row
};

class SqliteStream final : public LiveStream {
  public:
    SqliteStream(Connection& conn, sqlite3* db, sqlite3_stmt* s)
        : LiveStream(conn), db_(db), s_(s) {
        describeColumns(s_, declared_, columns_);
        kindSeen_.assign(declared_.size(), false);
    }
    ~SqliteStream() override { release(); }

  protected:
    bool readRows(std::vector<Value>& cells, std::size_t maxRows) override {
        if (!s_) return false;
        for (std::size_t n = 0; n < maxRows; ++n) {
            int rc = sqlite3_step(s_);
            if (rc == SQLITE_DONE) {
                release();
                return false;
            }
            if (rc != SQLITE_ROW) {
                DbError e = sqliteError(db_);
                release();
                throw e;
            }
            readRow(s_, declared_, columns_, kindSeen_, cells);
        }
        return true;
    }
    void release() override {
        if (s_) sqlite3_finalize(s_);
        s_ = nullptr;
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* s_;
    std::vector<Value::Kind> declared_;
    std::vector<bool> kindSeen_;
};

class SqliteConnection final : public Connection {
  public:
    explicit SqliteConnection(const std::string& path) : path_(path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError(msg + ": " + path, "", code);
        }
        configureHandle(db_);
        registerSqliteFunctions(db_);
        try {
            ResultSet mode = execNative("PRAGMA journal_mode=WAL");
            wal_ = mode.rowCount() == 1 && foldCase(mode.at(0, 0).asString()) == "wal";
            execNative("PRAGMA synchronous=NORMAL");
        } catch (...) {
            close();
            throw;
        }
    }

    ~SqliteConnection() override {
        detachStreams();
        close();
    }

    Backend backend() const override { return Backend::SQLite; }

    const std::string& path() const { return path_; }

    std::string placeholder(int index) const override { return "?" + std::to_string(index); }

    ResultSet execNative(std::string_view sql, std::span<const Value> params = {}) override {
        if (!db_) throw DbError("数据库连接已关闭");
        drainStreams();
        sqlite3_stmt* stmt = cached(sql);
        if (stmt) return run(stmt, params, true);

        // Not cached: prepare, and run every statement the text holds.
        ResultSet last;
        const char* p = sql.data();
        const char* end = sql.data() + sql.size();
        bool first = true;
        while (p < end) {
            const char* tail = nullptr;
            sqlite3_stmt* s = nullptr;
            int rc = sqlite3_prepare_v3(db_, p, static_cast<int>(end - p), 0, &s, &tail);
            if (rc != SQLITE_OK) throw sqliteError(db_);
            if (!s) break;  // only blanks or comments left
            bool single = first && isBlank(tail, end);
            if (single && cache_.size() < kStatementCacheLimit * 2) {
                // Keep it for the next run of the same text.
                remember(std::string(sql), s);
                return run(s, params, true);
            }
            ResultSet r = run(s, first ? params : std::span<const Value>{}, false);
            if (r.hasColumns() || !last.hasColumns()) last = std::move(r);
            first = false;
            p = tail;
        }
        return last;
    }

  protected:
    std::unique_ptr<RowStream> streamNative(std::string_view sql) override {
        if (!db_) throw DbError("数据库连接已关闭");
        // Outside a transaction everything this connection wrote is committed, so a reader
        // sees it too; inside one the read stays here (and is read to its end before the next
        // statement).
        if (transactionDepth() == 0)
            if (std::shared_ptr<Reader> reader = freeReader()) {
                sqlite3_stmt* s = nullptr;
                const char* tail = nullptr;
                int rc = sqlite3_prepare_v3(reader->db, sql.data(), static_cast<int>(sql.size()), 0,
                                            &s, &tail);
                if (rc != SQLITE_OK) throw sqliteError(reader->db);
                if (s && sqlite3_stmt_readonly(s) && sqlite3_column_count(s) > 0 &&
                    isBlank(tail, sql.data() + sql.size()))
                    return std::make_unique<ReaderStream>(std::move(reader), s);
                if (s) sqlite3_finalize(s);
            }
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &s, &tail);
        if (rc != SQLITE_OK) throw sqliteError(db_);
        // Only a plain read is streamed; anything that writes runs to its end at once.
        if (!s || !sqlite3_stmt_readonly(s) || sqlite3_column_count(s) == 0 ||
            !isBlank(tail, sql.data() + sql.size())) {
            if (s) sqlite3_finalize(s);
            return Connection::streamNative(sql);
        }
        return std::make_unique<SqliteStream>(*this, db_, s);
    }

    TableInfo describeTable(std::string_view name) override {
        TableInfo info;
        std::string folded = foldCase(name);
        ResultSet r = execNative(
            "SELECT type, name FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = "
            "?1",
            std::vector<Value>{Value(folded)});
        if (r.rowCount() == 0) return info;
        info.kind =
            r.at(0, 0).asString() == "view" ? TableInfo::Kind::View : TableInfo::Kind::Table;
        info.name = r.at(0, 1).asString();
        std::string quoted = "\"";
        for (char c : info.name) {
            quoted += c;
            if (c == '"') quoted += '"';
        }
        quoted += '"';
        ResultSet cols = execNative("PRAGMA table_info(" + quoted + ")", {});
        int pkCount = 0;
        std::string pk;
        for (std::size_t i = 0; i < cols.rowCount(); ++i) {
            std::string col = cols.at(i, 1).asString();
            info.columns.push_back(col);
            if (cols.at(i, 5).asInt() > 0) {
                ++pkCount;
                pk = col;
            }
        }
        if (info.kind == TableInfo::Kind::Table && pkCount == 1) info.keyColumn = pk;
        if (info.kind == TableInfo::Kind::View) {
            for (const auto& c : info.columns)
                if (equalsFolded(c, "id")) info.keyColumn = c;
        }
        return info;
    }

    void schemaChanged() override { clearCache(); }

  private:
    static bool isBlank(const char* p, const char* end) {
        for (; p && p < end; ++p)
            if (static_cast<unsigned char>(*p) > ' ' && *p != ';') return false;
        return true;
    }

    sqlite3_stmt* cached(std::string_view sql) {
        auto it = cache_.find(std::string(sql));
        return it == cache_.end() ? nullptr : it->second;
    }

    void remember(std::string sql, sqlite3_stmt* s) {
        if (cache_.size() >= kStatementCacheLimit) clearCache();
        cache_.emplace(std::move(sql), s);
    }

    void clearCache() {
        for (auto& [text, s] : cache_) sqlite3_finalize(s);
        cache_.clear();
    }

    // A reader no read holds, opened when there is none; null when the file cannot have
    // readers beside this connection (not in WAL mode) or enough are open already.
    std::shared_ptr<Reader> freeReader() {
        if (!wal_) return nullptr;
        for (const std::shared_ptr<Reader>& r : readers_)
            if (r.use_count() == 1) return r;
        if (readers_.size() >= kMaxReaders) return nullptr;
        auto r = std::make_shared<Reader>();
        if (sqlite3_open_v2(path_.c_str(), &r->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return nullptr;
        configureHandle(r->db);
        registerSqliteFunctions(r->db);
        readers_.push_back(r);
        return r;
    }

    void close() {
        readers_.clear();
        clearCache();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    void bind(sqlite3_stmt* s, std::span<const Value> params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            int idx = static_cast<int>(i + 1);
            const Value& v = params[i];
            int rc = SQLITE_OK;
            switch (v.kind()) {
                case Value::Kind::Null:
                    rc = sqlite3_bind_null(s, idx);
                    break;
                case Value::Kind::Int:
                    rc = sqlite3_bind_int64(s, idx, v.asInt());
                    break;
                case Value::Kind::Float:
                    rc = sqlite3_bind_double(s, idx, v.asDouble());
                    break;
                case Value::Kind::Text: {
                    // The caller's values outlive the run, and the bindings are cleared
                    // before it returns: no copy of the text is needed.
                    const std::string* t = v.textIf();
                    rc = sqlite3_bind_text(s, idx, t->data(), static_cast<int>(t->size()),
                                           SQLITE_STATIC);
                    break;
                }
                case Value::Kind::Date: {
                    std::string t = v.asString();
                    rc = sqlite3_bind_text(s, idx, t.data(), static_cast<int>(t.size()),
                                           SQLITE_TRANSIENT);
                    break;
                }
            }
            if (rc != SQLITE_OK) throw sqliteError(db_);
        }
    }

    // Steps the statement to the end; a cached statement is reset, any other finalized.
    ResultSet run(sqlite3_stmt* s, std::span<const Value> params, bool keep) {
        struct Finish {
            sqlite3_stmt* s;
            bool keep;
            ~Finish() {
                if (keep) {
                    sqlite3_reset(s);
                    sqlite3_clear_bindings(s);
                } else {
                    sqlite3_finalize(s);
                }
            }
        } finish{s, keep};

        bind(s, params);
        ResultSet r;
        std::vector<Value::Kind> declared;
        describeColumns(s, declared, r.columns);
        const int ncol = static_cast<int>(declared.size());
        std::vector<bool> kindSeen(ncol, false);
        for (;;) {
            int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw stepError();
            readRow(s, declared, r.columns, kindSeen, r.cells);
        }
        r.affected = ncol == 0 ? sqlite3_changes64(db_) : 0;
        return r;
    }

    DbError stepError() const { return sqliteError(db_); }

    // Readers: at most this many reads wait for their grids at once; more read to the end.
    static constexpr std::size_t kMaxReaders = 8;
    std::string path_;
    bool wal_ = false;
    std::vector<std::shared_ptr<Reader>> readers_;
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

void SetBusyWaitHook(void (*hook)()) {
    busyHook.store(hook);
}

std::unique_ptr<Connection> Connection::openSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

ConnectionOpener AnotherSqliteConnection(const Connection& conn) {
    const auto* c = dynamic_cast<const SqliteConnection*>(&conn);
    if (!c) return {};
    return [path = c->path()] { return Connection::openSqlite(path); };
}

ConnectionOpener AnotherConnection(const Connection& conn) {
    if (ConnectionOpener open = AnotherSqliteConnection(conn)) return open;
    return AnotherPostgresConnection(conn);
}

}  // namespace korvell::db
