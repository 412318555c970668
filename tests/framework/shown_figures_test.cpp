// Figures as grids, printouts and exports show them: no float noise, and every total the sum of
// the parts shown above it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/grid_spec.h"
#include "framework/print/print_document.h"
#include "framework/row_view.h"
#include "tests/support/test_db.h"

namespace korvell::framework {
namespace {

class ShownFiguresTest : public test::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        conn().exec("create table tparts (id int primary key, grp varchar(20), sl float)");
    }
};

// Parts stored as bookings are; the server adds them in one list, the grid in its footer.
TEST_P(ShownFiguresTest, PartsAndTheirTotalsShowWithoutNoiseAndAddUpAsShown) {
    struct Case {
        const char* name;
        std::vector<const char*> parts;
        const char* total;
    };
    const std::vector<Case> cases = {
        {"0.1+0.2", {"0.1", "0.2"}, "0.30"},
        {"1926.14 in three", {"1000.1", "900.02", "26.02"}, "1,926.14"},
        {"1926.14 in two", {"1900.1", "26.04"}, "1,926.14"},
        {"whole", {"2112"}, "2,112.00"},
        // Each half fen shows as 0.01: the total is their sum as shown.
        {"half fen", {"0.005", "0.005"}, "0.02"},
    };
    int id = 0;
    for (const Case& c : cases)
        for (const char* part : c.parts)
            conn().exec("insert into tparts values (" + std::to_string(++id) + ", '" + c.name +
                        "', " + part + ")");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string group = std::string("'") + c.name + "'";

        // The parts in a list grid that names no format, summed in the footer and printed.
        db::Query parts(conn());
        parts.setSql("select id, sl as 数量 from tparts where grp=" + group + " order by id");
        parts.open();
        GridSpec grid = ListGridColumns(parts);
        ASSERT_EQ(grid.columns.size(), 2u);
        GridColumn& quantity = grid.columns[1];
        quantity.footerSum = true;
        for (int r = 0; r < parts.recordCount(); ++r)
            EXPECT_EQ(GridCellText(quantity, parts.cell(r, 1)),
                      FormatNumber(std::stod(c.parts[static_cast<std::size_t>(r)]), "#,##0.00"));
        EXPECT_EQ(FormatNumber(ColumnSum(parts, "数量", SumFormat(quantity)), SumFormat(quantity)),
                  c.total);
        const PrintTable printed = GridTable(grid, parts);
        ASSERT_EQ(printed.totals.size(), 1u);
        EXPECT_EQ(printed.totals[0], c.total);

        // The server's own sum, as a list shows a column such as 已入库.
        db::Query sum(conn());
        sum.setSql("select sum(sl) as 已入库 from tparts where grp=" + group);
        sum.open();
        const GridSpec sumGrid = ListGridColumns(sum);
        const std::string shown = GridCellText(sumGrid.columns[0], sum.cell(0, 0));
        if (std::string(c.name) != "half fen") {
            EXPECT_EQ(shown, c.total);
            EXPECT_EQ(GridTable(sumGrid, sum).rows.at(0).at(0), c.total);
        }
        EXPECT_EQ(shown.find("999"), std::string::npos) << shown;
    }
}

// Columns that name no format: a quantity two decimals, a consumption up to four, a count whole,
// a key as it stands.
TEST_P(ShownFiguresTest, ColumnsWithoutAFormatTakeTheirFieldsDefault) {
    struct Case {
        const char* field;
        double value;
        const char* shown;
    };
    for (const Case& c :
         {Case{"数量", 1786.9299999999998, "1,786.93"}, Case{"已领用", 0.30000000000000004, "0.30"},
          Case{"单耗", 0.29930000000000001, "0.2993"}, Case{"行数", 12, "12"},
          Case{"jhbsid", 17, "17"}}) {
        SCOPED_TRACE(c.field);
        GridColumn column;
        column.field = column.caption = c.field;
        EXPECT_EQ(GridCellText(column, db::Value(c.value)), c.shown);
        EXPECT_EQ(PrintText(db::Value(c.value), ShownFormat(column)), c.shown);
    }
    EXPECT_EQ(ShownValue(0.30000000000000004, "#,##0.00"), 0.3);
    EXPECT_EQ(ShownValue(1926.1399999999999, "0.00;(0.00)"), 1926.14);
}

KORVELL_ON_EACH_BACKEND(ShownFiguresTest);

}  // namespace
}  // namespace korvell::framework
