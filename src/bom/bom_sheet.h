#pragma once

// The printed bill of materials (cutting sheet) of one order.

#include <string>

#include "db/connection.h"
#include "framework/print/print_document.h"

namespace korvell::bom {

// The order's header, its route and allowances (负次, 染损, 织损, 织比, 落水定型) and every line
// with material code, name and 规格 (grade), width, weight, consumption, colours, sizes, part, yarn
// and yarn quantity, in the editor's formats. noData when the order has no bill of materials.
framework::PrintDocument BomSheet(db::Connection& conn, const std::string& order);

}  // namespace korvell::bom
