#pragma once

// The printed order sheet: one sales order with its review, route and quantity matrix.

#include <string>
#include <vector>

#include "db/connection.h"
#include "framework/print/print_document.h"

namespace korvell::orders {

// The order sheet of the order `number`: the company name and title, the header (number, date,
// customer, styles, product, inspection, review with reviewer and time, technician, route) and
// the colour × size matrix with row totals, column totals and the grand total, quantities in the
// matrix grid's format. noData when no order has that number. Reads only.
// The order's header as later documents print it: 订单号, 大货款号, 品名, 客户 (code/name).
// Empty when no order has that number.
std::vector<framework::PrintField> OrderHeaderFields(db::Connection& conn,
                                                     const std::string& number);

// 金额 of an order: its quantity times its unit price, to the fen, as the screen and the sheet
// show it. The sheet prints 单价 and 金额 after the header fields when the order has a price.
double OrderAmount(double quantity, double price);

// The language colour names print in: the archive's Chinese title, or its English or Japanese
// name (二维表档案 英文/日文) for the customer's copy, the Chinese title where it has none.
enum class ColourLanguage { Chinese, English, Japanese };

// Under the matrix, the delivery terms of the company profile and the signature lines
// (制单, 审核, 客户确认).
framework::PrintDocument OrderSheet(db::Connection& conn, const std::string& number,
                                    ColourLanguage language = ColourLanguage::Chinese);

// Whether any colour of the order's matrix has an English or Japanese name in the archive, so
// that a choice of language means something.
bool OrderHasForeignColourNames(db::Connection& conn, const std::string& number);

}  // namespace korvell::orders
