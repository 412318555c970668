#include "orders/order_overview.h"

#include <gtest/gtest.h>

#include "bom/bom_editor.h"
#include "flow/stock_movement.h"
#include "orders/orders_test_support.h"
#include "plans/plan_generation.h"
#include "shell/main_window.h"

namespace korvell::orders {
namespace {

using framework::Answer;

class OrderOverviewTest : public test::OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        ctx.host = &host;
        conn().exec("insert into khda (khbm, khmc) values ('c-Blue', 'Blue Sky 服饰')");
        grantOrderEntry("zhang");

        // A: 2024-03, C001 远东服饰, DH-1, T恤; 100 pieces in a 3 × 2 matrix, carried through
        // review, bill of materials, two plan kinds, purchase with a partial receipt and
        // garment reports with a shipment.
        TFddlr entry(ctx);
        startOrder(entry, axes({"S", "M", "L"}, {"红", "藏青"}), "DH-1", "T恤");
        typeCell(entry, 0, "红", 30);
        typeCell(entry, 1, "红", 30);
        typeCell(entry, 2, "藏青", 40);
        EXPECT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
        a = entry.Edit1;
        // B: 2024-04, c-Blue, AbC-9, Polo衫; 20 pieces, nothing further.
        startOrder(entry, axes({"S"}, {"红"}), "AbC-9", "Polo衫");
        entry.Date = {2024, 4, 9};
        entry.Customer.text = "c-Blue";
        typeCell(entry, 0, "红", 20);
        EXPECT_TRUE(dialogs.call([&] { entry.BtnSaveClick(); }));
        b = entry.Edit1;
        dialogs.clear();

        const std::string qa = db::quoteLiteral(a);
        for (const std::string& sql : {
                 "update spxx set shrbm='zhang', shr='张三' where djlx='订单审核' and djh=" + qa,
                 "insert into bom (ddh, lc) values (" + qa + ", '裁剪')",
                 "insert into jhb (ddh, jhlx) values (" + qa + ", '辅料')",
                 "insert into jhb (ddh, jhlx) values (" + qa + ", '面料')",
                 // Planned 80 + 20, received 30 + 10 (the second entry's receipt, too).
                 "insert into mfljh (ddh, dylx, clbm, sl) values (" + qa + ", '面料', 'F1', 80)",
                 "insert into mfljh (ddh, dylx, clbm, sl) values (" + qa + ", '辅料', 'A1', 20)",
             })
            conn().exec(sql);
        const std::string entries = "select id from mfljh where ddh=" + qa + " order by id";
        const std::vector<std::string> ids = rows(entries);
        conn().exec("insert into mflrk (jhbsid, ddh, dylx, sl, rkrq) values ('" + ids[0] + "', " +
                    qa + ", '面料', 30, '2024-03-20')");
        conn().exec("insert into mflrk (jhbsid, ddh, dylx, sl, rkrq) values ('" + ids[1] + "', " +
                    qa + ", '辅料', 10, '2024-03-21')");
        // Garment reports: 25 shipped of the cells, 5 shipped of a title the matrix no longer
        // has (not counted), and the latest report by date is 发货 although an earlier-dated
        // 检验 was entered after it.
        report(a, "S", "红", "发货", 15, "2024-04-10");
        report(a, "L", "藏青", "发货", 10, "2024-04-10");
        report(a, "XL", "红", "发货", 5, "2024-04-11");
        report(a, "S", "红", "检验", 30, "2024-04-01");
        report(b, "S", "红", "入库", 20, "2024-04-12");
        // A new session: no order chosen yet.
        state.CurrentOrder.clear();
    }

    void report(const std::string& order, const std::string& row, const std::string& column,
                const std::string& stage, double quantity, const std::string& date) {
        conn().exec("insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq) values (" +
                    db::quoteLiteral(order) + ", " + db::quoteLiteral(row) + ", " +
                    db::quoteLiteral(column) + ", " + db::quoteLiteral(stage) + ", " +
                    std::to_string(quantity) + ", " + db::quoteLiteral(date) + ")");
    }

    void grantOrderEntry(const std::string& user) {
        conn().exec("insert into yhqx (yhid, qxid, sfqx) values (" + db::quoteLiteral(user) +
                    ", '2001', 1)");
    }

    // The rows shown, one "field|field|..." line per order, in the grid's order.
    static std::vector<std::string> shown(TFddyl& s, const std::vector<std::string>& fields) {
        std::vector<std::string> out;
        db::Query& q = s.GridQuery();
        for (q.first(); !q.eof(); q.next()) {
            std::string line;
            for (const std::string& f : fields) {
                if (!line.empty()) line += "|";
                const db::Field v = q.field(f);
                line += v.asString();
            }
            out.push_back(line);
        }
        return out;
    }

    static double number(TFddyl& s, const std::string& order, const std::string& field) {
        db::Query& q = s.GridQuery();
        EXPECT_TRUE(framework::MoveToValue(q, "订单号", order));
        return q.field(field).asDouble();
    }

    test::FakeScreenHost host{ctx};
    std::string a, b;
};

TEST_P(OrderOverviewTest, ShowsEachOrderWhereItStandsNewestFirst) {
    TFddyl screen(ctx);
    ASSERT_TRUE(dialogs.call([&] { screen.FormShow(); }));
    EXPECT_EQ(shown(screen, {"订单号", "日期", "客户", "大货款号", "品名", "审核状态", "记要",
                             "已做计划", "最近阶段"}),
              (std::vector<std::string>{
                  b + "|2024-04-09|Blue Sky 服饰|AbC-9|Polo衫|未审核|无||入库",
                  a + "|2024-03-05|远东服饰|DH-1|T恤|已审核|有|面料,辅料|发货",
              }));
    EXPECT_DOUBLE_EQ(number(screen, a, "订单数量"), 100);
    EXPECT_DOUBLE_EQ(number(screen, a, "入库%"), 40);
    EXPECT_DOUBLE_EQ(number(screen, a, "发货%"), 25);
    EXPECT_DOUBLE_EQ(number(screen, b, "订单数量"), 20);
    EXPECT_DOUBLE_EQ(number(screen, b, "发货%"), 0);
    // No purchase entries: no percentage at all rather than 0 % of nothing.
    ASSERT_TRUE(framework::MoveToValue(screen.GridQuery(), "订单号", b));
    EXPECT_TRUE(screen.GridQuery().field("入库%").isNull());

    // The columns read as captions, quantities and percentages formatted.
    std::vector<std::string> captions;
    for (const framework::GridColumn& c : screen.grid.columns) captions.push_back(c.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"订单号", "日期", "客户", "大货款号", "品名",
                                                  "订单数量", "审核状态", "记要", "已做计划",
                                                  "入库%", "发货%", "最近阶段"}));
    EXPECT_EQ(screen.grid.columns[9].displayFormat, "0.0");
    // The month list runs from the newest order's month back to the oldest's.
    EXPECT_EQ(screen.MonthItems, (std::vector<std::string>{"全部", "2024-04", "2024-03"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(OrderOverviewTest, SearchAndFiltersNarrowTheRows) {
    struct Case {
        const char* search;
        const char* month;
        const char* state;
        bool showsA, showsB;
    };
    const Case cases[] = {
        {"", "全部", "全部", true, true},
        {"dh-1", "全部", "全部", true, false},         // bulk style, another letter case
        {"ABC", "全部", "全部", false, true},          // bulk style inside the word
        {"yp-1", "全部", "全部", true, true},          // sample style
        {"远东", "全部", "全部", true, false},         // customer name
        {"C-BLUE", "全部", "全部", false, true},       // customer code
        {"t恤", "全部", "全部", true, false},          // product
        {"POLO", "全部", "全部", false, true},         // product, letter case
        {"kzd202404", "全部", "全部", false, true},    // number
        {"dh-1  远东", "全部", "全部", true, false},   // every word must be found
        {"dh-1　polo", "全部", "全部", false, false},  // ideographic space splits words too
        {"%", "全部", "全部", false, false},           // no wildcard
        {"d_-1", "全部", "全部", false, false},
        {"'", "全部", "全部", false, false},
        {"", "2024-03", "全部", true, false},
        {"", "2024-04", "全部", false, true},
        {"", "2024-05", "全部", false, false},
        {"", "全部", "已审核", true, false},
        {"", "全部", "未审核", false, true},
        {"", "2024-04", "已审核", false, false},
        {"t恤", "2024-03", "已审核", true, false},
    };
    TFddyl screen(ctx);
    ASSERT_TRUE(dialogs.call([&] { screen.FormShow(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + " / " + c.month + " / " + c.state);
        screen.SearchText = c.search;
        screen.Month = c.month;
        screen.State = c.state;
        ASSERT_TRUE(dialogs.call([&] { screen.FilterChanged(); }));
        std::vector<std::string> expected;
        if (c.showsB) expected.push_back(b);
        if (c.showsA) expected.push_back(a);
        EXPECT_EQ(shown(screen, {"订单号"}), expected);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(OrderOverviewTest, OpenLoadsTheOrderInOrderEntryAndOtherScreensKeepIt) {
    shell::TFMain main(ctx);
    main.OpenNavigationItem("订单一览");
    auto* screen = dynamic_cast<TFddyl*>(host.screens.find("TFddyl"));
    ASSERT_NE(screen, nullptr);
    // A, the older order, although order entry opens on the newest by itself.
    ASSERT_TRUE(framework::MoveToValue(screen->GridQuery(), "订单号", a));
    ASSERT_TRUE(dialogs.call([&] { screen->ToolButtonClick(TFddyl::kOpen); }));
    auto* entry = dynamic_cast<TFddlr*>(host.screens.find("TFddlr"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Edit1, a);
    EXPECT_EQ(entry->BulkStyle, "DH-1");
    EXPECT_EQ(state.CurrentOrder, a);
    // Through the host's one call, and the order loads once: its matrix is laid out as often as
    // one load of A in a screen of its own lays it out, not once more for the newest order.
    EXPECT_EQ(host.calls.back(), "show TFddlr on " + a);
    {
        TFddlr once(ctx);
        once.SearchNumber = a;
        ASSERT_TRUE(dialogs.call([&] { once.RzButtonEdit2ButtonClick(); }));
        EXPECT_EQ(entry->layoutCount, once.layoutCount);
        TFddlr newestFirst(ctx);
        ASSERT_TRUE(dialogs.call([&] { newestFirst.FormShow(); }));
        newestFirst.SearchNumber = a;
        ASSERT_TRUE(dialogs.call([&] { newestFirst.RzButtonEdit2ButtonClick(); }));
        EXPECT_GT(newestFirst.layoutCount, entry->layoutCount);
        state.CurrentOrder = a;
    }

    // Open already, with an edit not saved: the question first; 取消 keeps the edit.
    entry->BtnEditClick();
    entry->ProductName = "T恤（改）";
    ASSERT_TRUE(framework::MoveToValue(screen->GridQuery(), "订单号", b));
    dialogs.answer(Answer::Cancel);
    ASSERT_TRUE(dialogs.call([&] { screen->OpenClick(); }));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"数据已修改，是否保存？"});
    EXPECT_EQ(entry->Edit1, a);
    EXPECT_EQ(entry->ProductName, "T恤（改）");
    // 否 drops it and loads B in the same screen.
    dialogs.answer(Answer::No);
    ASSERT_TRUE(dialogs.call([&] { screen->OpenClick(); }));
    EXPECT_EQ(host.screens.find("TFddlr"), entry);
    EXPECT_EQ(entry->Edit1, b);
    EXPECT_EQ(entry->ProductName, "Polo衫");
    EXPECT_EQ(rows("select pm from xsdd where djh=" + db::quoteLiteral(a)),
              std::vector<std::string>{"T恤"});

    // Browsing in order entry moves the current order along; order entry opened afresh shows
    // the newest order as always, and leaves the current order alone.
    entry->BtnPreviousRecordClick();
    EXPECT_EQ(state.CurrentOrder, a);
    host.closeScreen("TFddlr");
    host.showScreen("TFddlr");
    EXPECT_EQ(dynamic_cast<TFddlr*>(host.screens.find("TFddlr"))->Edit1, b);
    EXPECT_EQ(state.CurrentOrder, a);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_P(OrderOverviewTest, OrderScreensANewBillAndANewPlanOpenOnTheCurrentOrder) {
    // Without a current order they open empty, as always.
    {
        flow::TFmflrk receipts(ctx);
        ASSERT_TRUE(dialogs.call([&] { receipts.FormShow(); }));
        EXPECT_EQ(receipts.OrderBox, "");
        EXPECT_FALSE(receipts.LeftQuery().active());
    }
    for (const auto& [current, billed] : {std::pair{a, true}, std::pair{b, false}}) {
        SCOPED_TRACE(current);
        state.CurrentOrder = current;
        flow::TFmflrk receipts(ctx);
        ASSERT_TRUE(dialogs.call([&] { receipts.FormShow(); }));
        EXPECT_EQ(receipts.OrderBox, current);
        EXPECT_EQ(receipts.OrderNumber, current);
        EXPECT_EQ(receipts.TotalQuantity, current == a ? "100.00" : "20.00");
        // Listed at once: A's two purchase entries.
        ASSERT_TRUE(receipts.LeftQuery().active());
        EXPECT_EQ(receipts.LeftQuery().recordCount(), current == a ? 2 : 0);

        // A new bill takes the order only when it has none yet: a bill it has is changed
        // through 修改, not replaced unseen.
        state.EditMode = framework::kAddMode;
        bom::TFbomlredit bill(ctx);
        ASSERT_TRUE(dialogs.call([&] { bill.FormShow(); }));
        EXPECT_EQ(bill.OrderBox, billed ? "" : current);
        EXPECT_EQ(bill.BulkStyleLabel, billed ? "" : "AbC-9");

        // A new plan offers it to the order picker; nothing is generated before the pick.
        state.PlanKind = "面料";
        plans::TFjhsc plan(ctx);
        ASSERT_TRUE(dialogs.call([&] { plan.FormShow(); }));
        EXPECT_EQ(plan.OrderBox, current);
        EXPECT_EQ(plan.OrderNumber, "");
        EXPECT_FALSE(plan.HasUnsavedEdits());
    }
    // An order deleted meanwhile is no order to open on.
    state.CurrentOrder = "KZD209901001";
    flow::TFmflrk receipts(ctx);
    ASSERT_TRUE(dialogs.call([&] { receipts.FormShow(); }));
    EXPECT_EQ(receipts.OrderBox, "");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(OrderOverviewTest, OpenNeedsARowAndTheRightToOrderEntry) {
    TFddyl screen(ctx);
    screen.SearchText = "没有这样的订单";
    ASSERT_TRUE(dialogs.call([&] { screen.FormShow(); }));
    ASSERT_TRUE(dialogs.call([&] { screen.OpenClick(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"请选择记录再操作！"});

    dialogs.clear();
    state.CurrentUserCode = "li";  // no right to 订单录入
    screen.SearchText.clear();
    ASSERT_TRUE(dialogs.call([&] { screen.FilterChanged(); }));
    ASSERT_TRUE(dialogs.call([&] { screen.OpenClick(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"您没有订单录入的权限！"});
    EXPECT_EQ(host.screens.find("TFddlr"), nullptr);
    EXPECT_TRUE(state.CurrentOrder.empty());
}

// A quantity no box admits (stored by some other means) does not stop the list opening: the
// sums and percentages count it at the largest quantity a box admits.
TEST_P(OrderOverviewTest, AnOutOfRangeStoredQuantityStillOpensTheList) {
    const std::string qa = db::quoteLiteral(a);
    conn().exec("update xsdds set sl=1e308 where djh=" + qa);
    conn().exec("update mfljh set sl=-1e308 where ddh=" + qa);
    conn().exec("update cylc set sl=1e308 where ddh=" + qa);
    TFddyl screen(ctx);
    ASSERT_TRUE(dialogs.call([&] { screen.FormShow(); }));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(screen.GridQuery().recordCount(), 2);
    EXPECT_DOUBLE_EQ(number(screen, a, "订单数量"), 6e12);  // six cells
    EXPECT_DOUBLE_EQ(number(screen, b, "订单数量"), 20);
}

KORVELL_ON_EACH_BACKEND(OrderOverviewTest);

}  // namespace
}  // namespace korvell::orders
