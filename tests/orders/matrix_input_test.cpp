// The colour × size matrix under input the archive and the clipboard allow: titles too long for
// a PostgreSQL name, titles that cannot be columns side by side, more colours than one union
// of SQLite takes, and pasted cells beyond the range of typed ones.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/grid_spec.h"
#include "orders/matrix.h"
#include "orders/order_entry.h"
#include "orders/orders_test_support.h"

namespace korvell::orders {
namespace {

using framework::ScreenModel;

class MatrixInputTest : public test::OrdersTest {
  protected:
    TFddlr entry{ctx};

    db::Backend backend() { return dm.conn().backend(); }

    // Titles c0001, c0002, ... (n of them).
    static std::vector<std::string> numberedTitles(int n) {
        std::vector<std::string> titles;
        for (int i = 1; i <= n; ++i) {
            std::string t = std::to_string(i);
            titles.push_back("c" + std::string(4 - t.size(), '0') + t);
        }
        return titles;
    }
};

TEST_P(MatrixInputTest, TitlesLongerThanAPostgresNameWorkAsColumnsAndAsTheRowCategory) {
    // 22 characters of 3 bytes each: longer than the 63 bytes of a PostgreSQL name; the two
    // colours share all of that and differ only after it.
    const std::string stem = "深蓝色混纺麻灰色含羊毛与桑蚕丝的特别定制颜色";
    const std::vector<std::string> colours = {stem + "甲", stem + "乙", "红"};
    const std::string category = "尺码（欧洲标准，适用于男女款上衣与外套的统一尺码）";
    startOrder(entry, axes({"S", "M"}, colours, category));
    ASSERT_TRUE(entry.MatrixQuery().active());
    typeCell(entry, 0, colours[0], 1);
    typeCell(entry, 0, colours[1], 2);
    typeCell(entry, 1, colours[1], 3);
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(dialogs.errors(), std::vector<std::string>{});
    EXPECT_EQ(rows("select hbt, lbt, sl from xsdds where sl<>0 order by id"),
              (std::vector<std::string>{"S|" + colours[0] + "|1", "S|" + colours[1] + "|2",
                                        "M|" + colours[1] + "|3"}));

    TFddlr again(ctx);
    again.FormShow();
    EXPECT_EQ(matrixRows(again), (std::vector<std::string>{"S|1|2|0|3", "M|0|3|0|3"}));
    EXPECT_EQ(again.MatrixQuery().fieldName(1), category);
    EXPECT_EQ(again.MatrixQuery().fieldName(3), colours[1]);
}

TEST_P(MatrixInputTest, AxesThatCannotBeLaidOutAreRefusedAtOkNamingTheTitle) {
    const std::string longTitle = std::string(300, 'N');
    struct Case {
        std::string category;
        std::vector<std::string> columns;
        std::vector<std::string> rows;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"尺码", {"红", "藏青", "红"}, {"S"}, "列标题“红”重复，请只选一次！"},
        {"尺码",
         {"Navy", "红", "NAVY"},
         {"S"},
         "列标题“Navy”和“NAVY”只差字母大小写，不能同时选择！"},
        {"尺码", {"红", "合计"}, {"S"}, "列标题“合计”与二维表的固定列“合计”重名，不能选择！"},
        {"尺码", {"ID"}, {"S"}, "列标题“ID”与二维表的固定列“id”重名，不能选择！"},
        {"尺码", {"红", "尺码"}, {"S"}, "列标题“尺码”与行标题分类“尺码”重名，不能同时使用！"},
        {"合计", {"红"}, {"S"}, "行标题分类“合计”与二维表的固定列“合计”重名，不能使用！"},
        {"尺码", {"红"}, {"S", "M", "S"}, "行标题“S”重复，请只选一次！"},
        {"尺码", {longTitle, longTitle}, {"S"}, "列标题“NNNNNNNNNNNNNNNNNNNN……”重复，请只选一次！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        dialogs.onModal("TFewbzk", [&](ScreenModel& s) {
            auto& p = dynamic_cast<TFewbzk&>(s);
            p.rows.category = c.category;
            p.columns.chosen = c.columns;
            p.rows.chosen = c.rows;
            p.BtnOkClick();
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
            // Nothing lost: the picker stays open with the person's choice.
            EXPECT_FALSE(p.closed());
            EXPECT_EQ(p.columns.chosen, c.columns);
            EXPECT_EQ(p.rows.chosen, c.rows);
            p.BtnCancelClick();
        });
        startOrder(entry, axes({"L"}, {"红"}));
        entry.BitBtn1Click();
        EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{c.message, "请重新选择二维表！"}));
        EXPECT_EQ(matrixRows(entry), std::vector<std::string>{"L|0|0"});
    }
}

TEST_P(MatrixInputTest, ColumnsThatCannotBeLaidOutRaiseTheirMessageAndKeepTheOrder) {
    // Axes that reach the layout without the picker (a script, an older order) meet the same
    // check: a message of this program, not the database's, and the stored order untouched.
    const std::string n = saveOrder(entry, axes({"S"}, {"红", "藏青"}));
    const auto before = storedOrders();
    struct Case {
        std::vector<std::string> columns;
        std::string message;
    };
    const int max = MaxColumnTitles(backend());
    const std::vector<Case> cases = {
        {{"s", "S"}, "列标题“s”和“S”只差字母大小写，不能同时选择！"},
        {{"id"}, "列标题“id”与二维表的固定列“id”重名，不能选择！"},
        {numberedTitles(max + 1), "列标题选了" + std::to_string(max + 1) + "个，二维表最多" +
                                      std::to_string(max) + "列，请少选一些！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        entry.BtnEditClick();
        dialogs.clear();
        EXPECT_FALSE(dialogs.call([&] { entry.LayOutMatrix(axes({"S"}, c.columns)); }));
        EXPECT_EQ(dialogs.errors(), std::vector<std::string>{c.message});
        entry.BtnUndoClick();
        EXPECT_EQ(storedOrders(), before);
        EXPECT_EQ(entry.Edit1, n);
    }
}

TEST_P(MatrixInputTest, AsManyColoursAsTheBackendTakesAreSavedAndReloaded) {
    // SQLite takes 500 branches in one union at most, fewer than the colours a matrix holds.
    const std::vector<std::string> colours = numberedTitles(MaxColumnTitles(backend()));
    startOrder(entry, axes({"S", "M"}, colours));
    typeCell(entry, 1, colours.back(), 7);
    typeCell(entry, 0, colours[600], 5);
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(countWhere("xsdds", "djh='" + entry.Edit1 + "'"),
              2 * static_cast<int>(colours.size()));
    // Row by row, within a row in the order of the titles.
    const std::vector<std::string> stored = rows("select hbt, lbt from xsdds order by id");
    ASSERT_EQ(stored.size(), 2 * colours.size());
    EXPECT_EQ(stored[0], "S|c0001");
    EXPECT_EQ(stored[colours.size() - 1], "S|" + colours.back());
    EXPECT_EQ(stored[colours.size()], "M|c0001");
    EXPECT_EQ(rows("select hbt, lbt, sl from xsdds where sl<>0 order by id"),
              (std::vector<std::string>{"S|" + colours[600] + "|5", "M|" + colours.back() + "|7"}));

    TFddlr again(ctx);
    again.FormShow();
    EXPECT_EQ(again.MatrixQuery().fieldCount(), static_cast<int>(colours.size()) + 3);
    EXPECT_EQ(framework::ColumnSum(again.MatrixQuery(), "合计"), 12);
}

TEST_P(MatrixInputTest, PastedQuantitiesKeepToTheRangeOfTypedOnes) {
    startOrder(entry, axes({"S", "M"}, {"红", "藏青"}));
    entry.MatrixQuery().moveTo(0);
    entry.focusedColumn = 2;               // 红
    const std::string huge(1 << 20, '9');  // a 1 MiB cell
    struct Case {
        std::string text;
        std::string message;  // empty: pasted
    };
    const std::vector<Case> cases = {
        {"1e308", "“S”行“红”列的粘贴内容“1e308”超出了数量的范围（±1,000,000,000,000），未粘贴！"},
        {"0\t-1000000000001",
         "“S”行“藏青”列的粘贴内容“-1000000000001”超出了数量的范围（±1,000,000,000,000），未粘贴！"},
        {"0\n" + huge, "“M”行“红”列的粘贴内容“99999999999999999999……”不是数字，未粘贴！"},
        {std::string(1 << 20, 'x'),
         "“S”行“红”列的粘贴内容“xxxxxxxxxxxxxxxxxxxx……”不是数字，未粘贴！"},
        {"1e12\t-1,000,000,000,000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        entry.PasteCells(c.text);
        EXPECT_EQ(dialogs.messages(), c.message.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.message});
    }
    EXPECT_EQ(matrixRows(entry),
              (std::vector<std::string>{"S|1000000000000|-1000000000000|0", "M|0|0|0"}));
}

TEST_P(MatrixInputTest, TypedQuantitiesOutOfRangeAreRefusedAndTheCellKeepsItsValue) {
    startOrder(entry, axes({"S"}, {"红"}));
    typeCell(entry, 0, "红", 5);
    const double inf = std::numeric_limits<double>::infinity();
    for (double typed : {1e308, -1e308, inf, -inf, std::nan(""), 1e12 + 1}) {
        SCOPED_TRACE(typed);
        dialogs.clear();
        typeCell(entry, 0, "红", typed);
        EXPECT_EQ(
            dialogs.messages(),
            std::vector<std::string>{"“红”列的数量超出了范围（±1,000,000,000,000），未修改！"});
        EXPECT_EQ(matrixRows(entry), std::vector<std::string>{"S|5|5"});
    }
    dialogs.clear();
    typeCell(entry, 0, "红", -1e12);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(matrixRows(entry), std::vector<std::string>{"S|-1000000000000|-1000000000000"});
}

KORVELL_ON_EACH_BACKEND(MatrixInputTest);

}  // namespace
}  // namespace korvell::orders
