#pragma once

// A factory's years of data, made inside the database by a few INSERT ... SELECT statements so
// that thirty thousand orders take a minute, not an hour. Per order: a 5 × 6 colour-size
// matrix, 15 bill-of-materials lines, 50 plan lines over the five kinds, 20 plan reports,
// 10 purchase-plan entries with 20 receipts and 20 issues, one garment report per cell and a
// few outsourced process reports. Orders spread evenly over the months up to the current one
// (at most 250 a month), over 300 customers, 2,000 materials and 200 suppliers.

#include <functional>
#include <string>

#include "db/connection.h"

namespace korvell::bench {

struct ScaleData {
    int orders = 0;
    std::string firstOrder;   // the oldest order number
    std::string middleOrder;  // an order in the middle of the range, with every kind of row
    std::string lastOrder;    // the newest order number
};

// Fills a database that holds the program's schema and nothing else. progress(step) names each
// table as it is filled.
ScaleData FillScaleData(db::Connection& conn, int orders,
                        const std::function<void(const std::string&)>& progress = {});

}  // namespace korvell::bench
