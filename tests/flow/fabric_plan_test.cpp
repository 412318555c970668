#include "flow/fabric_plan.h"

#include <gtest/gtest.h>

#include "flow/flow_test_support.h"

namespace korvell::flow {
namespace {

using framework::ScreenModel;
using Strings = std::vector<std::string>;

class FabricPlanTest : public test::FlowTest {
  protected:
    // The base SetUp runs first because the rows below are written through what it prepares. The
    // four cells add up to 1,000, the factor behind the line quantities expected in the tests.
    void SetUp() override {
        FlowTest::SetUp();
        addMaterial("F001", "汗布", "经销面料");
        addMaterial("W001", "外协平纹", "外协面料");
        addMaterial("A001", "纽扣", "辅料");
        addMaterial("Y001", "精梳棉纱", "棉纱");
        addMaterial("Y002", "氨纶丝", "棉纱");
        addSupplier("G01", "华纺");
        // 1,000 garments in four cells.
        addOrder("D001", "DH-7", "圆领衫",
                 {{"S", "红", 100}, {"M", "红", 400}, {"S", "蓝", 200}, {"M", "蓝", 300}});
    }

    // The dialog a button opens runs `script`.
    template <class Dialog>
    void onDialog(const std::string& cls, std::function<void(Dialog&)> script) {
        // The script is copied into the handler, so it outlives this call. The cast to a reference
        // throws if another kind of screen opens under this name, rather than running the script
        // on it.
        dialogs.onModal(cls, [script](ScreenModel& s) { script(dynamic_cast<Dialog&>(s)); });
    }

    TFmfljh screen{ctx};
};

TEST_P(FabricPlanTest, LinesShowTheQuantityForTheWholeOrder) {
    addBomLine("D001", "经销面料", "F001", "180", "200", "红", 1.5);
    addBomLine("D001", "辅料", "A001", "", "", "蓝", 0.25);
    addBomLine("D002", "辅料", "A001", "", "", "蓝", 9);  // another order

    screen.OrderBox = "DH";
    chooseOrder(screen, "D001");
    EXPECT_EQ(test::OrderPickerStandIn::searchText, "DH");
    EXPECT_EQ(screen.OrderBox, "D001");
    EXPECT_EQ(screen.OrderNumber, "D001");
    EXPECT_EQ(screen.StyleNumber, "DH-7");
    EXPECT_EQ(screen.ProductName, "圆领衫");
    EXPECT_EQ(screen.TotalQuantity, "1,000.00");

    screen.QueryClick();
    EXPECT_TRUE(dialogs.shown.empty());
    // Whatever colour the line is tied to, the whole order counts.
    EXPECT_EQ(column(screen.LeftQuery(), "数量"), (Strings{"1500", "250"}))
        << screen.LeftQuery().sql();
    EXPECT_EQ(column(screen.LeftQuery(), "材料名称"), (Strings{"汗布", "纽扣"}));
    // One column per field under its own name, id included; the ones a person reads first,
    // the order's number (shown above the grids) hidden.
    ASSERT_EQ(static_cast<int>(screen.leftGrid.columns.size()), screen.LeftQuery().fieldCount());
    Strings shown;
    for (const framework::GridColumn& c : screen.leftGrid.columns) {
        if (!c.hidden) shown.push_back(c.caption);
        EXPECT_EQ(c.hidden, c.caption == "订单号") << c.caption;
    }
    ASSERT_GE(shown.size(), 10u);
    EXPECT_EQ(Strings(shown.begin(), shown.begin() + 10),
              (Strings{"对应类型", "材料名称", "颜色", "尺寸", "门幅", "克重", "部位", "单耗",
                       "数量", "id"}));
    EXPECT_TRUE(screen.leftGrid.fitToContents);
}

TEST_P(FabricPlanTest, AnOrderWithoutCellsListsItsLinesWithQuantityZero) {
    addOrder("D009", "DH-9", "背心", {});
    addBomLine("D009", "辅料", "A001", "", "", "", 2);
    chooseOrder(screen, "D009");
    EXPECT_EQ(screen.TotalQuantity, "");
    ASSERT_TRUE(dialogs.call([&] { screen.QueryClick(); }));
    EXPECT_TRUE(dialogs.shown.empty());
    // Two per garment of no garments must read as 0. The line stays listed although there are no
    // cells to sum.
    EXPECT_EQ(column(screen.LeftQuery(), "数量"), Strings{"0"});
}

TEST_P(FabricPlanTest, QueryNeedsAChosenOrder) {
    screen.QueryClick();
    // The picker closed without a choice leaves no order either.
    chooseOrder(screen, "D001");
    // Closing the picker empty-handed drops the earlier choice of D001, so the second query is
    // refused just like the first, which gives the two equal messages below.
    chooseOrder(screen, "");
    EXPECT_EQ(screen.OrderBox, "");
    EXPECT_EQ(screen.StyleNumber, "");
    screen.QueryClick();
    EXPECT_EQ(dialogs.messages(),
              (Strings{"选择订单有误，请重新选择！", "选择订单有误，请重新选择！"}));
    EXPECT_FALSE(screen.LeftQuery().active());
}

// A number typed into the order box is the order 查询 lists, in any letter case; a text that
// names no order opens the picker searching for it, and a picker closed empty lists nothing.
TEST_P(FabricPlanTest, QueryListsTheOrderTypedIntoTheBox) {
    addOrder("D002", "DH-8", "背心", {{"S", "红", 10}});
    addBomLine("D001", "辅料", "A001", "", "", "蓝", 1);
    addBomLine("D002", "辅料", "A001", "", "", "红", 2);
    chooseOrder(screen, "D001");
    ASSERT_TRUE(dialogs.call([&] { screen.QueryClick(); }));
    EXPECT_EQ(column(screen.LeftQuery(), "数量"), Strings{"1000"});

    const std::size_t pickerRuns = dialogs.modalRuns.size();
    screen.OrderBox = "d002";
    ASSERT_TRUE(dialogs.call([&] { screen.QueryClick(); }));
    EXPECT_EQ(dialogs.modalRuns.size(), pickerRuns);  // no picker for a number it knows
    EXPECT_EQ(screen.OrderBox, "D002");
    EXPECT_EQ(screen.OrderNumber, "D002");
    EXPECT_EQ(screen.StyleNumber, "DH-8");
    EXPECT_EQ(state.CurrentOrder, "D002");
    EXPECT_EQ(column(screen.LeftQuery(), "数量"), Strings{"20"});

    // Not an order number: the picker searches for the text, and what it picks is listed.
    dialogs.onModal("TFddSel", [](ScreenModel& s) {
        if (auto* real = dynamic_cast<orders::TFddSel*>(&s))
            test::OrderPickerStandIn::searchText = real->SearchText;
        s.state().PickResult = "D001";
        s.Close(true);
    });
    screen.OrderBox = "DH-7";
    ASSERT_TRUE(dialogs.call([&] { screen.QueryClick(); }));
    EXPECT_EQ(test::OrderPickerStandIn::searchText, "DH-7");
    EXPECT_EQ(screen.OrderNumber, "D001");
    EXPECT_EQ(column(screen.LeftQuery(), "数量"), Strings{"1000"});

    // Closed without a choice: nothing is chosen, nothing listed anew, no message.
    dialogs.onModal("TFddSel", [](ScreenModel& s) { s.Close(); });
    const int opened = screen.leftOpened;
    screen.OrderBox = "nothing like it";
    ASSERT_TRUE(dialogs.call([&] { screen.QueryClick(); }));
    EXPECT_EQ(screen.leftOpened, opened);
    EXPECT_EQ(screen.OrderNumber, "");
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_P(FabricPlanTest, TheLineClassDecidesWhichDialogMayOpen) {
    struct Case {
        std::string kind;
        bool arrival;
        bool stage;
    };
    const std::vector<Case> cases = {{"经销面料", true, false},
                                     {"辅料", true, false},
                                     {"外协面料", false, true},
                                     {"棉纱", false, false},
                                     {"", false, false}};
    // The class is also used as the colour. The last two lines, yarn and an empty class, belong to
    // neither dialog.
    for (const Case& c : cases) addBomLine("D001", c.kind, "F001", "", "", c.kind, 1);
    chooseOrder(screen, "D001");
    screen.QueryClick();
    // A query alone enables nothing; a line has to be clicked first.
    EXPECT_FALSE(screen.findAction(TFmfljh::kArrival)->enabled);
    EXPECT_FALSE(screen.findAction(TFmfljh::kStage)->enabled);
    // The order of the cases tests switching off as well as on: the outsourced line turns the
    // arrival button off again, and the yarn line after it turns the stage button off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        focusRow(screen.LeftQuery(), "对应类型", c.kind);
        screen.LeftGridClick();
        EXPECT_EQ(screen.findAction(TFmfljh::kArrival)->enabled, c.arrival);
        EXPECT_EQ(screen.findAction(TFmfljh::kStage)->enabled, c.stage);
    }
    EXPECT_EQ(screen.findAction(TFmfljh::kArrival)->caption, "经销面料及辅料");
    EXPECT_EQ(screen.findAction(TFmfljh::kStage)->caption, "外协面料");
}

TEST_P(FabricPlanTest, EntriesAreThoseOfTheLinesMaterialWidthWeightAndColour) {
    addBomLine("D001", "外协面料", "W001", "180", "200", "O'Neil红", 1);
    // Every stage of the same material, width, weight and colour, and one entry differing in
    // each of them, the order included.
    addEntry("D001", "外协面料", "W001", "180", "200", "O'Neil红", "采购棉纱计划", "G01", "", 10);
    addEntry("D001", "外协面料", "W001", "180", "200", "O'Neil红", "织造计划", "G01", "", 20);
    addEntry("D001", "外协面料", "F001", "180", "200", "O'Neil红", "织造计划");
    addEntry("D001", "外协面料", "W001", "170", "200", "O'Neil红", "织造计划");
    addEntry("D001", "外协面料", "W001", "180", "210", "O'Neil红", "织造计划");
    addEntry("D001", "外协面料", "W001", "180", "200", "蓝", "织造计划");
    addEntry("D002", "外协面料", "W001", "180", "200", "O'Neil红", "织造计划");

    openAndClick(screen, "D001", "材料编码", "W001");
    EXPECT_EQ(column(screen.RightQuery(), "对应阶段"), (Strings{"采购棉纱计划", "织造计划"}));
    // Numbers by the detail grid rule: thousands and two decimals, summed in the footer.
    bool sawQuantity = false;
    for (const framework::GridColumn& c : screen.rightGrid.columns) {
        EXPECT_EQ(c.headerAlign, framework::Align::Center);
        // The entry's key is no quantity: hidden, not summed; the order's number is shown
        // above the grids.
        EXPECT_EQ(c.hidden, c.caption == "id" || c.caption == "订单号") << c.caption;
        if (c.caption == "id") {
            EXPECT_FALSE(c.footerSum);
        }
        if (c.caption == "数量" || c.caption == "已入库" || c.caption == "已领用") {
            EXPECT_EQ(c.displayFormat, "#,##0.00") << c.caption;
            EXPECT_TRUE(c.footerSum) << c.caption;
            sawQuantity = sawQuantity || c.caption == "数量";
        }
    }
    EXPECT_TRUE(sawQuantity);
    EXPECT_EQ(framework::ColumnSum(screen.RightQuery(), "数量"), 30);
}

TEST_P(FabricPlanTest, ArrivalPlanRecordsTheLineWithSupplierQuantityAndDate) {
    const std::string line = addBomLine("D001", "辅料", "A001", "", "", "蓝", 0.25);
    openAndClick(screen, "D001", "材料编码", "A001");
    onDialog<TFdhjh>("TFdhjh", [&](TFdhjh& d) {
        EXPECT_EQ(d.caption(), "Fdhjh");
        EXPECT_EQ(state.PickResult, line);
        EXPECT_EQ(d.box("订 单 号"), "D001");
        EXPECT_EQ(d.box("材料编码"), "A001");
        EXPECT_EQ(d.box("材料名称"), "纽扣");
        EXPECT_EQ(d.box("颜    色"), "蓝");
        EXPECT_EQ(d.box("对应类型"), "辅料");
        EXPECT_EQ(d.Date, framework::Today());
        EXPECT_EQ(d.QuantityText(), "0.00");
        EXPECT_FALSE(d.has(framework::FieldKind::Stage));
        EXPECT_FALSE(d.has(framework::FieldKind::Yarn));
        // The supplier picker gets the code typed so far and hands back its choice.
        d.Supplier.text = "华";
        dialogs.onModal("TFgysdasel", [](ScreenModel& s) {
            EXPECT_EQ(s.state().PickResult, "华");
            s.state().PickResult = "G01";
            s.Close(true);
        });
        EXPECT_TRUE(d.Supplier.ButtonClick(ctx));
        EXPECT_EQ(d.Supplier.text, "G01/华纺");
        d.Quantity = 1500;
        d.Date = db::DateTime{2026, 5, 20};
        ASSERT_TRUE(dialogs.call([&] { d.BtnSaveClick(); }));
        EXPECT_TRUE(d.closed());
    });
    screen.ArrivalPlanClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rows("select ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, lrr "
                   "from mfljh"),
              Strings{"D001|辅料|A001|||蓝|1500|订货|G01||2026-05-20|仓管员"});
    EXPECT_EQ(idOf("select lrrq from mfljh"), framework::Today().toString());
    // The entry grid shows it at once, the line still current.
    EXPECT_EQ(screen.LeftQuery().field("材料编码").asString(), "A001");
    EXPECT_EQ(column(screen.RightQuery(), "供应商"), Strings{"华纺"});
}

TEST_P(FabricPlanTest, PlanDialogChecksRunInOrder) {
    addMaterial("W002", "外协罗纹", "外协面料");  // no reference rows
    const std::string line = addBomLine("D001", "外协面料", "W002", "", "", "", 1);
    struct Case {
        std::string supplier;
        std::int64_t quantity;
        bool date;
        std::string message;
    };
    // Each row fills one field more than the row before, which moves the message on to the next
    // check. The first row lacks all four fields, yet only the supplier is reported.
    const std::vector<Case> cases = {
        {"/", 0, false, "请选择供应商！"},          // an emptied box shows "/"
        {"G01/华纺", 0, false, "请输入数量！"},     // zero shows as "0.00"
        {"G01/华纺", 5, false, "请输入日期！"},     //
        {"G01/华纺", 5, true, "请输入对应棉纱！"},  // a fabric without yarns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        // The dialog is built here without the screen, so the test itself supplies the picked line
        // and the stage list before showing it.
        state.PickResult = line;
        state.StageList = TFmfljh::kStages;
        TFjdhb d(ctx);
        d.FormShow();
        EXPECT_TRUE(d.YarnItems.empty());
        d.Supplier.text = c.supplier;
        d.Quantity = c.quantity;
        // The date has to be emptied after FormShow, since the dialog opens with one filled in;
        // the last case relies on that.
        if (!c.date) d.Date = {};
        d.BtnSaveClick();
        EXPECT_EQ(dialogs.messages(), Strings{c.message});
        EXPECT_FALSE(d.closed());
    }
    EXPECT_EQ(count("mfljh"), 0);
}

TEST_P(FabricPlanTest, StagePlanOffersTheStagesAndTheFabricsYarns) {
    // Y002 goes in before Y001 and is expected first in the list, so sorting by ascending code
    // would fail. The W009 row belongs to another fabric and must not be offered.
    exec("insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y002', 1, 10)");
    exec("insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1, 90)");
    exec("insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W009', 'Y001', 1, 100)");
    addBomLine("D001", "外协面料", "W001", "180", "200", "红", 1.2);
    openAndClick(screen, "D001", "材料编码", "W001");
    onDialog<TFjdhb>("TFjdhb", [&](TFjdhb& d) {
        EXPECT_EQ(d.caption(), "Fjdhb");
        EXPECT_EQ(d.StageItems, (Strings{"采购棉纱计划", "织造计划", "染色计划"}));
        // The first stage is preselected but no yarn is, so the yarn has to be a deliberate
        // choice.
        EXPECT_EQ(d.StageText(), "采购棉纱计划");
        EXPECT_EQ(d.YarnItems, (Strings{"Y002/氨纶丝", "Y001/精梳棉纱"}));
        EXPECT_EQ(d.YarnText(), "");
        // A supplier code typed by hand that the archive does not hold is taken as it is.
        d.Supplier.Enter();
        d.Supplier.text = "G99";
        // Leaving the box turns the typed code into the code/name form. With no name found nothing
        // follows the slash, and the save still stores G99.
        d.Supplier.Exit(dm);
        EXPECT_EQ(d.Supplier.text, "G99/");
        // Both indexes count from zero, so 1 picks 织造计划 and Y001, as the saved row confirms.
        d.StageIndex = 1;
        d.YarnIndex = 1;
        d.Quantity = 1200;
        ASSERT_TRUE(dialogs.call([&] { d.BtnSaveClick(); }));
        EXPECT_TRUE(d.closed());
    });
    screen.StagePlanClick();
    EXPECT_EQ(state.StageList, "采购棉纱计划,织造计划,染色计划");
    EXPECT_EQ(rows("select ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm from mfljh"),
              Strings{"D001|外协面料|W001|180|200|红|1200|织造计划|G99|Y001"});
}

TEST_P(FabricPlanTest, ButtonsWithoutALineOnlySayWhy) {
    addOrder("D009", "DH-9", "背心", {});
    chooseOrder(screen, "D009");
    screen.QueryClick();
    // The handlers are called directly, whatever the buttons' enabled state, so each has to notice
    // by itself that the order has no line to work on.
    screen.ArrivalPlanClick();
    screen.StagePlanClick();
    EXPECT_EQ(dialogs.messages(), (Strings{"请选择记录再操作！", "请选择记录再操作！"}));
    EXPECT_TRUE(dialogs.modalRuns.size() == 1u);  // the order picker only
}

KORVELL_ON_EACH_BACKEND(FabricPlanTest);

}  // namespace
}  // namespace korvell::flow
