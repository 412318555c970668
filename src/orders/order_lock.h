#pragma once

// The order's lock, which every writer of an order or of what hangs under it (its matrix, its
// review, its bill of materials, its plans, reports on its plan lines) takes first inside its
// transaction: the order's delete, the other writers of the same order and it then run one
// after another, and each checks again what its screen saw before it writes.

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "db/query.h"

namespace korvell::orders {

// The refusals of a writer whose order changed under it.
inline constexpr const char* kOrderGone = "该订单已经不存在，无法保存！";
inline constexpr const char* kChangedElsewhere = "该订单已被其他用户修改，请重新打开后再操作！";

// Takes the order's key ("xsdd", number), before any other key. Call inside a
// db::Transaction: no other workstation writes the order until it ends.
void LockOrder(db::Connection& conn, std::string_view order);

// Whether the order is still in xsdd.
bool OrderExists(db::Query& q, std::string_view order);

// An order as stored, read under its key.
struct StoredOrder {
    bool exists = false;
    std::int64_t version = 0;  // xsdd.bb
    bool reviewed = false;     // its review row names a reviewer
};
// LockOrder, then the order as stored.
StoredOrder LockStoredOrder(db::Connection& conn, db::Query& query, const std::string& number);

}  // namespace korvell::orders
