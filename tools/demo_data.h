#pragma once

// A small, believable garment factory written into an empty database: master data, operators
// with rights, and orders carried through review, route, bill of materials with allocation,
// the five plan kinds, purchase plans, receipts, issues and progress reports, dated around
// today. The rows are written the way the screens write them, so every screen's statements
// find what they expect; they go in through the data layer as prepared, batched inserts in
// one transaction, so that a large scale stays quick.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/value.h"

namespace korvell::demo {

// Orders at scale 1. Each order that went all the way has about 30 matrix cells, 15
// bill-of-materials lines, 50 plan lines, 20 plan reports, 10 purchase entries, 20 receipts,
// 20 issues and 30 garment reports, so that scale N gives about those figures times 12 × N
// (the newest 5% or so of a large scale stop at earlier steps).
inline constexpr int kOrdersPerScale = 12;

// Raised when the database already holds data of its own (any order, customer, supplier,
// material, category, matrix title or process, or an operator besides admin).
class DemoError : public std::runtime_error {
  public:
    explicit DemoError(const std::string& message) : std::runtime_error(message) {}
};

// Called now and then with what is being written and how far the orders are.
using ProgressFn = std::function<void(std::string_view step, std::size_t done, std::size_t total)>;

struct DemoOptions {
    int scale = 1;
    // The day the data is dated around (orders end on it); today's local date when invalid.
    db::DateTime today{};
    std::uint64_t seed = 20261218;
};

// True when the database holds no data beyond the rows a new schema brings.
bool IsEmptyDatabase(db::Connection& conn);

// Fills an empty database (the schema created, nothing else); DemoError otherwise. Everything
// goes in one transaction. Returns the rows written per table.
std::map<std::string, std::int64_t> FillDemo(db::Connection& conn, const DemoOptions& options,
                                             const ProgressFn& progress = {});
inline std::map<std::string, std::int64_t> FillDemo(db::Connection& conn, int scale,
                                                    const ProgressFn& progress = {}) {
    DemoOptions o;
    o.scale = scale;
    return FillDemo(conn, o, progress);
}

// Sets a PostgreSQL identity counter past the greatest key of its table (nothing on SQLite,
// whose counters follow the keys written). Used after rows were written with their keys.
void ResetIdentity(db::Connection& conn, std::string_view table, std::string_view column = "id");

}  // namespace korvell::demo
