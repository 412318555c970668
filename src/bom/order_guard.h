#pragma once

// What the writers under an order (its bill of materials, its plans, reports on its plan lines)
// use beside the order's lock (orders/order_lock.h): the material keys and a stamp of the rows
// their screen saw, to check again before the write.

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/query.h"
#include "orders/order_lock.h"

namespace korvell::bom {

using orders::kChangedElsewhere;
using orders::kOrderGone;
using orders::LockOrder;
using orders::OrderExists;

// The material keys of the codes, after the order's key, each once and always in the same order
// (letter case aside, as the keys themselves), so that two writers never wait for each other.
void LockMaterials(db::Connection& conn, std::vector<std::string> codes);

// Every row of a statement, each value with its kind, in one text: two readings of the same
// rows compare equal exactly when nothing in them changed.
std::string RowsStamp(db::Query& q, const std::string& sql);

}  // namespace korvell::bom
