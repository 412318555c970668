#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/connection.h"

namespace korvell::db {

class Query;

// One column of the current row of a Query, read as the screens read it.
class Field {
  public:
    Field(const Value* value, std::string name) : value_(value), name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool isNull() const { return !value_ || value_->isNull(); }
    std::string asString() const { return value_ ? value_->asString() : std::string(); }
    double asDouble() const { return value_ ? value_->asDouble() : 0.0; }
    std::int64_t asInt() const { return value_ ? value_->asInt() : 0; }
    bool asBool() const { return value_ && value_->asBool(); }
    DateTime asDate() const { return value_ ? value_->asDate() : DateTime{}; }
    Value value() const { return value_ ? *value_ : Value{}; }

  private:
    const Value* value_;  // null on an empty result
    std::string name_;
};

// The ADO-style dataset: statement text in lines, all rows held client-side with a cursor,
// columns by name (letter case ignored), and rows edited, appended and deleted in the one
// table or view the statement reads, found by that table's key.
class Query {
  public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Query(Connection& conn) : conn_(&conn) {}

    Connection& connection() const { return *conn_; }

    // Statement text.
    void close();
    void clearSql() { sql_.clear(); }
    void addSql(std::string_view line);
    void setSql(std::string_view text);
    const std::string& sql() const { return sql_; }

    // Runs the statement and holds its rows; the cursor stands on the first row.
    void open();
    // Runs the statement without a result; returns the rows it changed.
    std::int64_t execSql();
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    // Cursor, so that a walk ends on its last row: eof() turns true when next() is called on
    // the last row (the cursor stays there) and right after last(); bof() after first() and
    // when prior() is called on the first row.
    int recordCount() const;            // reads every row still to come
    int recNo() const { return row_; }  // 0-based
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);  // 0-based; clamped

    // Columns, hidden key excluded.
    int fieldCount() const { return visibleColumns_; }
    const std::string& fieldName(int index) const { return columns_.at(index).name; }
    Value::Kind fieldKind(int index) const { return columns_.at(index).kind; }
    bool hasField(std::string_view name) const { return findColumn(name).has_value(); }
    // DbError "字段 'x' 不存在" for a column the result lacks.
    Field field(std::string_view name) const;
    Field field(int index) const;
    // Direct cell access for grids: row and column 0-based.
    const Value& cell(int row, int column) const;

    // Rows arrive as they are needed: a grid shows the first ones while the rest wait.
    int fetchedCount() const { return rows_; }
    bool allFetched() const { return !stream_; }
    void fetchMore(int rows) const;

    // Writing through the dataset.
    void edit();
    void append();
    // On post an edited row writes only the fields whose value differs from the row as read,
    // so that two workstations editing different fields of one row both keep their change.
    void setField(std::string_view name, Value value);
    // The same, but written on post even when the value reads the same: for a command (clear
    // the password) that must hold whatever another workstation wrote meanwhile.
    void setFieldAlways(std::string_view name, Value value);
    void post();
    void cancel();
    void deleteCurrent();

  private:
    struct Column {
        std::string name;
        Value::Kind kind;
        std::string baseColumn;  // the target's column this result column writes, or empty
    };

    std::optional<int> findColumn(std::string_view name) const;
    bool fetchUpTo(int row) const;  // true when the row exists
    void fetchAll() const;
    void requireOpen() const;
    void resolveTarget();
    const Value* currentCell(int column) const;
    std::int64_t rowsReached(std::string sql, const std::vector<Value>& params);

    Connection* conn_;
    std::string sql_;
    State state_ = State::Inactive;
    mutable std::vector<Column> columns_;  // kinds settle as rows arrive
    int visibleColumns_ = 0;
    std::unordered_map<std::string, int> index_;  // folded name -> column
    // Rows live in chunks that never move once filled, reached through one pointer per row:
    // no copying as a long result grows, and a deleted row only leaves the index.
    Value* addRowSpace() const;              // room for one more row at the end of the last chunk
    std::vector<Value>& roomyChunk() const;  // the chunk rows go into next
    Value* rowAt(int row) const { return rowIndex_[static_cast<std::size_t>(row)]; }
    mutable std::vector<std::vector<Value>> chunks_;  // kept (emptied) across reopening
    mutable std::size_t usedChunks_ = 0;
    mutable std::vector<Value*> rowIndex_;
    mutable int rows_ = 0;
    mutable std::unique_ptr<RowStream> stream_;
    int row_ = 0;
    bool bof_ = true;
    bool eof_ = true;

    // Write target.
    bool targetResolved_ = false;
    std::string target_;     // table or view name
    std::string keyColumn_;  // target's key column
    int keyIndex_ = -1;      // result column holding the key
    std::vector<Value> editBuffer_;
    std::vector<bool> changed_;
};

}  // namespace korvell::db
