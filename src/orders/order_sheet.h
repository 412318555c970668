#pragma once

// The printed order sheet: one sales order with its review, route and quantity matrix.

#include <string>
#include <vector>

#include "db/connection.h"
#include "framework/print_document.h"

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

framework::PrintDocument OrderSheet(db::Connection& conn, const std::string& number);

}  // namespace korvell::orders
