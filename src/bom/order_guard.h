#pragma once

// What every writer under an order (its bill of materials, its plans, reports on its plan lines)
// does first, inside its transaction: it takes the order's key, so that the order's delete, the
// other writers of the same order and it run one after another, and then checks again what its
// screen saw before the write.

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/query.h"

namespace korvell::bom {

// The refusals of a writer whose order changed under it.
inline constexpr const char* kOrderGone = "该订单已经不存在，无法保存！";
inline constexpr const char* kChangedElsewhere = "该订单已被其他用户修改，请重新打开后再操作！";

// The key every writer under the order takes, before any other key. Call inside a
// db::Transaction.
void LockOrder(db::Connection& conn, std::string_view order);

// The material keys of the codes, after the order's key, each once and always in the same order
// (letter case aside, as the keys themselves), so that two writers never wait for each other.
void LockMaterials(db::Connection& conn, std::vector<std::string> codes);

// Whether the order is still in xsdd.
bool OrderExists(db::Query& q, std::string_view order);

// Every row of a statement, each value with its kind, in one text: two readings of the same
// rows compare equal exactly when nothing in them changed.
std::string RowsStamp(db::Query& q, const std::string& sql);

}  // namespace korvell::bom
