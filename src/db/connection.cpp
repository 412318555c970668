#include "db/connection.h"

#include "db/fold.h"

namespace korvell::db {

namespace {
// Statement texts carry their values, so the cache would grow without end over a long day;
// it is simply emptied when it gets this big.
constexpr std::size_t kTranslationCacheLimit = 4096;
}  // namespace

Connection::~Connection() = default;

const Translation& Connection::translate(std::string_view sql) {
    std::string key(sql);
    auto it = translations_.find(key);
    if (it != translations_.end()) return it->second;
    Translation t = translateSql(sql, backend());
    if (translations_.size() >= kTranslationCacheLimit) translations_.clear();
    return translations_.emplace(std::move(key), std::move(t)).first->second;
}

ResultSet Connection::exec(std::string_view sql) {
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
    ++txDepth_;
}

void Connection::commit() {
    if (txDepth_ == 0) throw DbError("没有进行中的事务");
    if (txDepth_ == 1)
        execNative("COMMIT");
    else
        execNative("RELEASE SAVEPOINT kv_sp" + std::to_string(txDepth_ - 1));
    --txDepth_;
}

void Connection::rollback() {
    if (txDepth_ == 0) throw DbError("没有进行中的事务");
    --txDepth_;
    if (txDepth_ == 0) {
        execNative("ROLLBACK");
    } else {
        execNative("ROLLBACK TO SAVEPOINT kv_sp" + std::to_string(txDepth_));
        execNative("RELEASE SAVEPOINT kv_sp" + std::to_string(txDepth_));
    }
    // A rolled-back schema change leaves the cached descriptions stale.
    forgetTables();
    schemaChanged();
}

}  // namespace korvell::db
