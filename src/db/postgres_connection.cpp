// The PostgreSQL backend (libpq, loaded when the first server connection is opened).

#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/another_connection.h"
#include "db/connection.h"
#include "db/fold.h"
#include "db/runtime_library.h"

namespace korvell::db {

namespace {

// The client library is opened at run time, not linked: a workstation on an embedded database
// needs neither it nor the Kerberos, TLS and LDAP libraries it pulls in, and starts faster.
constexpr const char* kLibPqFile = "libpq.so.5";

// clang-format off
#define KORVELL_LIBPQ_FUNCTIONS(X)                                                             \
    X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdb) X(PQerrorMessage) X(PQexec)        \
    X(PQexecParams) X(PQexecPrepared) X(PQfinish) X(PQfname) X(PQftable) X(PQftablecol)        \
    X(PQftype) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQnfields) X(PQntuples)           \
    X(PQprepare) X(PQreset) X(PQresultErrorField) X(PQresultErrorMessage) X(PQresultStatus)    \
    X(PQsetNoticeProcessor) X(PQstatus) X(PQtransactionStatus) X(PQsendQuery)                  \
    X(PQsetSingleRowMode) X(PQgetResult) X(PQgetCancel) X(PQcancel) X(PQfreeCancel)          \
    X(PQconnectionUsedPassword) X(PQconnectionNeedsPassword) X(PQping)                        \
    X(PQencryptPasswordConn) X(PQfreemem)
// clang-format on

struct LibPq {
#define KORVELL_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    KORVELL_LIBPQ_FUNCTIONS(KORVELL_LIBPQ_MEMBER)
#undef KORVELL_LIBPQ_MEMBER
};

// Opens the library and resolves every function; DbError naming the package when it fails.
void* openLibPq(const char* file, LibPq& api) {
    std::string failure;
    void* handle = OpenRuntimeLibrary(
        file,
        [&](auto symbol) {
#define KORVELL_LIBPQ_RESOLVE(name) api.name = reinterpret_cast<decltype(api.name)>(symbol(#name));
            KORVELL_LIBPQ_FUNCTIONS(KORVELL_LIBPQ_RESOLVE)
#undef KORVELL_LIBPQ_RESOLVE
        },
        failure);
    if (!handle)
        throw DbError("PostgreSQL 客户端库未安装（libpq5），不能连接数据库服务器。\n" + failure);
    return handle;
}

// Loaded on the first connection to a server and kept for the life of the process; a failed
// load is tried again next time (the package may have been installed meanwhile).
struct LoadedLibPq {
    LibPq api;
    void* handle;
    LoadedLibPq() : handle(openLibPq(kLibPqFile, api)) {}
};

const LibPq& pq() {
    static LoadedLibPq loaded;
    return loaded.api;
}

}  // namespace

void checkPostgresClientLibrary(const char* file) {
    LibPq api;
    ::dlclose(openLibPq(file ? file : kLibPqFile, api));
}

namespace {

// Type OIDs of pg_type that map to kinds other than Text.
constexpr Oid kBoolOid = 16;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimestampOid = 1114;
constexpr Oid kTimestampTzOid = 1184;
constexpr Oid kNumericOid = 1700;

// Prepared statements kept per connection; the oldest is dropped beyond this.
constexpr std::size_t kPreparedLimit = 200;

struct ResultDeleter {
    void operator()(PGresult* r) const { pq().PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

std::string trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return std::string(s);
}

std::string connectionMessage(PGconn* conn) {
    std::string msg = trimmed(conn ? pq().PQerrorMessage(conn) : "");
    return msg.empty() ? "out of memory" : msg;
}

// The failure's SQLSTATE; a client-side failure on a connection gone bad (no code of the
// server's) is a lost connection.
std::string sqlState(const PGresult* r, PGconn* conn = nullptr) {
    const char* s = r ? pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (s && *s) return s;
    if (conn && pq().PQstatus(conn) == CONNECTION_BAD) return DbError::kConnectionLost;
    return "";
}

// The server's own text: the primary message, and the detail line when there is one.
std::string errorText(PGconn* conn, const PGresult* r) {
    const char* primary = r ? pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary) {
        // Client-side failures (a lost connection, say) carry no fields.
        std::string msg = r ? trimmed(pq().PQresultErrorMessage(r)) : std::string();
        return msg.empty() ? connectionMessage(conn) : msg;
    }
    std::string msg = primary;
    if (const char* detail = pq().PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
        detail && *detail) {
        msg += '\n';
        msg += detail;
    }
    return msg;
}

bool succeeded(const PGresult* r) {
    if (!r) return false;
    switch (pq().PQresultStatus(r)) {
        case PGRES_COMMAND_OK:
        case PGRES_TUPLES_OK:
        case PGRES_EMPTY_QUERY:
            return true;
        default:
            return false;
    }
}

Value::Kind kindOf(Oid type) {
    switch (type) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kBoolOid:
            return Value::Kind::Int;
        case kFloat4Oid:
        case kFloat8Oid:
        case kNumericOid:
            return Value::Kind::Float;
        case kDateOid:
        case kTimestampOid:
        case kTimestampTzOid:
            return Value::Kind::Date;
        default:
            return Value::Kind::Text;
    }
}

// One cell in the server's text format, as the column's kind.
Value cellValue(const char* text, int length, Oid type, Value::Kind kind) {
    std::string_view s(text, static_cast<std::size_t>(length));
    switch (kind) {
        case Value::Kind::Int: {
            if (type == kBoolOid) return Value(std::int64_t{s == "t" ? 1 : 0});
            std::int64_t v = 0;
            auto res = std::from_chars(s.data(), s.data() + s.size(), v);
            if (res.ec == std::errc() && res.ptr == s.data() + s.size()) return Value(v);
            break;
        }
        case Value::Kind::Float: {
            double v = 0;
            auto res = std::from_chars(s.data(), s.data() + s.size(), v);
            if (res.ec == std::errc() && res.ptr == s.data() + s.size()) return Value(v);
            break;
        }
        case Value::Kind::Date: {
            DateTime d = DateTime::parse(s);
            if (d.valid()) return Value(d);
            break;  // "infinity", BC dates: shown as the server writes them
        }
        default:
            break;
    }
    return Value(s);
}

bool isChangeCommand(const char* status) {
    std::string_view tag(status ? status : "");
    return tag.starts_with("INSERT") || tag.starts_with("UPDATE") || tag.starts_with("DELETE") ||
           tag.starts_with("MERGE");
}

void ignoreNotice(void*, const char*) {}

// Only a spelling of the stored name counts as one, not a remark someone left on the column.
// The server cuts names at 63 bytes, so a long name is stored as the start of its spelling.
bool isSpellingOf(const std::string& comment, const std::string& stored) {
    // The dialect layer stores a name folded to lower case, and a name too long for the server
    // shortened with a hash of the whole: a comment is a spelling when it maps to the name.
    return comment != stored && storedName(comment, Backend::PostgreSQL) == stored;
}

// libpq conninfo value: single-quoted, with backslash and quote escaped.
std::string connValue(std::string_view v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

std::int64_t affectedRows(const PGresult* r) {
    std::int64_t n = 0;
    if (isChangeCommand(pq().PQcmdStatus(const_cast<PGresult*>(r)))) {
        const char* text = pq().PQcmdTuples(const_cast<PGresult*>(r));
        std::string_view count(text ? text : "");
        std::from_chars(count.data(), count.data() + count.size(), n);
    }
    return n;
}

// The rows of a result, turned into values as they are read.
class PgRows final : public RowStream {
  public:
    PgRows(PgResult r, std::vector<ColumnInfo> columns) : result_(std::move(r)) {
        columns_ = std::move(columns);
        if (columns_.empty()) return;
        rows_ = pq().PQntuples(result_.get());
        types_.reserve(columns_.size());
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
            types_.push_back(pq().PQftype(result_.get(), c));
        if (rows_ == 0) result_.reset();
    }

    bool fetch(std::vector<Value>& cells, std::size_t maxRows) override {
        if (next_ >= rows_) return false;
        const PGresult* r = result_.get();
        const int cols = static_cast<int>(columns_.size());
        const int end = static_cast<int>(std::min<std::size_t>(
                            static_cast<std::size_t>(rows_ - next_), maxRows)) +
                        next_;
        const auto& api = pq();
        for (int row = next_; row < end; ++row) {
            for (int c = 0; c < cols; ++c) {
                if (api.PQgetisnull(r, row, c))
                    cells.emplace_back();
                else
                    cells.push_back(cellValue(api.PQgetvalue(r, row, c), api.PQgetlength(r, row, c),
                                              types_[c], columns_[c].kind));
            }
        }
        next_ = end;
        if (next_ < rows_) return true;
        result_.reset();  // every row has been handed out
        return false;
    }
    bool done() const override { return next_ >= rows_; }

  private:
    PgResult result_;
    std::vector<Oid> types_;
    int rows_ = 0;
    int next_ = 0;
};

// The rows of a read as the server sends them, one result per row (libpq's single-row mode),
// so that a long list shows its first rows before the server has made the last one. The
// connection runs nothing else meanwhile: before its next statement it reads the rest
// (LiveStream::drain); a stream let go before its end has the server stop sending.
class PgLiveStream final : public LiveStream {
  public:
    PgLiveStream(Connection& owner, PGconn* conn, PgResult first, std::vector<ColumnInfo> columns)
        : LiveStream(owner), conn_(conn), pending_(std::move(first)) {
        columns_ = std::move(columns);
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
            types_.push_back(pq().PQftype(pending_.get(), c));
    }
    ~PgLiveStream() override { release(); }

  protected:
    bool readRows(std::vector<Value>& cells, std::size_t maxRows) override {
        if (!conn_) return false;
        const auto& api = pq();
        const int cols = static_cast<int>(columns_.size());
        for (std::size_t n = 0; n < maxRows; ++n) {
            PgResult r = pending_ ? std::move(pending_) : PgResult(api.PQgetResult(conn_));
            const ExecStatusType status = r ? api.PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
            if (status == PGRES_SINGLE_TUPLE) {
                for (int c = 0; c < cols; ++c) {
                    if (api.PQgetisnull(r.get(), 0, c))
                        cells.emplace_back();
                    else
                        cells.push_back(cellValue(api.PQgetvalue(r.get(), 0, c),
                                                  api.PQgetlength(r.get(), 0, c), types_[c],
                                                  columns_[c].kind));
                }
                continue;
            }
            if (status == PGRES_TUPLES_OK) {  // the end of the rows
                finish();
                return false;
            }
            std::string msg = errorText(conn_, r.get()), state = sqlState(r.get(), conn_);
            finish();
            throw DbError(msg, state);
        }
        return true;
    }
    void release() override {
        if (!conn_) return;
        // A short rest is read and dropped; for a long one the server is asked to stop, which
        // costs a connection of its own.
        for (int n = 0; n < kRestReadBeforeCancel; ++n) {
            PgResult r(pq().PQgetResult(conn_));
            if (!r) {
                conn_ = nullptr;
                return;
            }
            if (pq().PQresultStatus(r.get()) != PGRES_SINGLE_TUPLE) {
                finish();
                return;
            }
        }
        if (PGcancel* cancel = pq().PQgetCancel(conn_)) {
            char error[256];
            pq().PQcancel(cancel, error, sizeof error);
            pq().PQfreeCancel(cancel);
        }
        finish();
    }

  private:
    // Reads whatever the server still sends for the statement; the connection is free after.
    void finish() {
        pending_.reset();
        while (PGresult* r = pq().PQgetResult(conn_)) pq().PQclear(r);
        conn_ = nullptr;
    }

    static constexpr int kRestReadBeforeCancel = 2000;
    PGconn* conn_;
    PgResult pending_;  // the first result, read to learn the columns
    std::vector<Oid> types_;
};

// A second session on the same server for long reads: a list reads through a cursor there,
// so the program's own session is free for the next statement at once, and the server makes
// only the rows the grid asks for (a cursor's plan favours the first rows).
struct PgReader {
    PGconn* conn = nullptr;
    std::uint64_t generation = 0;  // of the session settings it was opened with
    bool ending = false;           // a read's ROLLBACK sent, its answer not read yet
    PgReader() = default;
    PgReader(const PgReader&) = delete;
    PgReader& operator=(const PgReader&) = delete;
    ~PgReader() {
        if (conn) pq().PQfinish(conn);
    }
    // Ends the read's transaction without waiting for the server: a short list costs one
    // round trip, and the answer is read before the reader's next read (settle()).
    void endRead() {
        if (!conn) return;
        if (pq().PQsendQuery(conn, "ROLLBACK")) {
            ending = true;
            return;
        }
        close();
    }
    // Reads the answer to the last read's end; false (and closed) when it failed, since a
    // session that cannot end its transaction is of no use for the next read.
    bool settle() {
        if (!conn) return false;
        if (!ending) return true;
        ending = false;
        bool ok = true;
        while (PGresult* r = pq().PQgetResult(conn)) {
            ok = ok && succeeded(r);
            pq().PQclear(r);
        }
        if (!ok) close();
        return ok;
    }
    void close() {
        pq().PQfinish(conn);
        conn = nullptr;
        ending = false;
    }
};

constexpr const char* kCursorName = "korvell_list";
// Rows fetched at most per round trip, however many the reader asks for.
constexpr std::size_t kCursorFetchLimit = 8192;

// The rows of a read through a cursor on a reader, fetched as the dataset asks for them. The
// read's transaction (and so its view of the data) lasts until the last row was read or the
// stream is let go; the reader is free for the next read after. The program's session drains
// it only before a statement that would wait for the read's locks (see endsReads).
class PgCursorStream final : public LiveStream {
  public:
    PgCursorStream(Connection& owner, std::shared_ptr<PgReader> reader, PgResult first,
                   std::vector<ColumnInfo> columns, std::size_t asked)
        : LiveStream(owner), reader_(std::move(reader)) {
        columns_ = std::move(columns);
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
            types_.push_back(pq().PQftype(first.get(), c));
        take(std::move(first), asked);
    }
    ~PgCursorStream() override { release(); }

  protected:
    bool onSessionOfItsOwn() const override { return true; }
    // An open read holds its snapshot on the server, which keeps the server from reclaiming
    // rows changed since: a list open for long is read to its end at the next statement.
    bool openLong() const override {
        return reader_ && std::chrono::steady_clock::now() - opened_ > kReadHeldAtMost;
    }

    bool readRows(std::vector<Value>& cells, std::size_t maxRows) override {
        const auto& api = pq();
        const int cols = static_cast<int>(columns_.size());
        std::size_t n = 0;
        while (n < maxRows) {
            if (next_ >= rows_) {
                if (exhausted_ || !reader_) break;
                const std::size_t ask = std::min(maxRows - n, kCursorFetchLimit);
                const std::string sql =
                    "FETCH " + std::to_string(ask) + " FROM " + std::string(kCursorName);
                PgResult r(api.PQexec(reader_->conn, sql.c_str()));
                if (!r || api.PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
                    std::string msg = errorText(reader_->conn, r.get()),
                                state = sqlState(r.get(), reader_->conn);
                    release();
                    throw DbError(msg, state);
                }
                take(std::move(r), ask);
                continue;
            }
            const PGresult* r = current_.get();
            const int end = next_ + static_cast<int>(std::min<std::size_t>(
                                        maxRows - n, static_cast<std::size_t>(rows_ - next_)));
            for (int row = next_; row < end; ++row)
                for (int c = 0; c < cols; ++c) {
                    if (api.PQgetisnull(r, row, c))
                        cells.emplace_back();
                    else
                        cells.push_back(cellValue(api.PQgetvalue(r, row, c),
                                                  api.PQgetlength(r, row, c), types_[c],
                                                  columns_[c].kind));
                }
            n += static_cast<std::size_t>(end - next_);
            next_ = end;
        }
        if (next_ >= rows_ && (exhausted_ || !reader_)) {
            release();
            return false;
        }
        return true;
    }
    void release() override {
        endRead();
        current_.reset();
        rows_ = next_ = 0;
    }

  private:
    // A fetch's rows; fewer than asked means the cursor has no more.
    void take(PgResult r, std::size_t asked) {
        rows_ = pq().PQntuples(r.get());
        next_ = 0;
        current_ = std::move(r);
        if (static_cast<std::size_t>(rows_) < asked) {
            exhausted_ = true;
            endRead();
        }
    }
    // Ends the read's transaction (the cursor goes with it); the rows fetched stay.
    void endRead() {
        if (!reader_) return;
        reader_->endRead();
        reader_.reset();
    }

    static constexpr std::chrono::seconds kReadHeldAtMost{30};
    std::shared_ptr<PgReader> reader_;
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    PgResult current_;
    std::vector<Oid> types_;
    int rows_ = 0;
    int next_ = 0;
    bool exhausted_ = false;
};

// A single statement that only reads, or begins a transaction: safe to run again when the
// session was lost under it.
bool safeToRunAgain(std::string_view sql) {
    std::string text = foldCase(sql);
    std::size_t at = text.find_first_not_of(" \t\r\n(");
    if (at == std::string::npos) return false;
    std::string_view s = std::string_view(text).substr(at);
    if (s == "begin" || s == "start transaction") return true;
    if (!s.starts_with("select") && !s.starts_with("values") && !s.starts_with("show"))
        return false;
    // SELECT ... INTO makes a table; a second statement may write; a locking read belongs to
    // a transaction that is gone anyway.
    std::size_t semicolon = s.find(';');
    if (semicolon != std::string::npos &&
        s.find_first_not_of(" \t\r\n;", semicolon) != std::string::npos)
        return false;
    for (std::string_view w : {" into ", "\ninto ", " for update", " for share"})
        if (s.find(w) != std::string::npos) return false;
    return true;
}

// A single SELECT (or VALUES) that a cursor can read.
bool isPlainRead(std::string_view sql) {
    if (!safeToRunAgain(sql)) return false;
    std::string text = foldCase(sql);
    std::size_t at = text.find_first_not_of(" \t\r\n(");
    std::string_view s = std::string_view(text).substr(at);
    return s.starts_with("select") || s.starts_with("values");
}

// True for a statement that may lock a table against readers (a schema change, TRUNCATE,
// LOCK, a DO block ...): lists read on readers are read to their end first, or it would wait
// for them while they wait for the program. Reads, writes of rows, transaction control and
// settings take no such lock.
bool endsReads(std::string_view sql) {
    std::string text = foldCase(sql);
    std::size_t at = text.find_first_not_of(" \t\r\n(");
    if (at == std::string::npos) return false;
    std::size_t semicolon = text.find(';', at);
    if (semicolon != std::string::npos &&
        text.find_first_not_of(" \t\r\n;", semicolon) != std::string::npos)
        return true;  // several statements: any of them may
    std::size_t end = text.find_first_of(" \t\r\n(;", at);
    const std::string_view word =
        std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at);
    for (std::string_view harmless :
         {"select", "insert", "update", "delete", "with", "values", "begin", "start", "commit",
          "end", "rollback", "savepoint", "release", "set", "show", "reset", "deallocate"})
        if (word == harmless) return false;
    return true;
}

class PostgresConnection final : public Connection {
  public:
    PostgresConnection(PGconn* conn, std::string conninfo)
        : conn_(conn), conninfo_(std::move(conninfo)) {
        pq().PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
        try {
            setUpSession();
        } catch (...) {
            pq().PQfinish(conn_);  // the destructor does not run for a half-built object
            throw;
        }
    }
    ~PostgresConnection() override {
        detachStreams();
        pq().PQfinish(conn_);
    }

    Backend backend() const override { return Backend::PostgreSQL; }
    ConnectionOpener opener() const {
        return [info = conninfo_, settings = settings_] {
            std::unique_ptr<Connection> c = Connection::openPostgres(info);
            for (const auto& [name, sql] : settings) c->execNative(sql);
            return c;
        };
    }
    std::string placeholder(int index) const override { return "$" + std::to_string(index); }
    std::string passwordVerifier(std::string_view password, std::string_view role) override {
        const std::string p(password), r(role);
        char* v = pq().PQencryptPasswordConn(conn_, p.c_str(), r.c_str(), "scram-sha-256");
        if (!v) throw DbError(pq().PQerrorMessage(conn_));
        std::string out(v);
        pq().PQfreemem(v);
        return out;
    }
    ResultSet execNative(std::string_view sql, std::span<const Value> params = {}) override;

  protected:
    std::unique_ptr<RowStream> streamNative(std::string_view sql) override;
    TableInfo describeTable(std::string_view name) override;
    void schemaChanged() override;

  private:
    struct Attribute {
        std::string name;
        std::string comment;  // the created spelling, when it differs from the folded name
    };
    using Attributes = std::unordered_map<int, Attribute>;

    struct Prepared {
        std::string name;
        std::list<std::string>::iterator age;  // position in lru_
    };

    void setUpSession();
    std::shared_ptr<PgReader> freeReader();
    std::unique_ptr<RowStream> streamOnReader(std::string_view sql);
    void reconnectIfIdle();
    PgResult run(std::string_view sql, std::span<const Value> params);
    PgResult runOnce(std::string_view sql, std::span<const Value> params);
    void rememberSetting(std::string_view sql);
    void flushDeallocations();
    PgResult runPrepared(const std::string& sql, const std::vector<const char*>& values);
    const std::string& prepare(const std::string& sql, int paramCount);
    void forgetPrepared(const std::string& sql);
    void dropAllPrepared();
    PgResult runInternal(const char* sql, std::vector<const char*> values);
    std::vector<ColumnInfo> columnsOf(const PGresult* r);
    // The tables of the result's columns whose names are not known yet (columnsOf reads them).
    std::vector<Oid> unknownTables(const PGresult* r);
    const Attribute* attribute(Oid table, int column);
    const Attributes& loadAttributes(Oid table);

    PGconn* conn_;
    // Prepared statements by statement text, least recently used first in lru_.
    std::unordered_map<std::string, Prepared> prepared_;
    std::list<std::string> lru_;
    std::uint64_t preparedCounter_ = 0;
    // Server-side statements still to drop once the transaction is usable again.
    std::vector<std::string> staleNames_;
    bool deallocateAll_ = false;
    std::string conninfo_;
    // Session settings to make again on a new session: setting name, statement.
    std::vector<std::pair<std::string, std::string>> settings_;
    // Column names and created spellings per table, for result columns.
    std::unordered_map<Oid, Attributes> attributes_;
    // Sessions for long reads (at most this many lists read at once beside the program's own
    // session; more read here). Each server session counts against the server's limit.
    static constexpr std::size_t kMaxReaders = 3;
    std::vector<std::shared_ptr<PgReader>> readers_;
    std::uint64_t settingsGeneration_ = 0;  // bumped when a session setting changes
    bool readersRefused_ = false;           // the server refused a reader: no more tries
};

}  // namespace

std::unique_ptr<Connection> Connection::openPostgres(const std::string& conninfo) {
    PGconn* conn = pq().PQconnectdb(conninfo.c_str());
    if (!conn || pq().PQstatus(conn) != CONNECTION_OK) {
        std::string msg = connectionMessage(conn);
        // libpq hands over no SQLSTATE for a failed connection: a server that asked for a
        // password and refused the one given (or got none, for a role typed without one)
        // refused the password; one that does not answer at all is not reachable.
        std::string state;
        if (conn && (pq().PQconnectionUsedPassword(conn) || pq().PQconnectionNeedsPassword(conn)))
            state = DbError::kWrongPassword;
        else if (pq().PQping(conninfo.c_str()) == PQPING_NO_RESPONSE)
            state = DbError::kCannotConnect;
        else
            state = "08004";  // the server rejected the connection
        pq().PQfinish(conn);
        throw DbError(msg, state);
    }
    return std::make_unique<PostgresConnection>(conn, conninfo);
}

ConnectionOpener AnotherPostgresConnection(const Connection& conn) {
    const auto* c = dynamic_cast<const PostgresConnection*>(&conn);
    return c ? c->opener() : ConnectionOpener{};
}

std::string postgresConnInfo(std::string_view server, std::string_view password,
                             std::string_view database, std::string_view user) {
    std::string s = trimmed(server);
    std::string_view host = s, port;
    if (!s.empty() && s.front() == '[') {
        // "[::1]" or "[::1]:5432"
        std::size_t close = s.find(']');
        if (close != std::string::npos) {
            host = std::string_view(s).substr(1, close - 1);
            std::string_view rest = std::string_view(s).substr(close + 1);
            if (rest.starts_with(':')) port = rest.substr(1);
        }
    } else if (std::size_t colon = s.find(':');
               colon != std::string::npos && s.find(':', colon + 1) == std::string::npos) {
        host = std::string_view(s).substr(0, colon);
        port = std::string_view(s).substr(colon + 1);
    }
    std::string out;
    if (!host.empty()) out += "host=" + connValue(host) + ' ';
    if (!port.empty()) out += "port=" + connValue(port) + ' ';
    out += "dbname=" + connValue(database);
    out += " user=" + connValue(user);
    if (!password.empty()) out += " password=" + connValue(password);
    out += " connect_timeout='10' application_name='korvell'";
    return out;
}

namespace {

void setUpSessionOf(PGconn* conn) {
    // Quiet notices ("... does not exist, skipping") and fix the formats the result reader
    // expects: UTF-8 text, ISO dates, backslash as an ordinary character in literals.
    PgResult r(
        pq().PQexec(conn,
                    "SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                    "SET standard_conforming_strings = on; SET client_min_messages = warning"));
    if (!succeeded(r.get())) throw DbError(errorText(conn, r.get()));
    // Compiling a statement to machine code pays only for long analytic queries; for a list's
    // first rows it costs more than the reading. A server without the setting keeps its own.
    PgResult jit(pq().PQexec(conn, "SET jit = off"));
}

}  // namespace

void PostgresConnection::setUpSession() {
    setUpSessionOf(conn_);
}

std::shared_ptr<PgReader> PostgresConnection::freeReader() {
    std::erase_if(readers_, [this](const std::shared_ptr<PgReader>& r) {
        return r.use_count() == 1 && (!r->conn || r->generation != settingsGeneration_ ||
                                      pq().PQstatus(r->conn) != CONNECTION_OK);
    });
    for (const std::shared_ptr<PgReader>& r : readers_)
        if (r.use_count() == 1 && r->settle()) return r;
    std::erase_if(readers_, [](const std::shared_ptr<PgReader>& r) { return !r->conn; });
    if (readers_.size() >= kMaxReaders || readersRefused_) return nullptr;
    auto r = std::make_shared<PgReader>();
    r->conn = pq().PQconnectdb(conninfo_.c_str());
    r->generation = settingsGeneration_;
    if (!r->conn || pq().PQstatus(r->conn) != CONNECTION_OK) {
        // The server takes no more sessions (or no longer this one): lists read here.
        readersRefused_ = true;
        return nullptr;
    }
    pq().PQsetNoticeProcessor(r->conn, ignoreNotice, nullptr);
    try {
        setUpSessionOf(r->conn);
    } catch (const DbError&) {
        readersRefused_ = true;
        return nullptr;
    }
    for (const auto& [name, sql] : settings_) {
        PgResult set(pq().PQexec(r->conn, sql.c_str()));
        if (!succeeded(set.get())) {
            readersRefused_ = true;
            return nullptr;
        }
    }
    // A list shows its first rows long before anyone scrolls to its end: plans that make the
    // first rows quickly win over those quickest for every row.
    PgResult fraction(pq().PQexec(r->conn, "SET cursor_tuple_fraction = 0.01"));
    // A list may wait in its window for a long while between reads; a server that ends idle
    // transactions must not take its rows away (a server without the setting keeps its own).
    PgResult idle(pq().PQexec(r->conn, "SET idle_in_transaction_session_timeout = 0"));
    readers_.push_back(r);
    return r;
}

// A read through a cursor on a reader; null when there is no reader to spare. A failing
// statement reports the server's error.
std::unique_ptr<RowStream> PostgresConnection::streamOnReader(std::string_view sql) {
    std::shared_ptr<PgReader> reader = freeReader();
    if (!reader) return nullptr;
    std::string text(sql);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == ';'))
        text.pop_back();
    // One round trip: the transaction, the cursor and the first rows the dataset asks for.
    constexpr std::size_t kFirstFetch = 256;
    const std::string batch = "BEGIN; DECLARE " + std::string(kCursorName) +
                              " NO SCROLL CURSOR FOR " + text + "\n; FETCH " +
                              std::to_string(kFirstFetch) + " FROM " + kCursorName;
    PgResult first(pq().PQexec(reader->conn, batch.c_str()));
    if (!first || pq().PQresultStatus(first.get()) != PGRES_TUPLES_OK) {
        std::string msg = errorText(reader->conn, first.get()),
                    state = sqlState(first.get(), reader->conn);
        const bool lost = pq().PQstatus(reader->conn) != CONNECTION_OK;
        PgResult end(pq().PQexec(reader->conn, "ROLLBACK"));
        if (lost || !succeeded(end.get())) {
            reader->close();
            return nullptr;  // the program's own session runs it (and reports what fails)
        }
        throw DbError(msg, state);
    }
    // Column names from the catalogue, read on the program's session (idle: outside a
    // transaction, streams drained).
    for (Oid table : unknownTables(first.get())) {
        try {
            loadAttributes(table);
        } catch (const DbError&) {
            attributes_[table];  // the names as the server gives them
        }
    }
    std::vector<ColumnInfo> columns = columnsOf(first.get());
    return std::make_unique<PgCursorStream>(*this, std::move(reader), std::move(first),
                                            std::move(columns), kFirstFetch);
}

// A server restart or a dropped network link leaves the handle dead. Outside a transaction
// nothing is lost by connecting again; inside one the statements keep failing until the
// caller rolls back.
void PostgresConnection::reconnectIfIdle() {
    if (pq().PQstatus(conn_) == CONNECTION_OK || transactionDepth() > 0) return;
    pq().PQreset(conn_);
    if (pq().PQstatus(conn_) != CONNECTION_OK)
        throw DbError(connectionMessage(conn_), DbError::kConnectionLost);
    prepared_.clear();
    lru_.clear();
    staleNames_.clear();
    deallocateAll_ = false;
    attributes_.clear();
    setUpSession();
    for (const auto& [name, sql] : settings_) {
        PgResult r(pq().PQexec(conn_, sql.c_str()));
        if (!succeeded(r.get())) throw DbError(errorText(conn_, r.get()));
    }
}

// Drops server-side statements whose drop had to wait for an aborted transaction to end.
void PostgresConnection::flushDeallocations() {
    if (!deallocateAll_ && staleNames_.empty()) return;
    if (pq().PQstatus(conn_) != CONNECTION_OK || pq().PQtransactionStatus(conn_) == PQTRANS_INERROR)
        return;
    if (deallocateAll_) {
        PgResult r(pq().PQexec(conn_, "DEALLOCATE ALL"));
        if (!succeeded(r.get())) return;
        deallocateAll_ = false;
        staleNames_.clear();
        return;
    }
    while (!staleNames_.empty()) {
        PgResult r(pq().PQexec(conn_, ("DEALLOCATE " + staleNames_.back()).c_str()));
        if (!succeeded(r.get()) && sqlState(r.get(), conn_) != "26000") return;
        staleNames_.pop_back();
    }
}

ResultSet PostgresConnection::execNative(std::string_view sql, std::span<const Value> params) {
    PgResult r = run(sql, params);
    ResultSet out;
    out.affected = affectedRows(r.get());
    if (pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK) return out;
    out.columns = columnsOf(r.get());
    PgRows rows(std::move(r), out.columns);
    rows.fetch(out.cells, std::numeric_limits<std::size_t>::max());
    return out;
}

// A plain read outside a transaction streams (PgLiveStream). Anything else runs to its end at
// once; the stream then only turns rows into values as the dataset asks for them.
std::unique_ptr<RowStream> PostgresConnection::streamNative(std::string_view sql) {
    drainStreams();

    // Outside a transaction everything this session wrote is committed, so a reader sees it
    // too; inside one the read stays here.
    if (transactionDepth() == 0 && isPlainRead(sql)) {
        reconnectIfIdle();
        flushDeallocations();
        if (pq().PQtransactionStatus(conn_) == PQTRANS_IDLE)
            if (std::unique_ptr<RowStream> s = streamOnReader(sql)) return s;
    }

    // Two tries: the first may find a table whose column names are not known yet, which can
    // only be read while no statement runs.
    for (int attempt = 0; attempt < 2 && transactionDepth() == 0 && safeToRunAgain(sql);
         ++attempt) {
        reconnectIfIdle();
        flushDeallocations();
        if (pq().PQtransactionStatus(conn_) != PQTRANS_IDLE) break;
        const std::string text(sql);
        if (!pq().PQsendQuery(conn_, text.c_str())) break;  // the plain run reports it
        if (!pq().PQsetSingleRowMode(conn_)) {
            while (PGresult* r = pq().PQgetResult(conn_)) pq().PQclear(r);
            break;
        }
        PgResult first(pq().PQgetResult(conn_));
        const ExecStatusType status = first ? pq().PQresultStatus(first.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            std::string msg = errorText(conn_, first.get()), state = sqlState(first.get(), conn_);
            while (PGresult* r = pq().PQgetResult(conn_)) pq().PQclear(r);
            // A lost session: the plain run connects again and runs it once more.
            if (pq().PQstatus(conn_) == CONNECTION_BAD) break;
            throw DbError(msg, state);
        }
        std::vector<Oid> unknown = unknownTables(first.get());
        if (!unknown.empty()) {
            // Let go of this run (the server stops sending) before reading the catalogue.
            PgLiveStream(*this, conn_, std::move(first), {});
            for (Oid table : unknown) {
                try {
                    loadAttributes(table);
                } catch (const DbError&) {
                    attributes_[table];  // the names as the server gives them
                }
            }
            continue;
        }
        std::vector<ColumnInfo> columns = columnsOf(first.get());
        if (status == PGRES_TUPLES_OK) {  // no rows: the result is complete
            while (PGresult* r = pq().PQgetResult(conn_)) pq().PQclear(r);
            return std::make_unique<PgRows>(std::move(first), std::move(columns));
        }
        return std::make_unique<PgLiveStream>(*this, conn_, std::move(first), std::move(columns));
    }
    PgResult r = run(sql, {});
    std::vector<ColumnInfo> columns;
    if (pq().PQresultStatus(r.get()) == PGRES_TUPLES_OK) columns = columnsOf(r.get());
    return std::make_unique<PgRows>(std::move(r), std::move(columns));
}

PgResult PostgresConnection::run(std::string_view sql, std::span<const Value> params) {
    drainStreams(endsReads(sql));
    reconnectIfIdle();
    flushDeallocations();
    // A server restart (or a terminated session) shows only when the next statement fails.
    // When no transaction was open nothing was lost with the session: a read is run again on
    // a new session, once; a write reports the failure, since it may or may not have been done.
    const bool idle = transactionDepth() == 0 && pq().PQtransactionStatus(conn_) == PQTRANS_IDLE;
    PgResult r = runOnce(sql, params);
    if (succeeded(r.get())) {
        if (idle) rememberSetting(sql);
        return r;
    }
    if (!idle || pq().PQstatus(conn_) != CONNECTION_BAD || !safeToRunAgain(sql))
        throw DbError(errorText(conn_, r.get()), sqlState(r.get(), conn_));
    reconnectIfIdle();
    r = runOnce(sql, params);
    if (!succeeded(r.get())) throw DbError(errorText(conn_, r.get()), sqlState(r.get(), conn_));
    return r;
}

PgResult PostgresConnection::runOnce(std::string_view sql, std::span<const Value> params) {
    std::string text(sql);
    if (params.empty()) {
        // The simple protocol: no parameters, and a text of several statements is allowed.
        return PgResult(pq().PQexec(conn_, text.c_str()));
    }
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i].isNull()) continue;
        texts[i] = params[i].asString();
        values[i] = texts[i].c_str();
    }
    return runPrepared(text, values);
}

// Session settings (the schema search path, say) made outside a transaction are kept, and made
// again on a new session after the connection was lost and on each reader; RESET forgets them.
void PostgresConnection::rememberSetting(std::string_view sql) {
    std::string_view rest = sql;
    auto word = [&rest]() {
        while (!rest.empty() && static_cast<unsigned char>(rest.front()) <= ' ')
            rest.remove_prefix(1);
        std::size_t n = 0;
        while (n < rest.size() && static_cast<unsigned char>(rest[n]) > ' ') ++n;
        std::string w = foldCase(rest.substr(0, n));
        rest.remove_prefix(n);
        return w;
    };
    const std::string verb = word();
    if (verb == "reset") {
        // Back to the server's default: a new session needs nothing made again.
        std::string name = word();
        if (name.empty() || sql.find(';') != std::string_view::npos) return;
        ++settingsGeneration_;
        if (name == "all")
            settings_.clear();
        else
            std::erase_if(settings_, [&name](const auto& s) { return s.first == name; });
        return;
    }
    if (verb != "set") return;
    std::string name = word();
    if (name == "session") name = word();
    if (name.empty() || name == "local" || name == "transaction" || name == "characteristics" ||
        sql.find(';') != std::string_view::npos)
        return;
    ++settingsGeneration_;  // readers opened before are let go once free
    for (auto& [n, text] : settings_) {
        if (n == name) {
            text = std::string(sql);
            return;
        }
    }
    settings_.emplace_back(name, std::string(sql));
}

// Parameters are sent untyped, so the server takes each one's type from where it stands, as it
// does for a quoted literal in the same place.
PgResult PostgresConnection::runPrepared(const std::string& sql,
                                         const std::vector<const char*>& values) {
    const int n = static_cast<int>(values.size());
    for (int attempt = 0;; ++attempt) {
        const std::string& name = prepare(sql, n);
        PgResult r(pq().PQexecPrepared(conn_, name.c_str(), n, values.data(), nullptr, nullptr, 0));
        if (succeeded(r.get()) || attempt > 0) return r;
        // A plan made before another session changed a table may no longer fit it. Prepare
        // it afresh, once, when no transaction was aborted by the failure.
        std::string state = sqlState(r.get(), conn_);
        bool stalePlan = state == "0A000" || state == "42P01" || state == "26000";
        if (!stalePlan || pq().PQstatus(conn_) != CONNECTION_OK ||
            pq().PQtransactionStatus(conn_) != PQTRANS_IDLE)
            return r;
        forgetPrepared(sql);
        flushDeallocations();
    }
}

const std::string& PostgresConnection::prepare(const std::string& sql, int paramCount) {
    if (auto it = prepared_.find(sql); it != prepared_.end()) {
        lru_.splice(lru_.end(), lru_, it->second.age);
        return it->second.name;
    }
    if (prepared_.size() >= kPreparedLimit) {
        forgetPrepared(lru_.front());
        flushDeallocations();
    }
    std::string name = "kv_ps" + std::to_string(++preparedCounter_);
    PgResult r(pq().PQprepare(conn_, name.c_str(), sql.c_str(), paramCount, nullptr));
    if (!succeeded(r.get())) throw DbError(errorText(conn_, r.get()), sqlState(r.get(), conn_));
    lru_.push_back(sql);
    auto [it, inserted] = prepared_.emplace(sql, Prepared{std::move(name), std::prev(lru_.end())});
    return it->second.name;
}

void PostgresConnection::forgetPrepared(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) return;
    staleNames_.push_back(std::move(it->second.name));
    lru_.erase(it->second.age);
    prepared_.erase(it);
}

void PostgresConnection::dropAllPrepared() {
    prepared_.clear();
    lru_.clear();
    staleNames_.clear();
    deallocateAll_ = true;
}

void PostgresConnection::schemaChanged() {
    // Never throws: it runs on the way out of a failed statement too.
    dropAllPrepared();
    attributes_.clear();
    flushDeallocations();
}

// A catalog query of this backend's own, run in whatever transaction is open.
// Each is a read, so it is run again once on a new session when the old one was lost.
PgResult PostgresConnection::runInternal(const char* sql, std::vector<const char*> values) {
    drainStreams();
    for (int attempt = 0;; ++attempt) {
        reconnectIfIdle();
        const bool idle =
            transactionDepth() == 0 && pq().PQtransactionStatus(conn_) == PQTRANS_IDLE;
        PgResult r(pq().PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0));
        if (succeeded(r.get())) return r;
        if (attempt > 0 || !idle || pq().PQstatus(conn_) != CONNECTION_BAD)
            throw DbError(errorText(conn_, r.get()), sqlState(r.get(), conn_));
    }
}

std::vector<ColumnInfo> PostgresConnection::columnsOf(const PGresult* r) {
    const int cols = pq().PQnfields(r);
    std::vector<ColumnInfo> columns(static_cast<std::size_t>(cols));
    for (int c = 0; c < cols; ++c) {
        ColumnInfo& info = columns[c];
        info.name = pq().PQfname(r, c);
        info.kind = kindOf(pq().PQftype(r, c));
        // A column created with capitals is stored folded; the spelling it was created with
        // is kept as the column's comment.
        Oid table = pq().PQftable(r, c);
        int number = pq().PQftablecol(r, c);
        if (table != InvalidOid && number > 0) {
            const Attribute* a = attribute(table, number);
            if (a && !a->comment.empty() && a->name == info.name) {
                info.name = a->comment;
                info.spellingFixed = true;
            }
        }
    }
    return columns;
}

std::vector<Oid> PostgresConnection::unknownTables(const PGresult* r) {
    std::vector<Oid> out;
    for (int c = 0; c < pq().PQnfields(r); ++c) {
        Oid table = pq().PQftable(r, c);
        int number = pq().PQftablecol(r, c);
        if (table == InvalidOid || number <= 0) continue;
        auto it = attributes_.find(table);
        if ((it == attributes_.end() || !it->second.contains(number)) &&
            std::find(out.begin(), out.end(), table) == out.end())
            out.push_back(table);
    }
    return out;
}

const PostgresConnection::Attribute* PostgresConnection::attribute(Oid table, int column) {
    auto it = attributes_.find(table);
    if (it == attributes_.end() || !it->second.contains(column)) {
        // Unknown table, or a column added since the table was read.
        try {
            const Attributes& attrs = loadAttributes(table);
            auto a = attrs.find(column);
            return a == attrs.end() ? nullptr : &a->second;
        } catch (const DbError&) {
            return nullptr;  // the name as the server gives it is still a usable name
        }
    }
    return &it->second.at(column);
}

const PostgresConnection::Attributes& PostgresConnection::loadAttributes(Oid table) {
    std::string oid = std::to_string(table);
    PgResult r = runInternal(
        "select a.attnum, a.attname, d.description from pg_attribute a "
        "left join pg_description d on d.objoid = a.attrelid "
        "and d.classoid = 'pg_class'::regclass and d.objsubid = a.attnum "
        "where a.attrelid = $1::oid and a.attnum > 0 and not a.attisdropped",
        {oid.c_str()});
    Attributes attrs;
    for (int row = 0; row < pq().PQntuples(r.get()); ++row) {
        Attribute a;
        a.name = pq().PQgetvalue(r.get(), row, 1);
        if (!pq().PQgetisnull(r.get(), row, 2)) {
            std::string comment = pq().PQgetvalue(r.get(), row, 2);
            if (isSpellingOf(comment, a.name)) a.comment = std::move(comment);
        }
        attrs.emplace(std::atoi(pq().PQgetvalue(r.get(), row, 0)), std::move(a));
    }
    return attributes_[table] = std::move(attrs);
}

TableInfo PostgresConnection::describeTable(std::string_view name) {
    std::string exact(name);
    std::string folded = storedName(name, Backend::PostgreSQL);
    // The folded name is how the dialect layer creates every name; a name created quoted
    // with capitals by other means is still found by its exact spelling.
    PgResult r = runInternal(
        "select c.oid, c.relname, c.relkind from pg_class c "
        "where c.relname in ($1, $2) and c.relkind in ('r', 'p', 'v', 'm') "
        "and pg_table_is_visible(c.oid) order by c.relname = $1 desc limit 1",
        {folded.c_str(), exact.c_str()});
    TableInfo info;
    if (pq().PQntuples(r.get()) == 0) return info;
    std::string oid = pq().PQgetvalue(r.get(), 0, 0);
    info.name = pq().PQgetvalue(r.get(), 0, 1);
    char relkind = pq().PQgetvalue(r.get(), 0, 2)[0];
    info.kind = (relkind == 'v' || relkind == 'm') ? TableInfo::Kind::View : TableInfo::Kind::Table;

    PgResult cols = runInternal(
        "select a.attname from pg_attribute a where a.attrelid = $1::oid and a.attnum > 0 "
        "and not a.attisdropped order by a.attnum",
        {oid.c_str()});
    for (int row = 0; row < pq().PQntuples(cols.get()); ++row)
        info.columns.emplace_back(pq().PQgetvalue(cols.get(), row, 0));

    if (info.kind == TableInfo::Kind::Table) {
        PgResult key = runInternal(
            "select a.attname from pg_index i join pg_attribute a "
            "on a.attrelid = i.indrelid and a.attnum = i.indkey[0] "
            "where i.indrelid = $1::oid and i.indisprimary and i.indnkeyatts = 1",
            {oid.c_str()});
        if (pq().PQntuples(key.get()) > 0) info.keyColumn = pq().PQgetvalue(key.get(), 0, 0);
    } else {
        for (const std::string& c : info.columns) {
            if (equalsFolded(c, "id")) {
                info.keyColumn = c;
                break;
            }
        }
    }
    return info;
}

}  // namespace korvell::db
