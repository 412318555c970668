#pragma once

// The printed documents of the fabric and accessory flow: the purchase order to one supplier
// and the slip of one receipt or issue.

#include <string>

#include "db/connection.h"
#include "flow/stock_movement.h"
#include "framework/print_document.h"

namespace korvell::flow {

// The purchase-plan entries of one order with one supplier: arrival and stage entries with
// material, width, weight, colour, yarn, quantity and planned arrival date, the quantity
// totalled; the supplier's address and contact in the header. noData without entries.
framework::PrintDocument PurchaseOrder(db::Connection& conn, const std::string& order,
                                       const std::string& supplierCode);

// The slip of one booking (a row of the kind's table by its id): the order, the entry's
// supplier and material, the quantity and the date. noData when there is no such booking.
framework::PrintDocument StockSlip(db::Connection& conn, const StockMovementKind& kind,
                                   const std::string& id);

}  // namespace korvell::flow
