#include "db/query.h"

#include <algorithm>

#include "db/fold.h"
#include "db/sendable.h"

namespace korvell::db {

namespace {

constexpr const char* kHiddenKey = "kv_rowkey";
// Rows read when a dataset opens: enough for the first screenful of any grid.
constexpr int kFirstChunk = 256;
// Rows per storage chunk.
constexpr std::size_t kChunkRows = 1024;

std::string nativeIdent(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

DbError notFound(std::string_view name) {
    return DbError("字段 '" + std::string(name) + "' 不存在");
}

// Whether writing v over the stored `was` would store the same thing: such a field counts as
// unchanged, so that a screen setting every field of its editor writes only what was edited
// and leaves other workstations' edits of the other fields in place.
bool sameStored(const Value& was, const Value& v) {
    if (was == v) return true;
    using K = Value::Kind;
    auto numeric = [](const Value& x) { return x.kind() == K::Int || x.kind() == K::Float; };
    if (numeric(was) && numeric(v)) return was.asDouble() == v.asDouble();
    if ((was.kind() == K::Date && v.kind() == K::Text) ||
        (was.kind() == K::Text && v.kind() == K::Date)) {
        DateTime a = was.asDate(), b = v.asDate();
        return a.valid() && a == b;
    }
    return false;
}

}  // namespace

void Query::close() {
    state_ = State::Inactive;
    columns_.clear();
    index_.clear();
    stream_.reset();
    // A refreshed list reuses its storage instead of asking the system for it again.
    for (std::size_t i = 0; i < usedChunks_; ++i) chunks_[i].clear();
    usedChunks_ = 0;
    rowIndex_.clear();
    rows_ = row_ = 0;
    bof_ = eof_ = true;
    visibleColumns_ = 0;
    target_.clear();
    keyColumn_.clear();
    keyIndex_ = -1;
    editBuffer_.clear();
    changed_.clear();
}

void Query::addSql(std::string_view line) {
    if (!sql_.empty()) sql_ += '\n';
    sql_ += line;
}

void Query::setSql(std::string_view text) {
    sql_ = text;
}

void Query::open() {
    close();
    // Find the one table or view the statement reads, so rows can be written back by key.
    std::string text = sql_;
    std::optional<SingleSource> source;
    try {
        source = parseSingleSource(sql_);
    } catch (const DbError&) {
        // Not parsable here; the backend reports what is wrong with it below.
    }
    const TableInfo* info = nullptr;
    bool hiddenKey = false;
    std::string keyOutput;
    if (source) {
        info = &conn_->tableInfo(source->table);
        if (info->kind == TableInfo::Kind::Missing || info->keyColumn.empty()) {
            info = nullptr;
        } else {
            for (const SelectItem& item : source->items) {
                if (item.kind == SelectItem::Kind::Star) keyOutput = info->keyColumn;
                if (item.kind == SelectItem::Kind::Column &&
                    equalsFolded(item.column, info->keyColumn) && keyOutput.empty())
                    keyOutput = item.outputName;
            }
            std::string qualifier = source->alias.empty() ? std::string() : source->alias + ".";
            if (keyOutput.empty()) {
                text = addSelectColumn(sql_, qualifier + "[" + info->keyColumn + "]", kHiddenKey);
                keyOutput = kHiddenKey;
                hiddenKey = true;
            }
            // Rows of a table come in key order, the order they were added in, which screens
            // rely on (PostgreSQL moves an updated row to the end).
            if (!source->ordered && info->kind == TableInfo::Kind::Table) {
                while (!text.empty() &&
                       (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == ';'))
                    text.pop_back();
                text += "\n order by " + qualifier + "[" + info->keyColumn + "]";
            }
        }
    }

    std::unique_ptr<RowStream> stream = conn_->stream(text);
    const int ncol = static_cast<int>(stream->columns().size());
    columns_.reserve(ncol);
    for (int i = 0; i < ncol; ++i) {
        columns_.push_back({stream->columns()[i].name, stream->columns()[i].kind, {}});
        index_.emplace(foldCase(columns_.back().name), i);
    }
    visibleColumns_ = hiddenKey ? ncol - 1 : ncol;
    if (ncol > 0) {
        stream_ = std::move(stream);
        fetchMore(kFirstChunk);
        // Kinds of expression columns are known once rows were seen.
        if (stream_)
            for (int i = 0; i < ncol; ++i) columns_[i].kind = stream_->columns()[i].kind;
    }

    if (info && ncol > 0) {
        target_ = info->name;
        keyColumn_ = info->keyColumn;
        if (auto k = findColumn(keyOutput)) keyIndex_ = *k;
        // Map every result column to the target column it writes.
        for (Column& col : columns_) {
            std::string base;
            bool matched = false;
            for (const SelectItem& item : source->items) {
                if (item.kind == SelectItem::Kind::Star) continue;
                if (equalsFolded(item.outputName, col.name)) {
                    matched = true;
                    if (item.kind == SelectItem::Kind::Column) base = item.column;
                    break;
                }
            }
            if (!matched) base = col.name;  // from "*"
            if (!base.empty()) {
                // A name too long for PostgreSQL is stored shortened (dialect.h): the result
                // gives it as written, the table as stored.
                const std::string stored = storedName(base, conn_->backend());
                auto it = std::find_if(
                    info->columns.begin(), info->columns.end(),
                    [&](const std::string& c) { return equalsFolded(c, base) || c == stored; });
                col.baseColumn = it != info->columns.end() ? *it : std::string();
            }
        }
        if (keyIndex_ < 0) target_.clear();
    }
    state_ = State::Browse;
    first();
}

std::int64_t Query::execSql() {
    close();
    return conn_->exec(sql_).affected;
}

void Query::fetchMore(int rows) const {
    if (!stream_ || rows <= 0) return;
    const std::size_t ncol = columns_.size();
    bool more = true;
    std::size_t wanted = static_cast<std::size_t>(rows);
    while (more && wanted > 0) {
        std::vector<Value>& chunk = roomyChunk();
        std::size_t before = chunk.size();
        std::size_t room = (chunk.capacity() - before) / ncol;
        more = stream_->fetch(chunk, std::min(room, wanted));
        for (std::size_t at = before; at + ncol <= chunk.size(); at += ncol)
            rowIndex_.push_back(chunk.data() + at);
        wanted -= std::min(wanted, (chunk.size() - before) / ncol);
    }
    rows_ = static_cast<int>(rowIndex_.size());
    if (!more) {
        // Kinds of expression columns are known once rows were seen: keep them when the stream
        // ends (a short result ends within the first chunk).
        for (std::size_t i = 0; i < ncol; ++i) columns_[i].kind = stream_->columns()[i].kind;
        stream_.reset();
    }
}

std::vector<Value>& Query::roomyChunk() const {
    const std::size_t ncol = columns_.size();
    if (usedChunks_ > 0) {
        std::vector<Value>& last = chunks_[usedChunks_ - 1];
        if (last.capacity() - last.size() >= ncol) return last;
    }
    if (usedChunks_ == chunks_.size()) chunks_.emplace_back();
    std::vector<Value>& next = chunks_[usedChunks_++];
    next.reserve(kChunkRows * ncol);
    return next;
}

Value* Query::addRowSpace() const {
    const std::size_t ncol = columns_.size();
    std::vector<Value>& chunk = roomyChunk();
    std::size_t at = chunk.size();
    chunk.resize(at + ncol);
    return chunk.data() + at;
}

bool Query::fetchUpTo(int row) const {
    while (row >= rows_ && stream_) fetchMore(std::max(kFirstChunk, row + 1 - rows_));
    return row < rows_;
}

void Query::fetchAll() const {
    while (stream_) fetchMore(1 << 16);
}

int Query::recordCount() const {
    fetchAll();
    return rows_;
}

void Query::requireOpen() const {
    if (state_ == State::Inactive) throw DbError("数据集未打开");
}

void Query::first() {
    row_ = 0;
    bof_ = true;
    eof_ = rows_ == 0;
}

void Query::next() {
    if (fetchUpTo(row_ + 1)) {
        ++row_;
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void Query::prior() {
    if (row_ > 0) {
        --row_;
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void Query::last() {
    fetchAll();
    row_ = rows_ > 0 ? rows_ - 1 : 0;
    eof_ = true;
    bof_ = rows_ == 0;
}

void Query::moveTo(int row) {
    fetchUpTo(row);
    row_ = std::clamp(row, 0, rows_ > 0 ? rows_ - 1 : 0);
    bof_ = eof_ = rows_ == 0;
}

std::optional<int> Query::findColumn(std::string_view name) const {
    auto it = index_.find(foldCase(name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

const Value* Query::currentCell(int column) const {
    if (state_ == State::Edit || state_ == State::Insert) return &editBuffer_[column];
    if (rows_ == 0) return nullptr;
    return rowAt(row_) + column;
}

Field Query::field(std::string_view name) const {
    requireOpen();
    auto idx = findColumn(name);
    if (!idx) throw notFound(name);
    return Field(currentCell(*idx), columns_[*idx].name);
}

Field Query::field(int index) const {
    requireOpen();
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        throw DbError("字段序号 " + std::to_string(index) + " 超出范围");
    return Field(currentCell(index), columns_[index].name);
}

const Value& Query::cell(int row, int column) const {
    if (row < 0 || !fetchUpTo(row) || column < 0 || column >= static_cast<int>(columns_.size()))
        throw DbError("行 " + std::to_string(row) + " 列 " + std::to_string(column) + " 超出范围");
    return rowAt(row)[column];
}

void Query::edit() {
    requireOpen();
    if (state_ != State::Browse) return;
    if (rows_ == 0) throw DbError("数据集为空，不能修改");
    const Value* begin = rowAt(row_);
    editBuffer_.assign(begin, begin + columns_.size());
    changed_.assign(columns_.size(), false);
    state_ = State::Edit;
}

void Query::append() {
    requireOpen();
    if (state_ != State::Browse) post();
    editBuffer_.assign(columns_.size(), Value{});
    changed_.assign(columns_.size(), false);
    state_ = State::Insert;
}

void Query::setField(std::string_view name, Value value) {
    if (state_ != State::Edit && state_ != State::Insert) throw DbError("数据集不在编辑或插入状态");
    auto idx = findColumn(name);
    if (!idx) throw notFound(name);
    // Measured against the row as read, so that setting a field back undoes the change.
    changed_[*idx] = state_ == State::Insert || !sameStored(rowAt(row_)[*idx], value);
    editBuffer_[*idx] = std::move(value);
}

void Query::setFieldAlways(std::string_view name, Value value) {
    setField(name, std::move(value));
    changed_[*findColumn(name)] = true;
}

void Query::cancel() {
    if (state_ == State::Edit || state_ == State::Insert) state_ = State::Browse;
    editBuffer_.clear();
    changed_.clear();
}

void Query::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (target_.empty()) throw DbError("此数据集不能更新：语句不是读取单个表或视图");
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (changed_[i]) refuseNul(std::span<const Value>(&editBuffer_[i], 1));

    std::vector<Value> params;
    std::string cols;
    std::string assigns;
    std::string marks;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!changed_[i]) continue;
        const std::string& base = columns_[i].baseColumn;
        if (base.empty()) throw DbError("字段 '" + columns_[i].name + "' 不能修改");
        params.push_back(editBuffer_[i]);
        std::string mark = conn_->placeholder(static_cast<int>(params.size()));
        if (!cols.empty()) {
            cols += ", ";
            assigns += ", ";
            marks += ", ";
        }
        cols += nativeIdent(base);
        assigns += nativeIdent(base) + " = " + mark;
        marks += mark;
    }

    if (state_ == State::Edit) {
        if (!params.empty()) {
            params.push_back(rowAt(row_)[keyIndex_]);
            std::string sql = "UPDATE " + nativeIdent(target_) + " SET " + assigns + " WHERE " +
                              nativeIdent(keyColumn_) + " = " +
                              conn_->placeholder(static_cast<int>(params.size()));
            if (rowsReached(sql, params) == 0)
                throw DbError("找不到要更新的记录：它可能已被其他用户修改或删除");
            std::copy(editBuffer_.begin(), editBuffer_.end(), rowAt(row_));
        }
    } else {
        fetchAll();  // a new row goes after every row of the result
        const TableInfo& info = conn_->tableInfo(target_);
        // SQLite does not report keys through RETURNING for views with INSTEAD OF triggers.
        bool returning =
            !(conn_->backend() == Backend::SQLite && info.kind == TableInfo::Kind::View);
        std::string sql = "INSERT INTO " + nativeIdent(target_) +
                          (params.empty() ? std::string(" DEFAULT VALUES")
                                          : " (" + cols + ") VALUES (" + marks + ")");
        if (returning) sql += " RETURNING " + nativeIdent(keyColumn_);
        ResultSet r = conn_->execNative(sql, params);
        if (returning && r.rowCount() == 1 && !changed_[keyIndex_])
            editBuffer_[keyIndex_] = r.at(0, 0);
        Value* space = addRowSpace();
        std::copy(editBuffer_.begin(), editBuffer_.end(), space);
        rowIndex_.push_back(space);
        ++rows_;
        row_ = rows_ - 1;
        bof_ = eof_ = false;
    }
    state_ = State::Browse;
    editBuffer_.clear();
    changed_.clear();
}

// Runs an UPDATE or DELETE of the target by key and returns the rows it reached. Through a view
// the count of changed rows says nothing (SQLite counts none for INSTEAD OF triggers), so the
// statement returns a row for each view row the trigger handled instead, on both backends.
std::int64_t Query::rowsReached(std::string sql, const std::vector<Value>& params) {
    if (conn_->tableInfo(target_).kind != TableInfo::Kind::View)
        return conn_->execNative(sql, params).affected;
    sql += " RETURNING 1";
    return static_cast<std::int64_t>(conn_->execNative(sql, params).rowCount());
}

void Query::deleteCurrent() {
    requireOpen();
    if (state_ == State::Insert) {
        cancel();  // the row was never written
        return;
    }
    if (state_ == State::Edit) cancel();
    if (rows_ == 0) throw DbError("数据集为空，不能删除");
    if (target_.empty()) throw DbError("此数据集不能删除：语句不是读取单个表或视图");
    std::vector<Value> params{rowAt(row_)[keyIndex_]};
    if (rowsReached("DELETE FROM " + nativeIdent(target_) + " WHERE " + nativeIdent(keyColumn_) +
                        " = " + conn_->placeholder(1),
                    params) == 0)
        throw DbError("找不到要删除的记录：它可能已被其他用户删除");
    rowIndex_.erase(rowIndex_.begin() + row_);
    --rows_;
    if (row_ >= rows_) row_ = rows_ > 0 ? rows_ - 1 : 0;
    eof_ = bof_ = rows_ == 0;
}

}  // namespace korvell::db
