#include "orders/order_entry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "orders/order_sheet.h"
#include "orders/orders_test_support.h"
#include "state/text_helpers.h"

namespace korvell::orders {
namespace {

using framework::Answer;
using framework::ScreenModel;
using Mode = TFddlr::Mode;

// Parameterised fixture. The screen is a member built from the context of the base class, so a
// test starts with its own screen and can open a further TFddlr on the same data to check a
// reload.
class OrderEntryTest : public test::OrdersTest {
  protected:
    TFddlr entry{ctx};
};

// A number is KZD, four digits of year, two of month and three of sequence, 12 characters
// together. The sequence is one above the highest stored for that month, so gaps are not filled:
// with 004 and 002 stored, March 2024 gives 005.
TEST_P(OrderEntryTest, NumbersFollowTheMonthOfTheDate) {
    db::Query q(dm.conn());
    struct Case {
        db::DateTime date;
        std::string number;
    };
    // An empty table: nothing to show, and every month starts at 001.
    entry.FormShow();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotFound});
    // The day has no part in the number: 2024-03-05 in an empty table gives KZD202403001.
    EXPECT_EQ(NextOrderNumber(q, {2024, 3, 5}), "KZD202403001");
    for (const char* djh : {"KZD202403004", "KZD202403002", "KZD202402009", "KZD202312017"})
        conn().exec(std::string("insert into xsdd (djh) values ('") + djh + "')");
    // The cases cover the last and first day of a month, a carry within the padded sequence (009
    // to 010), a month without orders, and the same month of another year, which starts its own
    // count.
    for (const Case& c : {Case{{2024, 3, 31}, "KZD202403005"}, Case{{2024, 2, 1}, "KZD202402010"},
                          Case{{2023, 12, 9}, "KZD202312018"}, Case{{2024, 4, 1}, "KZD202404001"},
                          Case{{2025, 3, 1}, "KZD202503001"}}) {
        std::optional<std::string> n = NextOrderNumber(q, c.date);
        // The number comes back as an optional, so it has to be present before the lines below
        // dereference it.
        ASSERT_TRUE(n);
        EXPECT_EQ(*n, c.number);
        EXPECT_EQ(n->size(), 12u);
    }

    // 新单 shows today's next number; the save numbers by the date typed, not by today.
    const std::string saved = saveOrder(entry, axes({"S"}, {"红"}));  // dated 2024-03-05
    // Still 005, although NextOrderNumber already returned 005 for this month above: asking for a
    // number reserves nothing, only a stored order uses it up.
    EXPECT_EQ(saved, "KZD202403005");
    EXPECT_EQ(entry.SearchNumber, saved);
}

// One stored row is enough to fill the month, because the sequence follows the highest number and
// not the count of orders.
TEST_P(OrderEntryTest, MonthWith999OrdersRefusesTheNextAndWritesNothing) {
    conn().exec("insert into xsdd (djh) values ('KZD202403999')");
    const auto before = storedOrders();
    startOrder(entry, axes({"S"}, {"红"}));
    // The single stored order belongs to March 2024, so the number shown for the current month
    // starts at 001 and the new order looks fine until it is saved by its own date.
    EXPECT_EQ(entry.Edit1, "KZD" + std::to_string(Today().year) +
                               state::PadLeftZeros(std::to_string(Today().month), 2) + "001");
    dialogs.clear();
    entry.BtnSaveClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kMonthFull});
    // The refused order stays open in new mode with its fields and matrix, which is why changing
    // just the date below is enough to save it.
    EXPECT_EQ(entry.mode(), Mode::New);
    EXPECT_EQ(storedOrders(), before);
    // Another month still has room.
    entry.Date = {2024, 4, 1};
    entry.BtnSaveClick();
    EXPECT_EQ(entry.Edit1, "KZD202404001");
}

TEST_P(OrderEntryTest, SaveStoresHeaderReviewRequestAndOneCellPerRowAndColumn) {
    startOrder(entry, axes({"S", "M", "L"}, {"红", "藏青"}));
    EXPECT_EQ(entry.Panes[0], "尺码");
    EXPECT_EQ(matrixRows(entry), (std::vector<std::string>{"S|0|0|0", "M|0|0|0", "L|0|0|0"}));
    // Two colours make five columns: id, row title, 红, 藏青, 合计. Colour columns therefore start at
    // index 2, and the total is the last one.
    ASSERT_EQ(entry.grid.columns.size(), 5u);
    EXPECT_TRUE(entry.grid.columns[0].hidden);  // id
    EXPECT_FALSE(entry.grid.columns[0].footerSum);
    EXPECT_TRUE(entry.grid.columns[1].readOnly);  // row title
    EXPECT_FALSE(entry.grid.columns[2].readOnly);
    EXPECT_TRUE(entry.grid.columns[4].readOnly);  // 合计
    // Starts at 2 to cover the colours and the total; the id and the row title are not quantities.
    for (std::size_t c = 2; c < 5; ++c) {
        EXPECT_TRUE(entry.grid.columns[c].footerSum);
        EXPECT_EQ(entry.grid.columns[c].displayFormat, "#,##0.00");
    }

    typeCell(entry, 0, "红", 10);
    typeCell(entry, 0, "藏青", 5);
    typeCell(entry, 2, "藏青", 7.5);
    // Every committed edit updates the row's total at once.
    EXPECT_EQ(matrixRows(entry), (std::vector<std::string>{"S|10|5|15", "M|0|0|0", "L|0|7.5|7.5"}));
    // 15 + 0 + 7.5 over the three rows.
    EXPECT_EQ(framework::ColumnSum(entry.MatrixQuery(), "合计"), 22.5);

    // Set before the save, since the user's name goes into the header as zdr.
    state.CurrentUserName = "张三";
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kSaved});
    const std::string n = entry.Edit1;
    EXPECT_EQ(n, "KZD202403001");
    // One header row carries the axes: the row category in hbtbt, and the row and column titles as
    // comma lists in the order laid out. The customer is stored as the bare code C001, without the
    // name the box shows.
    EXPECT_EQ(
        rows("select djh, rq, ypkh, kh, dhkh, pm, jp, hbtbt, hbt, lbt, zdr from xsdd"),
        std::vector<std::string>{n + "|2024-03-05|YP-1|C001|DH-1|T恤|1|尺码|S,M,L|红,藏青|张三"});
    // The reviewer picked as code/name is split into dsrbm and dsr. The two empty values at the
    // end, shrbm and shr, mean that nobody has reviewed the order yet.
    EXPECT_EQ(rows("select djlx, djh, dsrbm, dsr, shrbm, shr from spxx"),
              std::vector<std::string>{"订单审核|" + n + "|zhang|张三||"});
    // Zero cells are stored too, 3 rows × 2 colours = 6, and the ids run row by row.
    EXPECT_EQ(rows("select hbt, lbt, sl from xsdds order by id"),
              (std::vector<std::string>{"S|红|10", "S|藏青|5", "M|红|0", "M|藏青|0", "L|红|0",
                                        "L|藏青|7.5"}));
    // The saved order is on screen, in view mode.
    EXPECT_EQ(entry.mode(), Mode::View);
    EXPECT_EQ(entry.Customer.text, "C001/远东服饰");
    EXPECT_EQ(entry.StatusLabel, "未审核");
    EXPECT_EQ(entry.ReviewerItems, std::vector<std::string>{"zhang/张三"});
    // The same rows as before the save, now with the grid closed for typing.
    EXPECT_EQ(matrixRows(entry), (std::vector<std::string>{"S|10|5|15", "M|0|0|0", "L|0|7.5|7.5"}));
    EXPECT_TRUE(entry.grid.columns[2].readOnly);
}

TEST_P(OrderEntryTest, ModesAndReviewStatesEnableExactlyTheirControls) {
    const std::string n = saveOrder(entry, axes({"S"}, {"红"}));
    auto button = [&](const char* name) { return entry.findButton(name)->enabled; };
    struct Row {
        const char* control;
        bool view, neu, edit;
    };
    const std::vector<Row> modeTable = {
        {TFddlr::kNumber, false, true, false},      {TFddlr::kDate, false, true, true},
        {TFddlr::kSampleStyle, false, true, true},  {TFddlr::kCustomer, false, true, true},
        {TFddlr::kBulkStyle, false, true, true},    {TFddlr::kProductName, false, true, true},
        {TFddlr::kInspect, false, true, true},      {TFddlr::kReviewer, false, true, true},
        {TFddlr::kPrice, false, true, true},        {TFddlr::kExpand, false, true, true},
        {TFddlr::kTechnician, false, false, false}, {TFddlr::kQuantity, false, false, false},
        {TFddlr::kAmount, false, false, false},
    };
    const std::vector<Row> buttonTable = {
        {"BtnInsertRecord", true, false, false},
        {TFddlr::kCopy, true, false, false},  // with the stored order on screen
        {"BtnSave", false, true, true},
        {"BtnUndo", false, true, true},
        {"BtnFirstRecord", true, false, false},
        {"BtnPreviousRecord", true, false, false},
        {"BtnNextRecord", true, false, false},
        {"BtnLastRecord", true, false, false},
    };
    auto check = [&](Mode mode) {
        SCOPED_TRACE(static_cast<int>(mode));
        ASSERT_EQ(entry.mode(), mode);
        for (const Row& r : modeTable)
            EXPECT_EQ(entry.enabled(r.control), mode == Mode::View  ? r.view
                                                : mode == Mode::New ? r.neu
                                                                    : r.edit)
                << r.control;
        for (const Row& r : buttonTable)
            EXPECT_EQ(button(r.control), mode == Mode::View  ? r.view
                                         : mode == Mode::New ? r.neu
                                                             : r.edit)
                << r.control;
        EXPECT_EQ(entry.gridEditable(), mode != Mode::View);
        EXPECT_EQ(entry.Customer.enabled, mode != Mode::View);
    };
    check(Mode::View);
    entry.BtnEditClick();
    check(Mode::Edit);
    EXPECT_TRUE(entry.grid.columns[0].hidden);  // the row key is never shown
    EXPECT_TRUE(entry.grid.columns[1].readOnly);
    EXPECT_FALSE(entry.grid.columns[2].readOnly);
    entry.BtnUndoClick();
    check(Mode::View);
    entry.BtnInsertRecordClick();
    check(Mode::New);
    // 新单 starts from an empty matrix and empty panes.
    EXPECT_FALSE(entry.MatrixQuery().active());
    EXPECT_EQ(entry.Panes, (std::array<std::string, 3>{}));
    entry.BtnUndoClick();
    check(Mode::View);
    EXPECT_EQ(entry.Edit1, n);

    // Review state: unreviewed, then reviewed; the modes keep it.
    auto review = [&](bool reviewed) {
        EXPECT_EQ(button(TFddlr::kReview), !reviewed);
        EXPECT_EQ(button("BtnEdit"), !reviewed);
        EXPECT_EQ(button("BtnDelete"), !reviewed);
        EXPECT_EQ(button(TFddlr::kWithdraw), reviewed);
        EXPECT_EQ(button(TFddlr::kRoute), reviewed && entry.mode() == Mode::View);
    };
    review(false);
    conn().exec("update spxx set shr='李四', shrbm='li' where djh='" + n + "'");
    entry.SearchNumber = n;
    entry.RzButtonEdit2ButtonClick();
    EXPECT_EQ(entry.StatusLabel, "李四已审核");
    review(true);
    entry.BtnInsertRecordClick();
    review(true);
    EXPECT_FALSE(entry.findButton(TFddlr::kRoute)->enabled);
    // The review label belongs to the order loaded; a new one shows none.
    EXPECT_EQ(entry.StatusLabel, "");

    // The bar: 打印 and 预览 first; 删行 hidden; 审核, 弃审, 流程 after 删行; 退出 last.
    std::vector<std::string> shown;
    for (const framework::ToolButton& b : entry.toolButtons)
        if (b.separator() || b.visible) shown.push_back(b.separator() ? "|" : b.caption);
    EXPECT_EQ(shown, (std::vector<std::string>{"打印", "预览", "|", "新单", "复制新单", "删除",
                                               "修改", "保存", "放弃", "审核", "弃审", "流程", "|",
                                               "首张", "上张", "下张", "末张", "|", "退出"}));
}

TEST_P(OrderEntryTest, SaveRefusalsComeInOrderAndWriteNothing) {
    struct Case {
        std::string reviewer, bulk, product;
        bool layOut;
        std::string message;
        const char* focus;
    };
    // The first case lacks everything and still reports the reviewer alone, which fixes the order
    // of the checks: reviewer, bulk style, product name, matrix. A reviewer of "/" counts as none,
    // the text shown for an order without a review request.
    const std::vector<Case> cases = {
        {"", "", "", true, "待审人不能为空！", TFddlr::kReviewer},
        {"/", "DH", "T恤", true, "待审人不能为空！", TFddlr::kReviewer},
        {"zhang/张三", "", "", true, "大货款号不能为空！", TFddlr::kBulkStyle},
        {"zhang/张三", "DH", "", true, "品名不能为空！", TFddlr::kProductName},
        {"zhang/张三", "DH", "T恤", false, kLayOutFirst, TFddlr::kExpand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // 新单 also empties the matrix. The last case depends on it: without that, the layout of the
        // case before would still be there and kLayOutFirst would not appear.
        entry.BtnInsertRecordClick();
        entry.Reviewer = c.reviewer;
        entry.BulkStyle = c.bulk;
        entry.ProductName = c.product;
        if (c.layOut) entry.LayOutMatrix(axes({"S"}, {"红"}));
        dialogs.clear();
        entry.BtnSaveClick();
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(entry.focusedControl, c.focus);
        // A refusal keeps new mode, with the focus on the control to fill in.
        EXPECT_EQ(entry.mode(), Mode::New);
    }
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(count("xsdd") + count("xsdds") + count("spxx"), 0);
}

TEST_P(OrderEntryTest, EditReplacesTheOrderAndAsksForReviewAnew) {
    const std::string n = saveOrder(entry, axes({"S", "M"}, {"红", "藏青"}));
    const std::string other = saveOrder(entry, axes({"L"}, {"红"}), "DH-2");
    // The screen shows the order saved last, so the first one has to be searched for before it can
    // be edited.
    entry.SearchNumber = n;
    entry.RzButtonEdit2ButtonClick();
    entry.BtnEditClick();
    entry.BulkStyle = "DH-1b";
    entry.Reviewer = "wang/王五";
    typeCell(entry, 1, "藏青", 12);
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(entry.Edit1, n);
    EXPECT_EQ(countWhere("xsdd", "djh='" + n + "'"), 1);
    // 2 sizes × 2 colours: the cells of the earlier save are replaced, not joined by a second set.
    EXPECT_EQ(countWhere("xsdds", "djh='" + n + "'"), 4);
    EXPECT_EQ(rows("select dhkh from xsdd where djh='" + n + "'"),
              std::vector<std::string>{"DH-1b"});
    // The request now names the new reviewer and shr is empty, so the changed order waits for a
    // review again.
    EXPECT_EQ(rows("select dsrbm, dsr, shr from spxx where djh='" + n + "'"),
              std::vector<std::string>{"wang|王五|"});
    EXPECT_EQ(rows("select sl from xsdds where djh='" + n + "' and hbt='M' and lbt='藏青'"),
              std::vector<std::string>{"12"});
    // The other order is untouched.
    EXPECT_EQ(countWhere("xsdds", "djh='" + other + "'"), 1);
    EXPECT_EQ(countWhere("spxx", "djh='" + other + "'"), 1);

    // An order without a review request shows "/" and cannot be saved until one is picked.
    conn().exec("delete from spxx where djh='" + n + "'");
    // Reads the order again after its request was deleted behind the screen's back.
    entry.RzButtonEdit2ButtonClick();
    EXPECT_EQ(entry.Reviewer, "/");
    entry.BtnEditClick();
    dialogs.clear();
    entry.BtnSaveClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"待审人不能为空！"});
    entry.ComboBox1DropDown();
    EXPECT_EQ(entry.ReviewerItems,
              (std::vector<std::string>{"admin/系统管理员", "zhang/张三", "li/李四", "wang/王五"}));
    entry.Reviewer = "li/李四";
    entry.BtnSaveClick();
    EXPECT_EQ(rows("select dsrbm from spxx where djh='" + n + "'"), std::vector<std::string>{"li"});
}

TEST_P(OrderEntryTest, BrowsingStopsAtBothEndsWithTheOrderStillShown) {
    // The bulk style marks each order, so the loop below can tell that the whole order was loaded
    // and not just its number.
    const std::string a = saveOrder(entry, axes({"S"}, {"红"}), "A");
    const std::string b = saveOrder(entry, axes({"S"}, {"红"}), "B");
    const std::string c = saveOrder(entry, axes({"S"}, {"红"}), "C");
    TFddlr fresh(ctx);
    fresh.FormShow();
    EXPECT_EQ(fresh.Edit1, c);
    struct Step {
        // A pointer to a member function lets the table name the button each step presses.
        void (TFddlr::*press)();
        std::string number;
        bool notFound;
    };
    // The steps build on each other. From the last order C, next finds nothing and stays on C;
    // previous gives B, first gives A, previous stays on A with the message; then next gives B and
    // last gives C.
    const std::vector<Step> steps = {
        {&TFddlr::BtnNextRecordClick, c, true},   {&TFddlr::BtnPreviousRecordClick, b, false},
        {&TFddlr::BtnFirstRecordClick, a, false}, {&TFddlr::BtnPreviousRecordClick, a, true},
        {&TFddlr::BtnNextRecordClick, b, false},  {&TFddlr::BtnLastRecordClick, c, false},
    };
    for (const Step& s : steps) {
        dialogs.clear();
        (fresh.*s.press)();
        EXPECT_EQ(fresh.Edit1, s.number);
        EXPECT_EQ(fresh.BulkStyle, fresh.Edit1 == a ? "A" : fresh.Edit1 == b ? "B" : "C");
        EXPECT_EQ(dialogs.messages(),
                  s.notFound ? std::vector<std::string>{kNotFound} : std::vector<std::string>{});
    }
    // A number typed into the search box that matches nothing leaves the screen as it is.
    fresh.SearchNumber = "KZD' or 1=1 --";
    dialogs.clear();
    fresh.RzButtonEdit2ButtonClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotFound});
    EXPECT_EQ(fresh.Edit1, c);
}

TEST_P(OrderEntryTest, DeleteRemovesTheWholeOrderUnlessSomethingUsesIt) {
    const std::string keep = saveOrder(entry, axes({"S"}, {"红"}), "KEEP");
    const std::string n = saveOrder(entry, axes({"S", "M"}, {"红"}), "GONE");
    // Rows hung on the order by other screens: a route step in ddlc and a second spxx row of
    // another kind. Both must go with the order.
    conn().exec("insert into ddlc (ddh, px, lc) values ('" + n + "', 0, '裁剪')");
    conn().exec("insert into spxx (djlx, djh, dsrbm, dsr) values ('订单工艺', '" + n +
                "', 'li', '李四')");

    // Used by a plan, a bill of materials or the purchase plan: refused without the question.
    for (const char* table : {"mfljh", "bom", "jhb", "mflrk", "mflly", "cylc", "wxlc"}) {
        SCOPED_TRACE(table);
        conn().exec(std::string("insert into ") + table + " (ddh) values ('" + n + "')");
        dialogs.clear();
        entry.BtnDeleteClick();
        // Exactly one dialog: the refusal comes instead of the question, so no answer is queued
        // for it.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, kInUse);
        EXPECT_EQ(dialogs.shown[0].caption, "提示");
        EXPECT_EQ(countWhere("xsdd", "djh='" + n + "'"), 1);
        // Emptied before the next round, so that the next table alone is the reason for its
        // refusal.
        conn().exec(std::string("delete from ") + table);
    }

    // Cancel keeps it and still shows the last order.
    entry.SearchNumber = keep;
    entry.RzButtonEdit2ButtonClick();
    dialogs.clear();
    dialogs.answer(Answer::Cancel);
    entry.BtnDeleteClick();
    EXPECT_EQ(dialogs.shown.at(0).caption, "友情提示");
    EXPECT_EQ(dialogs.shown.at(0).buttons, framework::Buttons::OkCancel);
    // KEEP was on screen, but after the cancel the screen shows the last order, n. The next delete
    // therefore applies to n.
    EXPECT_EQ(entry.Edit1, n);

    dialogs.clear();
    dialogs.answer(Answer::Ok);
    entry.BtnDeleteClick();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"您是否确认删除这个订单？", "删除完成"}));
    // Each entry holds a table and its key column; the number is added to it below.
    for (const char* where :
         {"xsdd where djh", "xsdds where djh", "spxx where djh", "ddlc where ddh"})
        EXPECT_EQ(conn()
                      .exec(std::string("select count(*) from ") + where + "='" + n + "'")
                      .at(0, 0)
                      .asInt(),
                  0)
            << where;
    EXPECT_EQ(entry.Edit1, keep);
    EXPECT_EQ(countWhere("xsdds", "djh='" + keep + "'"), 1);
    // The next order of the month takes the freed number and inherits nothing.
    EXPECT_EQ(saveOrder(entry, axes({"S"}, {"红"})), n);
    // Just the new order's own review request; the other spxx row went with the old order.
    EXPECT_EQ(countWhere("spxx", "djh='" + n + "'"), 1);
    EXPECT_EQ(countWhere("ddlc", "ddh='" + n + "'"), 0);
}

TEST_P(OrderEntryTest, MatrixOrderAndAwkwardTitlesSurviveAReload) {
    // The axis picker: its categories, the colour texts, >> << 上 下, and the lists it hands over.
    conn().exec("insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'X L', 0)");
    // The doubled quote is SQL for one quote. The title holds a comma and double quotes as well,
    // the characters that matter in a comma list.
    conn().exec("insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'O''Neil,\"[2]\"', 0)");
    state.MatrixCategory = "sunder";  // left by another screen
    state.MatrixColumns = state.MatrixRows = "sunder";
    // Queued here, run when BitBtn1Click opens the picker further down.
    dialogs.onModal("TFewbzk", [&](ScreenModel& s) {
        auto& p = dynamic_cast<TFewbzk&>(s);
        // The stale values set above are gone by the time the picker runs, so another screen's
        // choice cannot be taken for this one.
        EXPECT_EQ(state.MatrixCategory, "");
        p.CategoryDropDown(p.columns);
        EXPECT_EQ(p.columns.categoryItems, std::vector<std::string>{"颜色"});
        p.CategoryDropDown(p.rows);
        EXPECT_EQ(p.rows.categoryItems, std::vector<std::string>{"尺码"});
        p.columns.category = "颜色";
        p.CategoryChange(p.columns);
        EXPECT_EQ(p.columns.candidates, (std::vector<std::string>{"R01红", "N02藏青"}));
        p.rows.category = "尺码";
        p.CategoryChange(p.rows);
        // Both axes are still empty and only the columns are reported: they are checked before the
        // rows.
        p.BtnOkClick();
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"列标题没有选择！"});
        p.columns.candidateIndex = 0;
        p.AddClick(p.columns);
        p.AddClick(p.columns);  // the selection moved on to the next candidate
        EXPECT_EQ(p.columns.chosen, (std::vector<std::string>{"R01红", "N02藏青"}));
        p.columns.chosenIndex = 1;
        p.UpClick(p.columns);
        p.UpClick(p.columns);  // at the top: nothing
        EXPECT_EQ(p.columns.chosen, (std::vector<std::string>{"N02藏青", "R01红"}));
        EXPECT_EQ(p.columns.chosenIndex, 0);
        p.BtnOkClick();
        EXPECT_EQ(dialogs.messages().back(), "行标题没有选择！");
        EXPECT_FALSE(p.closed());
        // No increment: adding a candidate takes it out of the list, so index 0 is always the next
        // one and the loop ends when the list is empty.
        for (std::size_t i = 0; i < p.rows.candidates.size();) {
            p.rows.candidateIndex = 0;
            p.AddClick(p.rows);
        }
        p.rows.chosenIndex = 0;
        p.DownClick(p.rows);
        p.rows.chosenIndex = static_cast<int>(p.rows.chosen.size()) - 1;
        // Removing a chosen title puts it back among the candidates, so one of the five sizes is
        // left out and four rows remain.
        p.RemoveClick(p.rows);
        EXPECT_EQ(p.rows.candidates.size(), 1u);
        p.BtnOkClick();
        EXPECT_TRUE(p.closed());
    });
    startOrder(entry, axes({"S"}, {"红"}));
    entry.BitBtn1Click();
    // Panes[1] holds the column titles and Panes[2] the row titles as comma lists. They are read
    // with readCommaList because a title may itself contain a comma, where a plain split would cut
    // it in two.
    const std::vector<std::string> rowsPicked = state::readCommaList(entry.Panes[2]);
    ASSERT_EQ(rowsPicked.size(), 4u);
    EXPECT_EQ(state::readCommaList(entry.Panes[1]), (std::vector<std::string>{"N02藏青", "R01红"}));
    EXPECT_EQ(matrixRows(entry).size(), 4u);
    typeCell(entry, 3, "R01红", 4);
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    const std::vector<std::string> shown = matrixRows(entry);

    // A fresh screen shows the same rows and columns in the same order.
    TFddlr again(ctx);
    again.FormShow();
    EXPECT_EQ(matrixRows(again), shown);
    EXPECT_EQ(state::readCommaList(again.Panes[2]), rowsPicked);
    // Field 0 is the id and field 1 the row title, so field 2 is the first colour, the one moved
    // up in the picker.
    EXPECT_EQ(again.MatrixQuery().fieldName(2), "N02藏青");
    // The 4 typed under R01红 in the fourth row: 0 for N02藏青, 4 for R01红, total 4.
    EXPECT_EQ(shown[3], rowsPicked[3] + "|0|4|4");

    // A cancelled pick lays out nothing, even with the earlier values still around.
    dialogs.clear();
    // The shared values may still hold the earlier pick; the screen has to go by how the dialog
    // ended, not by them.
    dialogs.onModal("TFewbzk", [](ScreenModel& s) { dynamic_cast<TFewbzk&>(s).BtnCancelClick(); });
    again.BtnEditClick();
    again.BitBtn1Click();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"请重新选择二维表！"});
    EXPECT_EQ(matrixRows(again), shown);
}

TEST_P(OrderEntryTest, TitlesWithBlanksQuotesCommasAndBracketsAreColumnsOfTheirOwn) {
    // Titles with characters that have a meaning in SQL names, literals or comma lists. If "a,b"
    // were split, there would be six colours instead of five.
    const std::vector<std::string> colours = {"Navy Blue", "O'Neil", "a,b", "Rose[2]", "\"q\""};
    const std::vector<std::string> sizes = {"X L", "M]"};
    const std::string n = saveOrder(entry, axes(sizes, colours, "尺 码"));
    ASSERT_EQ(dialogs.errors(), std::vector<std::string>{});
    // 2 sizes × 5 colours.
    EXPECT_EQ(countWhere("xsdds", "djh='" + n + "'"), 10);
    EXPECT_EQ(rows("select distinct lbt from xsdds where hbt='M]' order by lbt").size(), 5u);
    TFddlr again(ctx);
    again.FormShow();
    EXPECT_EQ(again.MatrixQuery().fieldName(1), "尺 码");
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(again.MatrixQuery().fieldName(static_cast<int>(i) + 2), colours[i]);
}

TEST_P(OrderEntryTest, ATitleTheServerRefusesLeavesTheStoredOrderAlone) {
    const std::string n = saveOrder(entry, axes({"S"}, {"红", "藏青"}));
    const auto before = storedOrders();
    entry.BtnEditClick();
    dialogs.clear();
    // The same title twice cannot be two columns of one table.
    EXPECT_FALSE(dialogs.call([&] { entry.LayOutMatrix(axes({"S"}, {"红", "红"})); }));
    EXPECT_EQ(dialogs.errors().size(), 1u);
    // The failed layout leaves no matrix open, while the pane still names the stored titles.
    // Saving is then refused with kLayOutFirst, so the stored cells are not replaced by an empty
    // matrix.
    EXPECT_FALSE(entry.MatrixQuery().active());
    EXPECT_EQ(entry.Panes[1], "红,藏青");
    dialogs.clear();
    entry.BtnSaveClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kLayOutFirst});
    EXPECT_EQ(storedOrders(), before);
    EXPECT_EQ(entry.Edit1, n);
}

TEST_P(OrderEntryTest, PasteFillsFromTheFocusedCellOrRefusesTheWholeBlock) {
    startOrder(entry, axes({"S", "M", "L"}, {"红", "藏青"}));
    // The paste starts at row M, column 红, leaving room for two rows and two columns.
    entry.MatrixQuery().moveTo(1);
    entry.focusedColumn = 2;  // 红
    struct Case {
        std::string text;
        std::string message;  // empty: pasted
    };
    // One row of three is too wide and three rows of one are too tall; the line break at the end
    // does not count as a further row. In the third case the numbers before "abc" are not written
    // either: the block is checked as a whole first.
    const std::vector<Case> refused = {
        {"1\t2\t3\n", "粘贴的内容有1行3列，从“M”行“红”列起超出了二维表，未粘贴！"},
        {"1\n2\n3\n", "粘贴的内容有3行1列，从“M”行“红”列起超出了二维表，未粘贴！"},
        {"1\t2\n3\tabc\n", "“L”行“藏青”列的粘贴内容“abc”不是数字，未粘贴！"},
    };
    for (const Case& c : refused) {
        dialogs.clear();
        entry.PasteCells(c.text);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(matrixRows(entry), (std::vector<std::string>{"S|0|0|0", "M|0|0|0", "L|0|0|0"}));
    }
    dialogs.clear();
    // Accepts thousands commas, blanks around a number and Windows line ends: "1,200" becomes 1200
    // and " 3 " becomes 3. The empty cell after 4.5 ends up as 0.
    entry.PasteCells("1,200\t 3 \r\n4.5\t\r\n");
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_EQ(matrixRows(entry),
              (std::vector<std::string>{"S|0|0|0", "M|1200|3|1203", "L|4.5|0|4.5"}));
    // Only a quantity cell takes a paste.
    entry.focusedColumn = 1;
    entry.PasteCells("7");
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"请先选中一个数量单元格再粘贴！"});
    // Stored as pasted.
    entry.BtnSaveClick();
    EXPECT_EQ(rows("select sl from xsdds where hbt='M' order by id"),
              (std::vector<std::string>{"1200", "3"}));
    // Nothing in view mode.
    entry.focusedColumn = 2;
    entry.PasteCells("9");
    // 1200 + 3 + 4.5: the 9 pasted after the save, in view mode, changed nothing.
    EXPECT_EQ(rows("select sum(sl) from xsdds"), std::vector<std::string>{"1207.5"});
}

TEST_P(OrderEntryTest, FocusChangeTotalsAPendingEditSilently) {
    startOrder(entry, axes({"S"}, {"红", "藏青"}));
    db::Query& q = entry.MatrixQuery();
    // Leaves the row in edit state without posting it, as when the focus moves on while a cell is
    // still being changed.
    q.edit();
    q.setField("红", 3.0);
    entry.cxGrid1DBTableView1FocusedItemChanged();
    EXPECT_EQ(matrixRows(entry), std::vector<std::string>{"S|3|0|3"});
    // No pending edit: nothing happens.
    entry.cxGrid1DBTableView1FocusedItemChanged();
    EXPECT_TRUE(dialogs.shown.empty());
    // A pending edit is posted by the save.
    q.edit();
    q.setField("藏青", 2.0);
    entry.BtnSaveClick();
    // 3 + 2; the sum would stay 3 if the save skipped the row still being edited.
    EXPECT_EQ(rows("select sum(sl) from xsdds"), std::vector<std::string>{"5"});
}

TEST_P(OrderEntryTest, UndoReturnsToTheLastOrderAndTheCustomerBoxShowsCodeAndName) {
    const std::string n = saveOrder(entry, axes({"S"}, {"红"}));
    entry.BtnInsertRecordClick();
    // Entering the box strips the name so that the code can be edited; leaving it looks the code
    // up and appends the name again.
    entry.RzButtonEdit1Enter();
    entry.Customer.text = "C001";
    entry.RzButtonEdit1Exit();
    EXPECT_EQ(entry.Customer.text, "C001/远东服饰");
    entry.RzButtonEdit1Enter();
    EXPECT_EQ(entry.Customer.text, "C001");
    // Drops the new order, customer included, and loads the stored one.
    entry.BtnUndoClick();
    EXPECT_EQ(entry.mode(), Mode::View);
    EXPECT_EQ(entry.Edit1, n);
    // With nothing stored, 放弃 still leaves new mode.
    conn().exec("delete from xsdd");
    entry.BtnInsertRecordClick();
    dialogs.clear();
    entry.BtnUndoClick();
    // Undo finds no order to return to and says so, but still leaves new mode, with an empty
    // number.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotFound});
    EXPECT_EQ(entry.mode(), Mode::View);
    EXPECT_EQ(entry.Edit1, "");
}

// A changed order keeps what other screens wrote into it: the allowances the bill of
// materials stores with the order, and the keys of the cells progress reports refer to.
TEST_P(OrderEntryTest, SavingAChangedOrderKeepsWhatOtherScreensWrote) {
    const std::string n = saveOrder(entry, axes({"S", "M"}, {"红"}));
    const std::string q = "'" + n + "'";
    conn().exec("update xsdd set fc=1.5, rs=2, zs=3 where djh=" + q);
    // The keys are taken before the edit, to be compared with those after each save.
    const std::string sId = idOf("select id from xsdds where djh=" + q + " and hbt='S'");
    const std::string mId = idOf("select id from xsdds where djh=" + q + " and hbt='M'");

    entry.BtnEditClick();
    entry.BulkStyle = "DH-1b";
    typeCell(entry, 1, "红", 4);
    entry.BtnSaveClick();
    EXPECT_EQ(rows("select dhkh, fc, rs, zs from xsdd where djh=" + q),
              std::vector<std::string>{"DH-1b|1.5|2|3"});
    // Same ids, new quantity: cells still in the layout are updated in place. Deleting and
    // inserting them again would give new keys and break references to the old ones.
    EXPECT_EQ(rows("select id, hbt, sl from xsdds where djh=" + q + " order by id"),
              (std::vector<std::string>{sId + "|S|0", mId + "|M|4"}));

    // A new layout in edit mode: a cell still in it keeps its key, one gone is removed.
    entry.BtnEditClick();
    entry.LayOutMatrix(axes({"L", "S"}, {"红"}));
    // Row 1 is now S, since the new layout puts L first.
    typeCell(entry, 1, "红", 6);
    entry.BtnSaveClick();
    // S keeps its old id and L gets a newer, higher one, so S comes first by id; M is gone. On
    // screen the order is still L, S, because the rows follow the titles as laid out and not the
    // ids.
    EXPECT_EQ(rows("select hbt, sl from xsdds where djh=" + q + " order by id"),
              (std::vector<std::string>{"S|6", "L|0"}));
    EXPECT_EQ(idOf("select id from xsdds where djh=" + q + " and hbt='S'"), sId);
    EXPECT_EQ(rows("select fc, rs, zs from xsdd where djh=" + q),
              std::vector<std::string>{"1.5|2|3"});
    EXPECT_EQ(matrixRows(entry), (std::vector<std::string>{"L|0|0", "S|6|6"}));
}

// 修改 with no stored order on screen (an empty table on first use, or after its delete) does
// nothing, so no order without a number can be saved.
TEST_P(OrderEntryTest, ModifyWithoutAStoredOrderOnScreenDoesNothing) {
    // Presses 修改, fills in everything a save asks for and saves. With the required fields present,
    // only the mode can be what stops it.
    auto tryToSave = [&] {
        entry.BtnEditClick();
        EXPECT_EQ(entry.mode(), Mode::View);
        entry.BulkStyle = "DH";
        entry.ProductName = "T恤";
        entry.Reviewer = "zhang/张三";
        entry.LayOutMatrix(axes({"S"}, {"红"}));
        dialogs.clear();
        entry.BtnSaveClick();
        // No text at all: neither saved nor refused, as the save does nothing in view mode.
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
    };
    entry.FormShow();  // 未找到对应的单据！
    tryToSave();
    EXPECT_EQ(count("xsdd") + count("xsdds") + count("spxx"), 0);

    saveOrder(entry, axes({"S"}, {"红"}));
    // The answer to the delete question of the next line, queued in advance.
    dialogs.answer(Answer::Ok);
    entry.BtnDeleteClick();
    // The only order is deleted, so the screen is left without a number, as on first use.
    EXPECT_EQ(entry.Edit1, "");
    tryToSave();
    EXPECT_EQ(count("xsdd") + count("xsdds") + count("spxx"), 0);
}

// Codes are one code whatever their letter case: the number in the search box, the customer
// on the order and the number handed to the order picker.
TEST_P(OrderEntryTest, CodesMatchInAnyLetterCase) {
    const std::string n = saveOrder(entry, axes({"S"}, {"红"}));
    std::string lower = n;
    // std::tolower is undefined for negative values, so the character passes through unsigned char
    // first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The search starts from new mode, which shows that a number found also brings the screen back
    // to view mode.
    entry.BtnInsertRecordClick();
    entry.SearchNumber = lower;
    dialogs.clear();
    entry.RzButtonEdit2ButtonClick();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{});
    EXPECT_EQ(entry.Edit1, n);
    EXPECT_EQ(entry.mode(), Mode::View);

    // Typed in another case, the customer shows its name and is stored as the archive spells it.
    entry.BtnEditClick();
    entry.RzButtonEdit1Enter();
    entry.Customer.text = "c001";
    entry.RzButtonEdit1Exit();
    // The name is found at once, but the code stays as typed until the save replaces it with the
    // archive's spelling.
    EXPECT_EQ(entry.Customer.text, "c001/远东服饰");
    entry.BtnSaveClick();
    EXPECT_EQ(rows("select kh from xsdd"), std::vector<std::string>{"C001"});
    EXPECT_EQ(entry.Customer.text, "C001/远东服饰");
    // An order stored with the code in another case still shows the name.
    conn().exec("update xsdd set kh='c001'");
    entry.RzButtonEdit2ButtonClick();
    EXPECT_EQ(entry.Customer.text, "c001/远东服饰");

    // Filled inside the modal script and checked after the picker has run; 0 would also be the
    // result if the script did not run.
    std::size_t found = 0;
    dialogs.onModal("TFddSel", [&](ScreenModel& s) {
        found = static_cast<std::size_t>(dynamic_cast<TFddSel&>(s).gridQuery().recordCount());
    });
    // The picker takes the number to look for from this shared value.
    state.PickResult = lower;
    dialogs.runModal(*framework::CreateScreen("TFddSel", ctx));
    EXPECT_EQ(found, 1u);
}

// Closing the screen with unsaved edits asks first; 是 saves with the save's own checks.
TEST_P(OrderEntryTest, ClosingWithUnsavedEditsAsksAndSavesOnYes) {
    const std::string n = saveOrder(entry, axes({"S"}, {"红"}));
    struct Case {
        const char* what;
        std::function<void()> change;  // after 修改 (or 新单)
        bool asked;
        Answer answer;
        bool closes;
        std::string storedBulk;  // xsdd.dhkh of the order afterwards
    };
    // The cases share one stored order and build on each other: the fourth stores DH-3, so the
    // fifth, whose save is refused for the missing product name, must still find DH-3 and not
    // DH-4.
    const std::vector<Case> cases = {
        {"nothing changed", [] {}, false, Answer::Cancel, true, "DH-1"},
        {"cell changed, 取消", [&] { typeCell(entry, 0, "红", 5); }, true, Answer::Cancel, false,
         "DH-1"},
        {"header changed, 否", [&] { entry.BulkStyle = "DH-2"; }, true, Answer::No, true, "DH-1"},
        {"header changed, 是", [&] { entry.BulkStyle = "DH-3"; }, true, Answer::Yes, true, "DH-3"},
        {"是 but the save refuses",
         [&] {
             entry.BulkStyle = "DH-4";
             entry.ProductName.clear();
         },
         true, Answer::Yes, false, "DH-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry.SearchNumber = n;
        entry.RzButtonEdit2ButtonClick();
        // Asked before 修改, so nothing can be unsaved yet.
        EXPECT_TRUE(entry.ConfirmClose());  // view mode: nothing to ask
        entry.BtnEditClick();
        c.change();
        EXPECT_EQ(entry.HasUnsavedEdits(), c.asked);
        dialogs.clear();
        // Queued only when a question is expected; the answer in the first case is not used.
        if (c.asked) dialogs.answer(c.answer);
        // True means that the screen may close. 取消 and a refused save both give false, so the
        // edits are not lost.
        EXPECT_EQ(entry.ConfirmClose(), c.closes);
        EXPECT_EQ(dialogs.shown.empty(), !c.asked);
        if (c.asked) {
            EXPECT_EQ(dialogs.shown.at(0).text, "数据已修改，是否保存？");
        }
        // idOf reads a single value; here it is the stored bulk style and not an id.
        EXPECT_EQ(idOf("select dhkh from xsdd where djh='" + n + "'"), c.storedBulk);
        // Drops edits that a case left open, so that the next one starts from the stored order.
        entry.BtnUndoClick();
    }
    // A new order: asked once something is typed.
    entry.BtnInsertRecordClick();
    // The number 新单 fills in by itself does not count as an edit.
    EXPECT_FALSE(entry.HasUnsavedEdits());
    entry.BulkStyle = "X";
    EXPECT_TRUE(entry.HasUnsavedEdits());
}

// 复制新单 on a reviewed order with a route and a bill: the copy is a new order with the same
// header and cells, saved under the number free at the save, with a review request of its own
// and nothing else; the original stays as it was.
// 单价 belongs to its order: stored by the save, loaded and emptied with the order, copied by
// 复制新单; 数量 is the matrix total and 金额 数量 × 单价, both following every cell edit.
TEST_P(OrderEntryTest, UnitPriceIsTheOrdersOwnAndAmountFollowsTheMatrix) {
    auto figures = [&] {
        return framework::FormatNumber(entry.Quantity, "0.00") + " " +
               (entry.UnitPrice ? framework::FormatNumber(*entry.UnitPrice, "0.00") : "-") + " " +
               (entry.Amount ? framework::FormatNumber(*entry.Amount, "0.00") : "-");
    };
    auto storedPrice = [&](const std::string& number) {
        return rows("select dj from xsdd where djh='" + number + "'");
    };
    auto sheetField = [&](const std::string& number, const std::string& label) {
        for (const framework::PrintField& f : OrderSheet(dm.conn(), number).fields)
            if (f.label == label) return f.value;
        return std::string("(none)");
    };
    EXPECT_FALSE(entry.enabled(TFddlr::kQuantity));
    EXPECT_FALSE(entry.enabled(TFddlr::kAmount));

    startOrder(entry, axes({"S", "M"}, {"红", "藏青"}));
    EXPECT_EQ(figures(), "0.00 - -");
    EXPECT_TRUE(entry.enabled(TFddlr::kPrice));
    typeCell(entry, 0, "红", 0.1);
    typeCell(entry, 1, "藏青", 0.2);
    EXPECT_EQ(entry.Quantity, 0.3);
    entry.UnitPrice = 12.5;
    entry.UnitPriceChanged();
    EXPECT_EQ(figures(), "0.30 12.50 3.75");
    typeCell(entry, 0, "红", 100.1);
    EXPECT_EQ(figures(), "100.30 12.50 1253.75");
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    const std::string priced = entry.Edit1;
    EXPECT_EQ(storedPrice(priced), std::vector<std::string>{"12.5"});
    EXPECT_EQ(figures(), "100.30 12.50 1253.75");

    // The next order starts without a price and is stored without one.
    entry.BtnInsertRecordClick();
    EXPECT_EQ(figures(), "0.00 - -");
    startOrder(entry, axes({"S"}, {"红"}));
    typeCell(entry, 0, "红", 5);
    EXPECT_EQ(figures(), "5.00 - -");
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    const std::string unpriced = entry.Edit1;
    EXPECT_EQ(storedPrice(unpriced), std::vector<std::string>{""});

    // Each order brings its own back.
    entry.SearchNumber = priced;
    entry.RzButtonEdit2ButtonClick();
    EXPECT_EQ(figures(), "100.30 12.50 1253.75");
    entry.BtnNextRecordClick();
    EXPECT_EQ(entry.Edit1, unpriced);
    EXPECT_EQ(figures(), "5.00 - -");
    EXPECT_EQ(sheetField(priced, "单价"), "12.50");
    EXPECT_EQ(sheetField(priced, "金额"), "1,253.75");
    EXPECT_EQ(sheetField(unpriced, "单价"), "(none)");
    EXPECT_EQ(sheetField(unpriced, "金额"), "(none)");

    // A price changed in edit mode is an unsaved edit; emptied, it is stored empty.
    entry.BtnPreviousRecordClick();
    entry.BtnEditClick();
    entry.UnitPrice.reset();
    EXPECT_TRUE(entry.HasUnsavedEdits());
    entry.UnitPriceChanged();
    EXPECT_EQ(figures(), "100.30 - -");
    entry.UnitPrice = 8;
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(storedPrice(priced), std::vector<std::string>{"8"});

    // 复制新单 keeps the price and the copy stores it.
    entry.BtnCopyRecordClick();
    EXPECT_EQ(figures(), "100.30 8.00 802.40");
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_NE(entry.Edit1, priced);
    EXPECT_EQ(storedPrice(entry.Edit1), std::vector<std::string>{"8"});
}

TEST_P(OrderEntryTest, CopyingAnOrderSavesANewNumberWithTheSameCells) {
    entry.FormShow();  // no order stored: nothing to copy
    EXPECT_FALSE(entry.findButton(TFddlr::kCopy)->enabled);
    entry.BtnCopyRecordClick();
    EXPECT_EQ(entry.mode(), Mode::View);
    startOrder(entry, axes({"S", "M"}, {"红", "藏青"}));
    typeCell(entry, 0, "红", 3);
    typeCell(entry, 1, "藏青", 7.5);
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    const std::string original = entry.Edit1;
    const std::string q = "'" + original + "'";
    conn().exec("update spxx set shr='李四', shrbm='li' where djh=" + q);
    conn().exec("insert into spxx (djlx, djh, dsrbm, dsr) values ('订单工艺', " + q +
                ", 'li', '李四')");
    conn().exec("insert into ddlc (ddh, px, lc) values (" + q + ", 0, '裁剪')");
    conn().exec("insert into bom (ddh, lc) values (" + q + ", '裁剪')");
    conn().exec("insert into boms (id, ddh, clbm, sl) values (1, " + q + ", 'F1', 2)");
    entry.SearchNumber = original;
    entry.RzButtonEdit2ButtonClick();
    ASSERT_TRUE(entry.reviewed());
    // Looked at in view mode, the customer box keeps code and name when entered and left.
    entry.RzButtonEdit1Enter();
    EXPECT_EQ(entry.Customer.text, "C001/远东服饰");
    entry.RzButtonEdit1Exit();
    EXPECT_EQ(entry.Customer.text, "C001/远东服饰");
    const std::vector<std::string> before = storedOrders();
    const std::vector<std::string> cells = matrixRows(entry);

    // Only a stored order in view mode is copied.
    EXPECT_TRUE(entry.findButton(TFddlr::kCopy)->enabled);
    dialogs.clear();
    EXPECT_TRUE(entry.ToolButtonClick(TFddlr::kCopy));
    EXPECT_EQ(entry.mode(), Mode::New);
    EXPECT_FALSE(entry.findButton(TFddlr::kCopy)->enabled);
    const db::DateTime today = Today();
    std::optional<std::string> next = [&] {
        db::Query n(dm.conn());
        return NextOrderNumber(n, today);
    }();
    ASSERT_TRUE(next);
    EXPECT_EQ(entry.Edit1, *next);
    EXPECT_EQ(entry.Date, today);
    EXPECT_EQ(entry.StatusLabel, "");
    EXPECT_EQ(entry.Customer.text, "C001/远东服饰");
    EXPECT_EQ(entry.SampleStyle, "YP-1");
    EXPECT_EQ(entry.BulkStyle, "DH-1");
    EXPECT_EQ(entry.ProductName, "T恤");
    EXPECT_TRUE(entry.Inspect);
    EXPECT_EQ(entry.Reviewer, "zhang/张三");
    EXPECT_EQ(matrixRows(entry), cells);
    EXPECT_TRUE(entry.gridEditable());
    EXPECT_FALSE(entry.HasUnsavedEdits());  // nothing typed: leaving loses nothing
    entry.BtnCopyRecordClick();             // new mode: nothing happens
    EXPECT_EQ(entry.Edit1, *next);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{});

    // Another workstation takes the number shown meanwhile: the save takes the next one.
    conn().exec("insert into xsdd (djh, dhkh, pm) values ('" + *next + "', 'X', 'X')");
    typeCell(entry, 0, "藏青", 1);
    ASSERT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kSaved});
    const std::string copy = entry.Edit1;
    EXPECT_EQ(copy, next->substr(0, 9) + "002");
    EXPECT_EQ(entry.mode(), Mode::View);
    EXPECT_EQ(entry.StatusLabel, "未审核");
    const std::string c = "'" + copy + "'";
    EXPECT_EQ(rows("select rq, ypkh, kh, dhkh, pm, jp, hbtbt, hbt, lbt from xsdd where djh=" + c),
              std::vector<std::string>{std::to_string(today.year) + "-" +
                                       state::PadLeftZeros(std::to_string(today.month), 2) + "-" +
                                       state::PadLeftZeros(std::to_string(today.day), 2) +
                                       "|YP-1|C001|DH-1|T恤|1|尺码|S,M|红,藏青"});
    EXPECT_EQ(rows("select hbt, lbt, sl from xsdds where djh=" + c + " order by id"),
              (std::vector<std::string>{"S|红|3", "S|藏青|1", "M|红|0", "M|藏青|7.5"}));
    EXPECT_EQ(rows("select djlx, dsrbm, shr from spxx where djh=" + c),
              std::vector<std::string>{"订单审核|zhang|"});
    EXPECT_EQ(countWhere("ddlc", "ddh=" + c) + countWhere("bom", "ddh=" + c) +
                  countWhere("boms", "ddh=" + c),
              0);
    // Every row of the original (and the others) is still there as it was.
    const std::vector<std::string> after = storedOrders();
    for (const std::string& row : before)
        EXPECT_NE(std::find(after.begin(), after.end(), row), after.end()) << row;
}

// TEST_P only defines the tests; they run once they are instantiated, here for each backend.
KORVELL_ON_EACH_BACKEND(OrderEntryTest);

}  // namespace
}  // namespace korvell::orders
