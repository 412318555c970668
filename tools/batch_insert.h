#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/value.h"

namespace korvell::demo {

// Rows for one table, sent as multi-row INSERT statements with the values as parameters. The
// statement text is the same for every full batch, so the backend prepares it once. Rows
// written are added to counts under the table's name. flush() sends what is left; nothing is
// sent on destruction (an error may be on its way).
class BatchInsert {
  public:
    BatchInsert(db::Connection& conn, std::string table, std::vector<std::string> columns,
                std::map<std::string, std::int64_t>& counts)
        : conn_(conn), table_(std::move(table)), columns_(std::move(columns)), counts_(counts) {
        // PostgreSQL answers each statement over the network: many rows per statement. SQLite
        // runs in the process, where short prepared statements run again and again are quickest.
        perStatement_ =
            conn_.backend() == db::Backend::PostgreSQL
                ? std::max<std::size_t>(1, 4000 / std::max<std::size_t>(1, columns_.size()))
                : 16;
        buffer_.reserve(perStatement_ * columns_.size());
        fullText_ = text(perStatement_);
    }
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    void add(std::initializer_list<db::Value> row) {
        if (row.size() != columns_.size())
            throw std::logic_error("wrong number of values for " + table_);
        buffer_.insert(buffer_.end(), row.begin(), row.end());
        if (buffer_.size() == perStatement_ * columns_.size()) flush();
    }
    // One row from a row-major array of exactly columns().size() values.
    void add(const db::Value* row) {
        buffer_.insert(buffer_.end(), row, row + columns_.size());
        if (buffer_.size() == perStatement_ * columns_.size()) flush();
    }

    void flush() {
        if (buffer_.empty()) return;
        const std::size_t rows = buffer_.size() / columns_.size();
        conn_.execNative(rows == perStatement_ ? fullText_ : text(rows), buffer_);
        counts_[table_] += static_cast<std::int64_t>(rows);
        buffer_.clear();
    }

    const std::vector<std::string>& columns() const { return columns_; }

  private:
    std::string text(std::size_t rows) const {
        std::string sql = "INSERT INTO " + table_ + " (";
        for (std::size_t c = 0; c < columns_.size(); ++c) sql += (c ? ", " : "") + columns_[c];
        sql += ") VALUES ";
        int p = 0;
        for (std::size_t r = 0; r < rows; ++r) {
            sql += r ? ",(" : "(";
            for (std::size_t c = 0; c < columns_.size(); ++c)
                sql += (c ? "," : "") + conn_.placeholder(++p);
            sql += ")";
        }
        return sql;
    }

    db::Connection& conn_;
    std::string table_;
    std::vector<std::string> columns_;
    std::map<std::string, std::int64_t>& counts_;
    std::size_t perStatement_;
    std::string fullText_;
    std::vector<db::Value> buffer_;
};

}  // namespace korvell::demo
