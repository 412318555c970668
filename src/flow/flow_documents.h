#pragma once

// The printed documents of the fabric and accessory flow: the purchase order to one supplier
// and the slip of one receipt or issue, and the numbers they carry.

#include <string>

#include "db/connection.h"
#include "db/value.h"
#include "flow/stock_movement.h"
#include "framework/print/print_document.h"

namespace korvell::flow {

// A number of a document series: prefix, the month of `day` (yyyymm) and a four-digit serial,
// one above the highest of that month in table.djbh ("CG2027010001"). Takes the series' key
// (table ".djbh", prefix and month) in the caller's transaction, so that two workstations never
// get one number twice.
std::string NextDocumentNumber(db::Connection& conn, const std::string& prefix,
                               const std::string& table, const db::DateTime& day);

// The number of the order's purchase order to one supplier: the stored one, or, at the first
// print, the next "CG" number stored with the day and the operator (table cgd), all in one
// transaction under the series' key, so that two workstations printing it at once get one
// number. Empty (and nothing written) when the order has no entry with that supplier.
std::string TakePurchaseOrderNumber(db::Connection& conn, const std::string& order,
                                    const std::string& supplierCode,
                                    const std::string& operatorName, const db::DateTime& today);

// The purchase order: its number and date (when taken), the supplier with address, contact
// and telephone; the order's number and style number (never its customer); a line per
// purchase-plan entry with material, gauge (规格), colour, width, weight, unit, quantity, unit
// price, amount and planned date; quantities totalled per unit, the amount in figures and in
// Chinese capitals; the delivery address and terms of the company profile and the signature lines.
// noData without entries. Reads only.
framework::PrintDocument PurchaseOrder(db::Connection& conn, const std::string& order,
                                       const std::string& supplierCode);
// The same by the purchase order's number; noData when no purchase order has it.
framework::PrintDocument PurchaseOrderByNumber(db::Connection& conn, const std::string& number);

// The slip number of a booking (by its id): the stored one, or for a booking made before
// slips were numbered, the next number of the kind's series stored with it. Empty when there
// is no such booking.
std::string TakeSlipNumber(db::Connection& conn, const StockMovementKind& kind,
                           const std::string& id, const db::DateTime& today);

// The slip of one booking (a row of the kind's table by its id), half an A4 page: its number,
// the order, the entry's material read through the entry (code, name, gauge, colour, width,
// weight, unit), the quantity and the date; the supplier on a receipt, the department and the
// person who took the goods on an issue; the signature lines. noData when there is no such
// booking. Reads only.
framework::PrintDocument StockSlip(db::Connection& conn, const StockMovementKind& kind,
                                   const std::string& id);
// The same by the slip's number (RK…/LY…); noData when no booking of the kind has it.
framework::PrintDocument StockSlipByNumber(db::Connection& conn, const StockMovementKind& kind,
                                           const std::string& number);

// The prefix of a kind's slip numbers: "RK" for receipts, "LY" for issues.
const char* SlipPrefix(const StockMovementKind& kind);

}  // namespace korvell::flow
