#include "db/connection.h"

#include <algorithm>
#include <iterator>

#include "db/fold.h"
#include "db/sendable.h"

namespace korvell::db {

namespace {
// Statement texts carry their values, so the cache would grow without end over a long day;
// it is simply emptied when it gets this big.
constexpr std::size_t kTranslationCacheLimit = 4096;
}  // namespace

void refuseNul(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) throw DbError(kNulRefused);
}

void refuseNul(std::span<const Value> values) {
    for (const Value& v : values)
        if (const std::string* t = v.textIf()) refuseNul(*t);
}

Connection::~Connection() = default;

std::string Connection::passwordVerifier(std::string_view, std::string_view) {
    throw DbError("this database keeps no passwords of its own");
}

// The returned reference points into the cache and dies when a later call empties it, so callers
// copy what they need across further statements.
const Translation& Connection::translate(std::string_view sql) {
    std::string key(sql);
    auto it = translations_.find(key);
    if (it != translations_.end()) return it->second;
    Translation t = translateSql(sql, backend());
    if (translations_.size() >= kTranslationCacheLimit) translations_.clear();
    return translations_.emplace(std::move(key), std::move(t)).first->second;
}

ResultSet Connection::exec(std::string_view sql) {
    refuseNul(sql);
    // Copy: a statement below may empty the cache (schema change) while we walk it.
    const Translation t = translate(sql);
    ResultSet result;
    std::int64_t affected = 0;
    bool haveRows = false;
    try {
        for (const std::string& stmt : t.statements) {
            ResultSet r = execNative(stmt);
            if (r.hasColumns()) {
                result = std::move(r);
                haveRows = true;
            } else {
                affected = r.affected;
            }
        }
    } catch (...) {
        // Earlier statements of the batch may already have changed the schema before one failed,
        // so the caches are dropped on this path too.
        if (t.changesSchema) {
            forgetTables();
            schemaChanged();
        }
        throw;
    }
    if (t.changesSchema) {
        forgetTables();
        schemaChanged();
    }
    // Without a result set, the count is that of the last statement, not a sum: two updates
    // changing 3 and 5 rows report 5.
    if (!haveRows) {
        result.affected = affected;
        return result;
    }
    if (!t.spellings.empty()) {
        for (ColumnInfo& c : result.columns) {
            if (c.spellingFixed) continue;
            auto s = t.spellings.find(foldCase(c.name));
            if (s != t.spellings.end()) c.name = s->second;
        }
    }
    return result;
}

namespace {

class MaterializedStream final : public RowStream {
  public:
    // columns_ is a copy that stream() may rename; r_.columns stays behind to give the row width.
    explicit MaterializedStream(ResultSet r) : r_(std::move(r)) { columns_ = r_.columns; }
    bool fetch(std::vector<Value>& cells, std::size_t maxRows) override {
        if (r_.columns.empty()) return false;
        std::size_t width = r_.columns.size();
        // With 3 columns, 30 cells and maxRows 4, 10 rows are available, n is 12 cells, and true
        // is returned because 18 remain.
        std::size_t available = (r_.cells.size() - pos_) / width;
        std::size_t n = std::min(available, maxRows) * width;
        // When the first call takes everything into an empty vector, the whole buffer is handed
        // over instead of moving cell by cell.
        if (pos_ == 0 && n == r_.cells.size() && cells.empty()) {
            cells = std::move(r_.cells);
            r_.cells.clear();
            pos_ = 0;
            return false;
        }
        cells.insert(cells.end(), std::make_move_iterator(r_.cells.begin() + pos_),
                     std::make_move_iterator(r_.cells.begin() + pos_ + n));
        pos_ += n;
        return pos_ < r_.cells.size();
    }
    bool done() const override { return pos_ >= r_.cells.size(); }

  private:
    ResultSet r_;
    std::size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<RowStream> Connection::streamNative(std::string_view sql) {
    return std::make_unique<MaterializedStream>(execNative(sql));
}

std::unique_ptr<RowStream> Connection::stream(std::string_view sql) {
    refuseNul(sql);
    const Translation& t = translate(sql);
    // A scratch table may be the session's own (TEMP): no other session would see it.
    if (t.statements.size() != 1 || t.changesSchema || t.namesScratchTable)
        return std::make_unique<MaterializedStream>(exec(sql));
    drainStreams();
    auto spellings = t.spellings;  // the cache may be emptied before we use it
    std::unique_ptr<RowStream> s = streamNative(t.statements.front());
    if (!spellings.empty()) {
        for (ColumnInfo& c : s->columns()) {
            if (c.spellingFixed) continue;
            auto it = spellings.find(foldCase(c.name));
            if (it != spellings.end()) c.name = it->second;
        }
    }
    return s;
}

void Connection::drainStreams(bool readersToo) {
    // Draining removes nothing from the list; streams leave it when destroyed.
    for (LiveStream* s : liveStreams_)
        if (readersToo || !s->onSessionOfItsOwn() || s->openLong()) s->drain();
}

void Connection::detachStreams() {
    for (LiveStream* s : liveStreams_) {
        // A stream on a session of its own goes on reading after the connection is gone.
        if (!s->onSessionOfItsOwn()) {
            try {
                s->drain();
            } catch (const DbError&) {
                s->release();
            }
        }
        s->conn_ = nullptr;
    }
    liveStreams_.clear();
}

void LiveStream::drain() {
    if (finished_) return;
    // Set before reading, so a drain that fails is not attempted again.
    finished_ = true;
    try {
        while (readRows(buffer_, 1024)) {
        }
    } catch (...) {
        release();
        throw;
    }
}

bool LiveStream::fetch(std::vector<Value>& cells, std::size_t maxRows) {
    std::size_t width = columns_.size();
    if (width == 0) return false;
    // Drained rows come first. With 2 columns, 10 cells, position 4 and maxRows 2, 4 cells move
    // and the position becomes 8.
    if (bufferPos_ < buffer_.size()) {
        std::size_t n = std::min((buffer_.size() - bufferPos_) / width, maxRows) * width;
        cells.insert(cells.end(), std::make_move_iterator(buffer_.begin() + bufferPos_),
                     std::make_move_iterator(buffer_.begin() + bufferPos_ + n));
        bufferPos_ += n;
        if (bufferPos_ >= buffer_.size()) {
            buffer_.clear();
            bufferPos_ = 0;
            return !finished_;
        }
        return true;
    }
    if (finished_) return false;
    // The last call may append rows and still return false, so callers must use the cells before
    // testing the result.
    if (!readRows(cells, maxRows)) finished_ = true;
    return !finished_;
}

const TableInfo& Connection::tableInfo(std::string_view name) {
    std::string key = foldCase(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) return it->second;
    return tables_.emplace(std::move(key), describeTable(name)).first->second;
}

void Connection::begin() {
    if (txDepth_ == 0)
        execNative(backend() == Backend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
    else
        execNative("SAVEPOINT kv_sp" + std::to_string(txDepth_));
    // Counted only after the statement succeeded. The second level creates kv_sp1, which commit()
    // at depth 2 releases as txDepth_ - 1.
    ++txDepth_;
}

void Connection::commit() {
    if (txDepth_ == 0) throw DbError("没有进行中的事务");
    if (txDepth_ == 1)
        execNative("COMMIT");
    else
        execNative("RELEASE SAVEPOINT kv_sp" + std::to_string(txDepth_ - 1));
    // If COMMIT throws, the depth stays, and Transaction's destructor still attempts a rollback.
    --txDepth_;
}

void Connection::rollback() {
    if (txDepth_ == 0) throw DbError("没有进行中的事务");
    // Lowered first, so the level counts as left even if the statement throws, and the new depth
    // is the savepoint's number.
    --txDepth_;
    if (txDepth_ == 0) {
        execNative("ROLLBACK");
    } else {
        execNative("ROLLBACK TO SAVEPOINT kv_sp" + std::to_string(txDepth_));
        // ROLLBACK TO undoes the work but keeps the savepoint itself, so it is released
        // separately.
        execNative("RELEASE SAVEPOINT kv_sp" + std::to_string(txDepth_));
    }
    // A rolled-back schema change leaves the cached descriptions stale.
    forgetTables();
    schemaChanged();
}

}  // namespace korvell::db
