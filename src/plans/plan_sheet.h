#pragma once

// The printed plan of one kind for one order.

#include <string>

#include "db/connection.h"
#include "framework/print/print_document.h"

namespace korvell::plans {

// The order's header, the plan kind and every plan line with name, part, colour, size,
// consumption, order quantity, quantity and what was reported against it so far, with the
// totals of the quantities. noData when the order has no plan lines of that kind.
framework::PrintDocument PlanSheet(db::Connection& conn, const std::string& order,
                                   const std::string& kind);

}  // namespace korvell::plans
