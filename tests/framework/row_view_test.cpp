#include "framework/row_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/test_db.h"

namespace korvell::framework {
namespace {

// Five rows with numbers (thousands, negatives, a tie, an empty one), dates (a tie, an empty
// one), texts in mixed letter case, texts that read as numbers, and a hidden column.
class RowViewTest : public test::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        conn().exec(
            "create table tview (id int primary key, [名称] varchar(20), [数量] float, "
            "[日期] datetime, [编号] varchar(20), [备注] varchar(20))");
        for (const char* values : {
                 "(1, 'b甲', 1234.5, '2025-12-31', '1,200', 'secret')",
                 "(2, 'A乙', -3, '2026-01-02', '-5', null)",
                 "(3, 'a丙', null, null, '', null)",
                 "(4, 'B丁', 0.25, '2024-06-30', '90', null)",
                 "(5, 'c戊', 1234.5, '2026-01-02', 'x1', null)",
             })
            conn().exec(std::string("insert into tview values ") + values);
        query = std::make_unique<db::Query>(conn());
        query->setSql("select * from tview order by id");
        query->open();
        query->recordCount();
        auto column = [](const char* field, bool hidden = false, const char* format = "") {
            GridColumn c;
            c.field = c.caption = field;
            c.hidden = hidden;
            c.displayFormat = format;
            return c;
        };
        gridSpec.columns = {column("id", true), column("名称"), column("数量", false, "#,##0.00"),
                            column("日期"),     column("编号"), column("备注", true)};
    }

    // The ids of the rows shown, top to bottom.
    std::vector<int> shownIds() {
        view.apply(gridSpec, *query);
        std::vector<int> ids;
        for (int r : view.rows()) ids.push_back(static_cast<int>(query->cell(r, 0).asInt()));
        return ids;
    }

    std::unique_ptr<db::Query> query;
    GridSpec gridSpec;
    RowView view;
};

TEST_P(RowViewTest, SortsEachKindOfValueByItsOwnOrder) {
    struct Case {
        int column;
        bool ascending;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        // Numbers as numbers, the empty cell first; a tie keeps the dataset's order both ways.
        {2, true, {3, 2, 4, 1, 5}},
        {2, false, {1, 5, 4, 2, 3}},
        // Dates as dates.
        {3, true, {3, 4, 1, 2, 5}},
        {3, false, {2, 5, 1, 4, 3}},
        // Texts that read as numbers ("1,200", "-5") as numbers, before other texts.
        {4, true, {3, 2, 4, 1, 5}},
        // Other texts by code point: capitals before small letters.
        {1, true, {2, 4, 3, 1, 5}},
        {1, false, {5, 1, 3, 4, 2}},
    };
    for (const Case& c : cases) {
        view.setSort(c.column, c.ascending);
        EXPECT_EQ(shownIds(), c.ids) << "column " << c.column << (c.ascending ? " up" : " down");
    }
    view.setSort(-1, true);
    EXPECT_FALSE(view.active());
}

TEST_P(RowViewTest, SortsTextsByTheInjectedOrder) {
    // A case-blind order, as the system's collation gives.
    view.setTextOrder([](const std::vector<std::string>& texts) {
        std::vector<std::string> folded;
        for (const std::string& t : texts) folded.push_back(FoldForSearch(t));
        std::vector<std::string> sorted = folded;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> ranks;
        for (const std::string& f : folded)
            ranks.push_back(static_cast<int>(std::lower_bound(sorted.begin(), sorted.end(), f) -
                                             sorted.begin()));
        return ranks;
    });
    view.setSort(1, true);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 2, 4, 1, 5}));
}

TEST_P(RowViewTest, FilterNeedsEveryWordInTheVisibleTexts) {
    struct Case {
        std::string typed;
        std::vector<int> ids;
    };
    const std::vector<Case> cases = {
        {"", {1, 2, 3, 4, 5}},
        {"   ", {1, 2, 3, 4, 5}},
        // As the grid shows the number, thousands separator and all.
        {"1,234.50", {1, 5}},
        // Any letter case, full-width letters too.
        {"A", {2, 3}},
        {"\xEF\xBC\xA2", {1, 4}},  // Ｂ
        // Every word, each in any column; the full-width space separates too.
        {"2026 乙", {2}},
        {"2026\xE3\x80\x80戊", {5}},
        {"2026 丁", {}},
        // Hidden columns are not searched.
        {"secret", {}},
    };
    for (const Case& c : cases) {
        view.setFilter(c.typed);
        EXPECT_EQ(shownIds(), c.ids) << "typed '" << c.typed << "'";
    }
}

TEST_P(RowViewTest, FilterAndSortTogetherMapBothWays) {
    view.setFilter("a");
    view.setSort(1, false);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 2}));
    // Dataset rows 2 and 1 (ids 3 and 2) are shown; the others are not.
    EXPECT_EQ(view.datasetRow(0), 2);
    EXPECT_EQ(view.datasetRow(1), 1);
    EXPECT_EQ(view.datasetRow(2), -1);
    EXPECT_EQ(view.shownRow(2), 0);
    EXPECT_EQ(view.shownRow(1), 1);
    EXPECT_EQ(view.shownRow(0), -1);
    EXPECT_EQ(view.shownRow(4), -1);
    // Sums follow the rows shown.
    EXPECT_DOUBLE_EQ(ColumnSum(*query, "数量", view.rows()), -3);

    // A dataset reopened with another row: the view is computed over the new rows.
    conn().exec("insert into tview values (6, 'ab', 7, null, null, null)");
    query->close();
    query->open();
    query->recordCount();
    view.invalidate();
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 6, 2}));
}

KORVELL_ON_EACH_BACKEND(RowViewTest);

}  // namespace
}  // namespace korvell::framework
