// 配码: a total per colour and a ratio over the sizes fill the order's matrix, each colour adding
// up to its total exactly.

#include "orders/size_ratio.h"

#include <gtest/gtest.h>

#include <numeric>

#include "orders/order_entry.h"
#include "orders/orders_test_support.h"

namespace korvell::orders {
namespace {

using framework::ScreenModel;
using Parts = std::vector<std::int64_t>;
using Strings = std::vector<std::string>;

TEST(SizeRatio, SplitsAddUpExactlyWithTheLargestRemaindersRoundedUp) {
    struct Case {
        std::int64_t total;
        Parts ratio, parts;
    };
    const std::vector<Case> cases = {
        {600, {1, 2, 2, 1}, {100, 200, 200, 100}},  // exact
        {100, {1, 2, 2, 1}, {17, 33, 33, 17}},      // 16.67/33.33: the two largest remainders up
        {10, {1, 1, 1}, {4, 3, 3}},                 // equal remainders: the earlier size first
        {7, {0, 3, 0, 4}, {0, 3, 0, 4}},            // a size left out
        {1, {3, 3, 1}, {1, 0, 0}},
        {0, {1, 2}, {0, 0}},
        {1'000'000'000'000, {999'999, 1}, {999'999'000'000, 1'000'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const Parts parts = SplitByRatio(c.total, c.ratio);
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::int64_t{0}), c.total);
    }
    // Every total of 0..500 over an awkward ratio adds up.
    for (std::int64_t t = 0; t <= 500; ++t) {
        const Parts parts = SplitByRatio(t, {3, 7, 11, 5, 1});
        ASSERT_EQ(std::accumulate(parts.begin(), parts.end(), std::int64_t{0}), t) << t;
    }
}

TEST(SizeRatio, RatiosAsTyped) {
    struct Case {
        std::string text;
        std::optional<Parts> parts;
    };
    const std::vector<Case> cases = {
        {"1:2:2:1", Parts{1, 2, 2, 1}}, {" 1 ： 2：3 ", Parts{1, 2, 3}},
        {"1,2,3", Parts{1, 2, 3}},      {"1 2  3", Parts{1, 2, 3}},
        {"0:1", Parts{0, 1}},           {"", std::nullopt},
        {"0:0", std::nullopt},          {"1::2", std::nullopt},
        {"1:2:", std::nullopt},         {"1.5:2", std::nullopt},
        {"-1:2", std::nullopt},         {"1:2:x", std::nullopt},
        {"1:1000000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseRatio(c.text), c.parts) << c.text;
}

class SizeRatioTest : public test::OrdersTest {
  protected:
    TFddlr entry{ctx};
};

// 配码 opens with each colour's present total, fills every cell, keeps the row totals and
// lets the person change a cell afterwards; the order saves what the matrix shows.
TEST_P(SizeRatioTest, FillsTheMatrixFromTotalsAndARatio) {
    startOrder(entry, axes({"S", "M", "L", "XL"}, {"红", "蓝"}));
    typeCell(entry, 0, "红", 30);
    typeCell(entry, 1, "蓝", 5);
    dialogs.onModal("TFpm", [](ScreenModel& s) {
        auto& p = dynamic_cast<TFpm&>(s);
        EXPECT_EQ(p.Rows, (Strings{"S", "M", "L", "XL"}));
        EXPECT_EQ(p.Columns, (Strings{"红", "蓝"}));
        EXPECT_EQ(p.Totals, (Parts{30, 5}));
        p.RatioText = "1:2:2";
        p.BtnSaveClick();  // three parts for four sizes
        p.RatioText = "1:2:2:1";
        p.Totals = {100, -1};
        p.BtnSaveClick();  // a total below 0
        p.Totals = {100, 50};
        p.BtnSaveClick();
        EXPECT_TRUE(p.closed());
    });
    entry.SizeRatioClick();
    EXPECT_EQ(dialogs.messages(), (Strings{"配比有3项，二维表有4个尺码，请重新输入配比！",
                                           "“蓝”的总数有误，请输入0或正整数！"}));
    EXPECT_EQ(matrixRows(entry), (Strings{"S|17|8|25", "M|33|17|50", "L|33|17|50", "XL|17|8|25"}));

    // One total for every colour; the cells are the person's to change afterwards.
    dialogs.clear();
    dialogs.onModal("TFpm", [](ScreenModel& s) {
        auto& p = dynamic_cast<TFpm&>(s);
        EXPECT_EQ(p.Totals, (Parts{100, 50}));
        p.SameForAll = true;
        p.AllTotal = 6;
        p.RatioText = "1 1 1 1";
        p.BtnSaveClick();
    });
    entry.SizeRatioClick();
    EXPECT_EQ(matrixRows(entry), (Strings{"S|2|2|4", "M|2|2|4", "L|1|1|2", "XL|1|1|2"}));
    typeCell(entry, 3, "蓝", 9);
    // Cancelled: the matrix stays.
    dialogs.onModal("TFpm", [](ScreenModel& s) { s.Close(); });
    entry.SizeRatioClick();
    EXPECT_EQ(matrixRows(entry), (Strings{"S|2|2|4", "M|2|2|4", "L|1|1|2", "XL|1|9|10"}));
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(rows("select hbt, lbt, sl from xsdds where lbt='蓝' order by id"),
              (Strings{"S|蓝|2", "M|蓝|2", "L|蓝|1", "XL|蓝|9"}));
    // In view mode 配码 does nothing.
    entry.SizeRatioClick();
    EXPECT_EQ(dialogs.modalRuns.size(), 3u);
}

KORVELL_ON_EACH_BACKEND(SizeRatioTest);

}  // namespace
}  // namespace korvell::orders
