#include "plans/plan_generation.h"

#include <gtest/gtest.h>

#include "orders/order_picker.h"
#include "plans/plan_kinds.h"
#include "plans_test_support.h"

namespace korvell::plans {
namespace {

class PlanGenerationTest : public test::PlanTest {
  protected:
    // Order K1 (allowances 5/3/2) and K2 (none), one cell 红 × M of 100 each, and one line of each
    // class: the outsourced fabric twice, with 单耗 and yarn quantity swapped, so that each kind
    // shows which column it reads.
    void addQuantityFixture() {
        // The three percentages differ, so a factor that is left out shows in the result: 1.2 ×
        // 100 × 1.05 × 1.03 × 1.02 is 132.3756, and without the last factor it is 129.78.
        addOrder("K1", "DH-1", "女式T恤", 5, 3, 2);
        addOrder("K2", "DH-2", "童装", std::nullopt, std::nullopt, std::nullopt);
        // Both orders get the same cell, and their fabric lines the same consumption, so their
        // fabric quantities can differ only through the allowances.
        for (const char* order : {"K1", "K2"}) {
            addCell(order, "M", "红", 100);  // colours are the matrix's column titles
        }
        // The material names differ from the names on the bill lines below (汗布 against 平纹 汗布 180).
        // This is how the expected lines tell which of the two a kind takes as its 名称.
        addMaterial("F1", "汗布");
        addMaterial("W1", "罗纹布");
        addMaterial("W2", "汗布坯");
        addMaterial("A1", "纽扣");
        addBomLine({"K1", 1, "经销面料", "F1", "平纹 汗布 180", "大身", "红", "M", 1.2, 0});
        addBomLine({"K1", 2, "外协面料", "W1", "罗纹 精梳棉纱", "领口", "红", "M", 1.2, 0.6});
        addBomLine({"K1", 3, "外协面料", "W2", "汗布坯 32S", "大身", "红", "M", 0.6, 1.2});
        addBomLine({"K1", 4, "辅料", "A1", "纽扣 四眼", "门襟", "红", "M", 1.2, 0});
        addBomLine({"K2", 1, "经销面料", "F1", "平纹 汗布 160", "大身", "红", "M", 1.2, 0});
    }
};

// Each case generates on a fresh screen and never saves, so the kinds of K1 can follow each other
// on one fixture. 面料 and 棉纱 take the name from the bill line; 染色, 织造 and 辅料 take it from the
// material. 染色, 织造 and 棉纱 read the same two outsourced lines, but 棉纱 takes the yarn quantity as
// its 单耗, so the figures 1.2 and 0.6 change places.
TEST_P(PlanGenerationTest, EachKindTakesItsLinesNameConsumptionAndAllowances) {
    addQuantityFixture();
    struct Case {
        std::string kind, order;
        std::vector<Line> lines;  // name, part, colour, size, dh, ddsl, sl
    };
    // The quantity is 单耗 × 100 × the allowances the kind uses. For 罗纹布 that is 120 × 1.05 × 1.03 =
    // 129.78 in 染色, and × 1.02 = 132.3756 in 织造. 辅料 uses no allowance, so it stays at 120 even
    // though K1 has all three.
    const std::vector<Case> cases = {
        {"面料", "K1", {{"平纹 汗布 180", "大身", "红", "M", 1.2, 100, 132.3756}}},
        {"染色",
         "K1",
         {{"罗纹布", "领口", "红", "M", 1.2, 100, 129.78},
          {"汗布坯", "大身", "红", "M", 0.6, 100, 64.89}}},
        {"织造",
         "K1",
         {{"罗纹布", "领口", "红", "M", 1.2, 100, 132.3756},
          {"汗布坯", "大身", "红", "M", 0.6, 100, 66.1878}}},
        {"棉纱",
         "K1",
         {{"罗纹 精梳棉纱", "领口", "红", "M", 0.6, 100, 66.1878},
          {"汗布坯 32S", "大身", "红", "M", 1.2, 100, 132.3756}}},
        {"辅料", "K1", {{"纽扣", "门襟", "红", "M", 1.2, 100, 120}}},
        // Empty allowances count as factors of 1.
        {"面料", "K2", {{"平纹 汗布 160", "大身", "红", "M", 1.2, 100, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.order);
        // Emptied for each case, because the check after the generation wants no dialog shown at
        // all.
        dialogs.clear();
        auto s = addScreen(c.kind);
        EXPECT_EQ(s->statusKind, c.kind);
        ASSERT_TRUE(generate(*s, c.order));
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(s->OrderBox, c.order);
        EXPECT_EQ(s->OrderNumber, c.order);
        EXPECT_EQ(s->StyleNo, c.order == "K1" ? "DH-1" : "DH-2");
        EXPECT_EQ(s->ProductName, c.order == "K1" ? "女式T恤" : "童装");
        const std::vector<Line> got = gridLines(*s);
        // This must stop the case on a difference, since the loop below indexes both vectors with
        // the same i.
        ASSERT_EQ(got.size(), c.lines.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.lines[i].name) << i;
            EXPECT_EQ(got[i].part, c.lines[i].part) << i;
            EXPECT_EQ(got[i].colour + got[i].size, "红M") << i;
            EXPECT_NEAR(got[i].dh, c.lines[i].dh, 1e-12) << i;
            expectNumber(got[i].ddsl, c.lines[i].ddsl, "订单数量");
            expectNumber(got[i].sl, c.lines[i].sl, "数量");
        }
        // The grid shows exactly these columns, in this order.
        std::vector<std::string> captions;
        for (const framework::GridColumn& col : s->grid.columns) captions.push_back(col.caption);
        EXPECT_EQ(captions, (std::vector<std::string>{"名称", "部位", "颜色", "尺码", "单耗",
                                                      "订单数量", "数量"}));
        // Every line carries the order, the kind and the key of its bill-of-materials line.
        for (const std::string& r :
             rows("select ddh, jhlx, count(*) from " + s->planTable() + " group by ddh, jhlx"))
            EXPECT_EQ(r, c.order + "|" + c.kind + "|" + std::to_string(c.lines.size()));
    }
}

// Checks the SQL text itself, so spaces count: the kinds with allowances end in a blank, 辅料 does
// not. 染色 leaves out the third factor. In the last check the second percentage is not a number and
// goes in as 0, which makes its factor (0+100)/100 = 1, while 2.5 passes unchanged.
TEST_P(PlanGenerationTest, QuantityStatementPerKind) {
    const AllowancePercentages p{"5", "3", "2"};
    const std::string t = "[tmp_PC-01_jhscs]";
    const std::string all = "update " + t + " set sl=dh*ddsl*(5+100)/100*(3+100)/100*(2+100)/100 ";
    EXPECT_EQ(QuantityStatement(*FindPlanKind("面料"), t, p), all);
    EXPECT_EQ(QuantityStatement(*FindPlanKind("织造"), t, p), all);
    EXPECT_EQ(QuantityStatement(*FindPlanKind("棉纱"), t, p), all);
    EXPECT_EQ(QuantityStatement(*FindPlanKind("染色"), t, p),
              "update " + t + " set sl=dh*ddsl*(5+100)/100*(3+100)/100 ");
    EXPECT_EQ(QuantityStatement(*FindPlanKind("辅料"), t, p), "update " + t + " set sl=dh*ddsl");
    // Kind names match exactly; one trailing blank is enough to get a null pointer, so a caller
    // has to check the result before using it.
    EXPECT_EQ(FindPlanKind("面料 "), nullptr);
    // Only numbers reach the statement.
    EXPECT_EQ(QuantityStatement(*FindPlanKind("染色"), t, {"2.5", "0); drop table jhb; --", ""}),
              "update " + t + " set sl=dh*ddsl*(2.5+100)/100*(0+100)/100 ");
}

// Both lists split at commas and at blanks outside quotes, so 红 蓝 gives two colours while "Navy
// Blue" in quotes stays one. Blanks around a comma add nothing, but an empty place between commas
// or after the last one counts as an empty entry: " 红 , 蓝" with "M," gives 2 × 2 pairs. A list
// that is empty altogether has no entries, so the bill line yields no plan line. Colours form the
// outer loop and sizes the inner one.
TEST_P(PlanGenerationTest, ColoursAndSizesExpandByTheCommaListRule) {
    addMaterial("F1", "汗布");
    struct Case {
        std::string ys, cm;
        std::vector<std::string> pairs;
    };
    const std::vector<Case> cases = {
        {"红,蓝,\"Navy Blue\"",
         "S,M,L,XL",
         {"红/S", "红/M", "红/L", "红/XL", "蓝/S", "蓝/M", "蓝/L", "蓝/XL", "Navy Blue/S",
          "Navy Blue/M", "Navy Blue/L", "Navy Blue/XL"}},
        {"红,,蓝", "M", {"红/M", "/M", "蓝/M"}},
        {" 红 , 蓝", "M,", {"红/M", "红/", "蓝/M", "蓝/"}},
        {"红 蓝", "M", {"红/M", "蓝/M"}},
        {"", "S,M", {}},
        {"红", "", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ys + " × " + c.cm);
        // A separate order for each case, E1 to E6, keeps the bill line of one case out of the
        // next generation.
        const std::string order = "E" + std::to_string(++n);
        addOrder(order, "", "");
        // No matrix cell is added for these orders, so the pairs come from the bill line alone and
        // do not depend on ordered quantities.
        addBomLine({order, 1, "经销面料", "F1", "汗布", "大身", c.ys, c.cm, 1, 0});
        auto s = addScreen("面料");
        ASSERT_TRUE(generate(*s, order));
        EXPECT_EQ(pairs(gridLines(*s)), c.pairs);
    }
}

TEST_P(PlanGenerationTest, OrderQuantityMatchesColourAndSizeEitherWayRound) {
    addMaterial("F1", "汗布");
    // X1 has its colours as column titles (as every order laid out today), X2 as row titles.
    addOrder("X1", "", "");
    addOrder("X2", "", "");
    // The arguments are row title, column title and quantity. X1 therefore has sizes as rows and
    // colours as columns, and X2 the reverse, with different quantities so that a mix-up of the
    // two orders shows.
    addCell("X1", "S", "红", 10);
    addCell("X1", "M", "红", 20);
    addCell("X2", "红", "S", 30);
    addCell("X2", "红", "M", 40);
    for (const char* order : {"X1", "X2"})
        addBomLine({order, 1, "经销面料", "F1", "汗布", "大身", "红,蓝", "S,M", 2, 0});
    struct Case {
        std::string order;
        // An empty optional stands for a null quantity, which is not the same as 0: 蓝 is on the
        // bill line but has no cell in either order.
        std::vector<std::optional<double>> ddsl;  // 红/S, 红/M, 蓝/S, 蓝/M
    };
    for (const Case& c : {Case{"X1", {10, 20, std::nullopt, std::nullopt}},
                          Case{"X2", {30, 40, std::nullopt, std::nullopt}}}) {
        SCOPED_TRACE(c.order);
        auto s = addScreen("面料");  // no allowances: 数量 = 2 × 订单数量
        ASSERT_TRUE(generate(*s, c.order));
        const std::vector<Line> lines = gridLines(*s);
        // The pairs are checked first because the expected quantities below are matched to the
        // lines by position.
        ASSERT_EQ(pairs(lines), (std::vector<std::string>{"红/S", "红/M", "蓝/S", "蓝/M"}));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            expectNumber(lines[i].ddsl, c.ddsl[i], "订单数量 " + std::to_string(i));
            // A pair without a cell has neither 订单数量 nor 数量.
            expectNumber(lines[i].sl,
                         c.ddsl[i] ? std::optional<double>(*c.ddsl[i] * 2) : std::nullopt,
                         "数量 " + std::to_string(i));
        }
    }
}

// The second bill line names material X999, which is not in the material table. It drops out
// without an error or a placeholder, even though the fabric kind takes its name from the bill line
// and not from the material.
TEST_P(PlanGenerationTest, LinesWithoutAMaterialAreLeftOut) {
    addOrder("K1", "", "");
    addCell("K1", "M", "红", 5);
    addMaterial("F1", "汗布");
    addBomLine({"K1", 1, "经销面料", "F1", "有材料", "大身", "红", "M", 1, 0});
    addBomLine({"K1", 2, "经销面料", "X999", "无材料", "大身", "红", "M", 1, 0});
    addBomLine({"K1", 3, "经销面料", "F1", "有材料 2", "袖", "红", "M", 1, 0});
    auto s = addScreen("面料");
    ASSERT_TRUE(generate(*s, "K1"));
    const std::vector<Line> lines = gridLines(*s);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "有材料");
    EXPECT_EQ(lines[1].name, "有材料 2");
    // The stored keys are those of the bill lines, so the gap stays: 1 and 3, not 1 and 2.
    EXPECT_EQ(rows("select bomsid from " + s->planTable() + " order by id"),
              (std::vector<std::string>{"1", "3"}));
}

// A second generation replaces the first: the save then stores only the lines of the order shown.
TEST_P(PlanGenerationTest, EachGenerationStartsFromAnEmptyPlan) {
    addQuantityFixture();
    auto s = addScreen("面料");
    ASSERT_TRUE(generate(*s, "K1"));
    ASSERT_EQ(gridLines(*s).size(), 1u);
    // The same screen generates again without saving. K1 and K2 each give one line, so a count of
    // two here would mean that the first plan was still in the scratch table.
    ASSERT_TRUE(generate(*s, "K2"));
    const std::vector<Line> lines = gridLines(*s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "平纹 汗布 160");
    s->BtnSaveClick();
    EXPECT_EQ(storedLines("K2", "面料"),
              (std::vector<std::string>{"平纹 汗布 160|红|M|1.2|100|120|1"}));
    // The table holds the single line of K2; nothing of K1 was written, as that plan was replaced
    // before the save.
    EXPECT_EQ(count("jhbs"), 1);

    // Closing the picker without a choice empties the box, the number and the plan.
    auto again = addScreen("面料");
    ASSERT_TRUE(generate(*again, "K1"));
    dialogs.clear();
    ASSERT_TRUE(generate(*again, ""));
    EXPECT_EQ(again->OrderBox, "");
    EXPECT_EQ(again->OrderNumber, "");
    EXPECT_TRUE(gridLines(*again).empty());
    // Cleared first, so that the focus found afterwards can only have been set by the refused
    // save.
    again->focusedControl.clear();
    again->BtnSaveClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"请选择订单号"});
    EXPECT_EQ(again->focusedControl, TFjhsc::kOrderBox);
    EXPECT_FALSE(again->closed());
    // The one header is that of K2 from the save above; the refused save added none.
    EXPECT_EQ(count("jhb"), 1);
}

// Enter in the order box generates the plan of the order typed, in any letter case, without
// the picker; a text that names no order opens the picker searching for it.
TEST_P(PlanGenerationTest, EnterInTheOrderBoxGeneratesTheTypedOrder) {
    addQuantityFixture();
    auto s = addScreen("面料");
    s->OrderBox = " k2 ";
    ASSERT_TRUE(dialogs.call([&] { s->OrderBoxEnter(); }));
    EXPECT_TRUE(dialogs.modalRuns.empty());
    EXPECT_EQ(s->OrderBox, "K2");
    EXPECT_EQ(s->OrderNumber, "K2");
    ASSERT_EQ(gridLines(*s).size(), 1u);
    EXPECT_EQ(gridLines(*s)[0].name, "平纹 汗布 160");

    s->OrderBox = "K";
    std::string searched;
    dialogs.onModal("TFddSel", [&](framework::ScreenModel& picker) {
        // The picker takes the search text over in its show step.
        auto* real = dynamic_cast<orders::TFddSel*>(&picker);
        searched = real ? real->SearchText : test::OrderPickerStandIn::searchText;
        picker.state().PickResult = "K1";
        picker.Close(true);
    });
    ASSERT_TRUE(dialogs.call([&] { s->OrderBoxEnter(); }));
    EXPECT_EQ(searched, "K");
    EXPECT_EQ(s->OrderNumber, "K1");
    EXPECT_EQ(dialogs.modalRuns, std::vector<std::string>{"TFddSel"});
}

TEST_P(PlanGenerationTest, ConfirmChangesOneLineAndTheSaveReplacesOnlyThatPlan) {
    addQuantityFixture();
    addBomLine({"K1", 5, "经销面料", "F1", "平纹 汗布 200", "袖", "红", "M", 2, 0});
    // What is there before: an older fabric plan of K1, a dyeing plan of K1, a fabric plan of K2.
    conn().exec(
        "insert into jhb (ddh, jhlx) values ('K1', '面料'), ('K1', '染色'), ('K2', '面料')");
    conn().exec(
        "insert into jhbs (ddh, jhlx, bomsid, mc, ys, cm, dh, ddsl, sl) values "
        "('K1', '面料', 1, '旧', '红', 'M', 1, 1, 1), ('K1', '染色', 2, '染', '红', 'M', 1, 1, 1), "
        "('K2', '面料', 1, '别单', '红', 'M', 1, 1, 1)");

    auto s = addScreen("面料");
    // With no line, 确认 changes nothing and adds nothing.
    s->Quantity = "5";
    s->BtnConfirmClick();
    EXPECT_EQ(count(s->planTable()), 0);

    ASSERT_TRUE(generate(*s, "K1"));
    db::Query& g = s->planGrid();
    g.moveTo(1);
    s->cxGrid1DBTableView1CellClick();
    EXPECT_NEAR(std::stod(s->Quantity), 220.626, 1e-9);  // 2 × 100 × 1.05 × 1.03 × 1.02
    // A number no box admits changes nothing.
    for (const char* typed : {"1e308", "-1e308", "inf", "nan", "1000000000001"}) {
        s->Quantity = typed;
        s->BtnConfirmClick();
        expectNumber(gridLines(*s)[1].sl, 220.626, typed);
    }
    s->Quantity = "300.25";
    s->BtnConfirmClick();
    const std::vector<Line> lines = gridLines(*s);
    expectNumber(lines[0].sl, 132.3756, "first line untouched");
    expectNumber(lines[1].sl, 300.25, "second line changed");
    EXPECT_EQ(count(s->planTable()), 2);

    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { s->BtnSaveClick(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"保存完成"});
    EXPECT_TRUE(s->closed());
    EXPECT_TRUE(s->modalOk());
    EXPECT_EQ(headers("K1", "面料"), 1);
    EXPECT_EQ(storedLines("K1", "面料"),
              (std::vector<std::string>{"平纹 汗布 180|红|M|1.2|100|132.3756|1",
                                        "平纹 汗布 200|红|M|2|100|300.25|5"}));
    // The other kind of the same order and the same kind of another order stay as they were.
    EXPECT_EQ(headers("K1", "染色"), 1);
    EXPECT_EQ(storedLines("K1", "染色"), (std::vector<std::string>{"染|红|M|1|1|1|2"}));
    EXPECT_EQ(headers("K2", "面料"), 1);
    EXPECT_EQ(storedLines("K2", "面料"), (std::vector<std::string>{"别单|红|M|1|1|1|1"}));
}

// The plan is first generated and saved, then its sources change, and a second screen opens it
// from what was stored. Any recalculation on loading would show: with fc at 50, the first line
// would no longer be 1.2 × 100 × 1.05 × 1.03 = 129.78.
TEST_P(PlanGenerationTest, ModifyModeLoadsTheSavedLinesAndKeepsTheirValues) {
    addQuantityFixture();
    auto first = addScreen("染色");
    ASSERT_TRUE(generate(*first, "K1"));
    first->BtnSaveClick();
    const std::vector<std::string> saved = storedLines("K1", "染色");
    ASSERT_EQ(saved.size(), 2u);

    // The allowances and the bill of materials change afterwards: the loaded plan keeps its values.
    conn().exec("update xsdd set fc = 50 where djh = 'K1'");
    conn().exec("update boms set sl = 9 where ddh = 'K1'");

    // These are the values a screen in modify mode starts from: PickResult names the order whose
    // saved plan of this kind is loaded. They have to be in place before FormShow, which fills the
    // boxes and the lines from them.
    state.PlanKind = "染色";
    state.EditMode = "修改";
    state.PickResult = "K1";
    state.MatrixCategory = "染色";
    TFjhsc s(ctx);
    s.FormShow();
    EXPECT_FALSE(s.orderBoxEnabled);
    EXPECT_EQ(s.OrderBox, "K1");
    EXPECT_EQ(s.OrderNumber, "K1");
    EXPECT_EQ(s.StyleNo, "DH-1");
    EXPECT_EQ(s.ProductName, "女式T恤");
    ASSERT_EQ(gridLines(s).size(), 2u);
    // The button does nothing while the box is disabled.
    const std::size_t runs = dialogs.modalRuns.size();
    s.RzButtonEdit1ButtonClick();
    EXPECT_EQ(dialogs.modalRuns.size(), runs);

    // 确认 changes the current row, so the position is set explicitly before it.
    s.planGrid().first();
    s.Quantity = "1";
    s.BtnConfirmClick();
    s.BtnSaveClick();
    // The expected result is the earlier save with one field changed, which also proves that the
    // second line and the other columns of the first come back unaltered.
    std::vector<std::string> expected = saved;
    expected[0] = "罗纹布|红|M|1.2|100|1|2";
    EXPECT_EQ(storedLines("K1", "染色"), expected);
    EXPECT_EQ(headers("K1", "染色"), 1);
}

// Fault injection: whichever statement of the save fails, the earlier plan stays in place and
// the lines stay in the scratch table for another try.
TEST_P(PlanGenerationTest, AFailedSaveLeavesTheEarlierPlanInPlace) {
    addQuantityFixture();
    // The earlier plan: a line the new one has again (bill line 2, kept and rewritten) and one it
    // no longer has (bill line 9, deleted); the new one adds bill line 3. Without a header the
    // save adds one.
    auto earlierPlan = [&](bool header) {
        // Removes whatever the round before has left: each round ends with a successful save, so
        // the two new lines have to go before the earlier plan is put back.
        conn().exec("delete from jhb where jhlx = '织造'");
        conn().exec("delete from jhbs where jhlx = '织造'");
        // The save inserts into jhb only when the header is missing, so the fault on that insert
        // can be reached only without one.
        if (header) conn().exec("insert into jhb (ddh, jhlx) values ('K1', '织造')");
        conn().exec(
            "insert into jhbs (ddh, jhlx, bomsid, mc, ys, cm, dh, ddsl, sl) values "
            "('K1', '织造', 2, '旧一', '红', 'M', 1, 1, 1), ('K1', '织造', 9, '旧二', '红', 'M', "
            "1, "
            "1, 1)");
    };
    earlierPlan(true);
    // Taken once for all rounds, since the rebuilt plan has the same two lines each time.
    const std::vector<std::string> before = storedLines("K1", "织造");

    struct Fault {
        std::string table, event;
        bool header;  // the earlier plan has its header
    };
    const bool pg = backend() == db::Backend::PostgreSQL;
    // In PostgreSQL a trigger calls a function, so one is created here and shared by all four
    // faults. The other backend puts the RAISE into the body of each trigger and needs no
    // function.
    if (pg)
        conn().execNative(
            "CREATE FUNCTION plan_fault() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN RAISE EXCEPTION 'injected fault'; END $$");
    // One round for each kind of statement the save runs: the header insert, then the update,
    // delete and insert of lines. The trigger fires before the row changes, and a late failure
    // must also undo what earlier statements of the same save did.
    for (const Fault& f : {Fault{"jhb", "INSERT", false}, Fault{"jhbs", "UPDATE", true},
                           Fault{"jhbs", "DELETE", true}, Fault{"jhbs", "INSERT", true}}) {
        SCOPED_TRACE(f.event + " " + f.table);
        earlierPlan(f.header);
        const std::string trigger = "fault_" + f.table + "_" + f.event;
        conn().execNative(pg ? "CREATE TRIGGER " + trigger + " BEFORE " + f.event + " ON " +
                                   f.table + " FOR EACH ROW EXECUTE FUNCTION plan_fault()"
                             : "CREATE TRIGGER " + trigger + " BEFORE " + f.event + " ON " +
                                   f.table + " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
        conn().invalidateSchema();

        auto s = addScreen("织造");
        ASSERT_TRUE(generate(*s, "K1"));
        dialogs.clear();
        EXPECT_FALSE(dialogs.call([&] { s->BtnSaveClick(); }));
        ASSERT_EQ(dialogs.errors().size(), 1u);
        EXPECT_NE(dialogs.errors()[0].find("injected fault"), std::string::npos);
        EXPECT_TRUE(dialogs.messages().empty());  // no "保存完成"
        EXPECT_FALSE(s->closed());
        EXPECT_EQ(headers("K1", "织造"), f.header ? 1 : 0);
        EXPECT_EQ(storedLines("K1", "织造"), before);
        EXPECT_EQ(gridLines(*s).size(), 2u);

        // PostgreSQL needs the table name to drop a trigger; the other backend takes the trigger
        // name alone. It must go before the second save and before the next round prepares its
        // data.
        conn().execNative("DROP TRIGGER " + trigger + (pg ? " ON " + f.table : std::string()));
        conn().invalidateSchema();
        // Once the fault is gone, the same lines save.
        dialogs.clear();
        ASSERT_TRUE(dialogs.call([&] { s->BtnSaveClick(); }));
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"保存完成"});
        EXPECT_EQ(headers("K1", "织造"), 1);
        EXPECT_EQ(storedLines("K1", "织造").size(), 2u);
        EXPECT_EQ(storedLines("K1", "织造")[0], "罗纹布|红|M|1.2|100|132.3756|2");
    }
}

// Progress that cancels at the given step.
class CancellingDialogs : public test::ScriptedDialogs {
  public:
    // The number of the step that answers false, counted from 1; 0 lets the work run to its end.
    // With 3, steps one and two go on and the third cancels.
    std::size_t cancelAt = 0;
    std::size_t steps = 0;
    std::size_t lastTotal = 0;
    // The inherited method still runs, because progressBegun is counted there; its return value is
    // dropped in favour of the progress that can cancel. The pointer returned belongs to this
    // object, so the caller must not delete it.
    framework::Progress* beginProgress(const std::string& text, std::size_t total) override {
        ScriptedDialogs::beginProgress(text, total);
        lastTotal = total;
        return &progress_;
    }

  private:
    struct Cancelling : framework::Progress {
        CancellingDialogs* d;
        explicit Cancelling(CancellingDialogs* dd) : d(dd) {}
        bool step(std::size_t, std::size_t) override {
            ++d->steps;
            // steps is not set back between generations, so a second run with a cancelAt above 0
            // would count on from the first one.
            return d->cancelAt == 0 || d->steps < d->cancelAt;
        }
    } progress_{this};
};

// A generation of thousands of lines shows progress; cancelling it leaves the screen and the
// scratch table as they were before the press.
TEST_P(PlanGenerationTest, ALargeGenerationShowsProgressAndCancellingKeepsTheEarlierPlan) {
    addQuantityFixture();
    std::vector<std::string> colours, sizes;
    // 50 colours × 45 sizes make 2250 lines from a single bill line, enough for the progress to
    // appear.
    for (int i = 1; i <= 50; ++i) colours.push_back("C" + std::to_string(i));
    for (int i = 1; i <= 45; ++i) sizes.push_back("S" + std::to_string(i));
    auto join = [](const std::vector<std::string>& v) {
        std::string out;
        for (const std::string& x : v) out += (out.empty() ? "" : ",") + x;
        return out;
    };
    addOrder("BIG", "DH-B", "大单", 10, 0, 0);
    // Only the first and the last pair have a cell, so the quantities at both ends can be checked
    // and the lines between have none.
    addCell("BIG", "S1", "C1", 10);
    addCell("BIG", "S45", "C50", 4);
    addBomLine(
        {"BIG", 1, "经销面料", "F1", "大货面料", "大身", join(colours), join(sizes), 1.5, 0});

    // A second context with the same state and data module but its own dialogs, so that the screen
    // gets the progress that can cancel.
    CancellingDialogs cd;
    framework::AppContext c2{state, dm, cd};
    auto pick = [&](const std::string& order) {
        // The order is captured by value because the handler runs later, when the button opens the
        // picker and the argument of pick is gone.
        cd.onModal("TFddSel", [order](framework::ScreenModel& p) {
            p.state().PickResult = order;
            p.Close(true);
        });
    };
    state.PlanKind = "面料";
    state.EditMode = "新增";
    TFjhsc s(c2);
    s.FormShow();
    pick("K1");
    ASSERT_TRUE(cd.call([&] { s.RzButtonEdit1ButtonClick(); }));
    EXPECT_EQ(cd.progressBegun, 0u);  // a small plan shows none
    const std::vector<Line> small = gridLines(s);
    ASSERT_EQ(small.size(), 1u);

    cd.cancelAt = 3;
    pick("BIG");
    // Cancelling is not an error: call still gives true, and the progress is ended just as after a
    // full run.
    ASSERT_TRUE(cd.call([&] { s.RzButtonEdit1ButtonClick(); }));
    EXPECT_EQ(cd.progressBegun, 1u);
    EXPECT_EQ(cd.progressEnded, 1u);
    EXPECT_EQ(cd.lastTotal, 2250u);
    EXPECT_EQ(pairs(gridLines(s)), pairs(small));
    EXPECT_EQ(count(s.planTable()), 1);
    EXPECT_EQ(s.OrderBox, "K1");
    EXPECT_EQ(s.OrderNumber, "K1");
    EXPECT_EQ(s.StyleNo, "DH-1");
    EXPECT_EQ(s.ProductName, "女式T恤");
    // The allowances must go back together with the boxes. BIG has 10 here, so keeping its value
    // would leave K1 on screen with the percentages of another order.
    EXPECT_EQ(s.allowances.fc, "5");

    cd.cancelAt = 0;
    pick("BIG");
    ASSERT_TRUE(cd.call([&] { s.RzButtonEdit1ButtonClick(); }));
    EXPECT_EQ(cd.progressBegun, 2u);
    EXPECT_EQ(cd.progressEnded, 2u);
    const std::vector<Line> lines = gridLines(s);
    ASSERT_EQ(lines.size(), 2250u);
    EXPECT_EQ(lines.front().colour + "/" + lines.front().size, "C1/S1");
    expectNumber(lines.front().sl, 1.5 * 10 * 1.1, "C1/S1");
    // Sizes run inside colours, so index 45 is the first size of the second colour (1 × 45 + 0).
    EXPECT_EQ(lines[45].colour + "/" + lines[45].size, "C2/S1");
    EXPECT_EQ(lines.back().colour + "/" + lines.back().size, "C50/S45");
    expectNumber(lines.back().sl, 1.5 * 4 * 1.1, "C50/S45");
    expectNumber(lines[1].sl, std::nullopt, "C1/S2 has no cell");

    s.BtnSaveClick();
    // Lines without a quantity are stored too; only two of the 2250 have one.
    EXPECT_EQ(storedLines("BIG", "面料").size(), 2250u);
    EXPECT_TRUE(cd.errors().empty());
}

// The cases above take the backend as their parameter and run only through this line, once for
// each backend.
KORVELL_ON_EACH_BACKEND(PlanGenerationTest);

}  // namespace
}  // namespace korvell::plans
