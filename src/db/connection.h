#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/backend.h"
#include "db/dialect.h"
#include "db/error.h"
#include "db/value.h"

namespace korvell::db {

struct ColumnInfo {
    std::string name;  // as the result names it (spelling restored on PostgreSQL)
    Value::Kind kind = Value::Kind::Text;
    bool spellingFixed = false;  // the backend already restored the created spelling
};

// The rows of one statement, held client-side, row-major.
struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<Value> cells;
    std::int64_t affected = 0;  // rows changed by an INSERT/UPDATE/DELETE
    bool hasColumns() const { return !columns.empty(); }
    std::size_t rowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
    const Value& at(std::size_t row, std::size_t col) const {
        return cells[row * columns.size() + col];
    }
};

// Rows of a result read as they are needed, so a long list shows at once.
class RowStream {
  public:
    virtual ~RowStream() = default;
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    std::vector<ColumnInfo>& columns() { return columns_; }
    // Appends up to maxRows rows (row-major) to cells; false once no row is left.
    virtual bool fetch(std::vector<Value>& cells, std::size_t maxRows) = 0;
    virtual bool done() const = 0;

  protected:
    std::vector<ColumnInfo> columns_;
};

// What the dataset needs to know of a table or view it writes to.
struct TableInfo {
    enum class Kind { Missing, Table, View };
    Kind kind = Kind::Missing;
    std::string name;                  // the stored name
    std::vector<std::string> columns;  // stored column names, in order
    std::string keyColumn;             // declared primary key (one column); for a view, "id"
};

// Called (on the waiting thread) when a statement starts waiting for a database file another
// program holds; the GUI shows its busy cursor. Null for none.
void SetBusyWaitHook(void (*hook)());

// One open database. Statements come in the server dialect the screens write (see dialect.h)
// and are translated, cached per text, before they run.
class Connection {
  public:
    virtual ~Connection();

    // Creates the file when it does not exist.
    static std::unique_ptr<Connection> openSqlite(const std::string& path);
    // conninfo is a libpq keyword/value string; compose it with postgresConnInfo().
    static std::unique_ptr<Connection> openPostgres(const std::string& conninfo);

    virtual Backend backend() const = 0;

    // Runs a statement (or batch) of the server dialect. The result is that of the last
    // statement of the batch that returns columns; DbError on failure.
    ResultSet exec(std::string_view sql);

    // Runs a statement of the server dialect and returns its rows as a stream. Any other
    // statement on the connection first reads the rest of every open stream into memory, so
    // streams never hold up writes or schema changes.
    std::unique_ptr<RowStream> stream(std::string_view sql);

    // Runs one statement in the backend's own dialect. Parameters bind to placeholder(1..n).
    virtual ResultSet execNative(std::string_view sql, std::span<const Value> params = {}) = 0;
    virtual std::string placeholder(int index) const = 0;

    // A SCRAM verifier of password for the given role, computed by the client library: a
    // password is set with it, so its clear text never reaches the server (nor its log).
    // DbError on a backend without roles.
    virtual std::string passwordVerifier(std::string_view password, std::string_view role);

    // The translated form of a server-dialect statement, cached per text.
    const Translation& translate(std::string_view sql);

    // Table or view by name as a statement writes it (letter case ignored), cached until the
    // next statement that changes the schema.
    const TableInfo& tableInfo(std::string_view name);

    // Forget what is known of tables and prepared statements, after statements that changed
    // the schema ran through execNative().
    void invalidateSchema() {
        forgetTables();
        schemaChanged();
    }

    // Transactions nest: the outermost begins and commits, inner levels use savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return txDepth_; }

  protected:
    Connection() = default;
    virtual TableInfo describeTable(std::string_view name) = 0;
    // A stream over one native statement; the default reads every row at once.
    virtual std::unique_ptr<RowStream> streamNative(std::string_view sql);
    // Backends that stream for real call this before running anything else, and
    // detachStreams() before they close. Streams read on a session of their own hold up
    // nothing here and are drained only when readersToo (before a statement whose locks
    // would wait for their reads to end) or when they have been open long.
    void drainStreams(bool readersToo = false);
    void detachStreams();
    friend class LiveStream;
    void streamOpened(class LiveStream* s) { liveStreams_.push_back(s); }
    void streamClosed(class LiveStream* s) { liveStreams_.remove(s); }
    // Called after a statement that changed the schema.
    virtual void schemaChanged() {}
    void forgetTables() { tables_.clear(); }

  private:
    std::unordered_map<std::string, Translation> translations_;
    std::unordered_map<std::string, TableInfo> tables_;
    int txDepth_ = 0;
    std::list<class LiveStream*> liveStreams_;
};

// A stream that still holds a statement open on its connection. It registers itself, and the
// connection makes it read its remaining rows into memory before another statement runs.
class LiveStream : public RowStream {
  public:
    explicit LiveStream(Connection& conn) : conn_(&conn) { conn_->streamOpened(this); }
    ~LiveStream() override {
        if (conn_) conn_->streamClosed(this);
    }
    bool fetch(std::vector<Value>& cells, std::size_t maxRows) final;
    bool done() const final { return finished_ && bufferPos_ >= buffer_.size(); }
    // Reads every row left into the buffer and lets go of the statement.
    void drain();

  protected:
    // True when the statement runs on a session of its own, not on the connection's: it
    // outlives the connection and holds up only statements that wait for its locks.
    virtual bool onSessionOfItsOwn() const { return false; }
    // For such a stream: read its rest at the connection's next statement anyway (it has kept
    // its view of the data long enough).
    virtual bool openLong() const { return false; }
    // Reads up to maxRows rows from the statement; false when it is exhausted (and released).
    virtual bool readRows(std::vector<Value>& cells, std::size_t maxRows) = 0;
    // Releases the statement early.
    virtual void release() = 0;

  private:
    friend class Connection;
    Connection* conn_;
    bool finished_ = false;
    std::vector<Value> buffer_;  // rows drained ahead of the reader
    std::size_t bufferPos_ = 0;
};

// A libpq conninfo for the program's database on a server given as "host" or "host:port".
// Every value is quoted, so a password or host name cannot add options of its own.
std::string postgresConnInfo(std::string_view server, std::string_view password,
                             std::string_view database = "wqdata", std::string_view user = "wq");

// Loads the PostgreSQL client library (file: the default libpq.so.5 when null) and lets it go
// again; DbError "PostgreSQL 客户端库未安装（libpq5）..." when it cannot be loaded. The library is
// otherwise loaded by the first openPostgres(), never at start-up.
void checkPostgresClientLibrary(const char* file = nullptr);

// Runs a group of statements as one unit: rolls back unless commit() was called.
class Transaction {
  public:
    explicit Transaction(Connection& conn) : conn_(conn) { conn_.begin(); }
    ~Transaction() {
        if (!done_) {
            try {
                conn_.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        conn_.commit();
        done_ = true;
    }

  private:
    Connection& conn_;
    bool done_ = false;
};

}  // namespace korvell::db
