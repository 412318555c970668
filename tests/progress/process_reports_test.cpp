#include "progress/process_reports.h"

#include <gtest/gtest.h>

#include "flow/flow_test_support.h"
#include "state/comma_list.h"

namespace korvell::progress {
namespace {

using framework::ScreenModel;
using Strings = std::vector<std::string>;

class ProcessReportTest : public test::FlowTest {
  protected:
    // Each test starts from two orders, a fabric, a yarn and two suppliers. D001 has three cells,
    // of which M/红 with 200 pieces is the one reported on; D002 serves as an order without
    // outsourced work.
    void SetUp() override {
        FlowTest::SetUp();
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}, {"M", "红", 200}, {"S", "蓝", 50}});
        addOrder("D002", "DH-8", "背心", {{"S", "红", 10}});
        addMaterial("W001", "外协平纹", "外协面料");
        addMaterial("Y001", "精梳棉纱", "棉纱");
        addSupplier("G01", "华纺");
        addSupplier("G02", "永织");
    }

    // Inserts from the last stage to the first while px keeps the true position: A, B, C is
    // written as C with 3, B with 2, A with 1. A reader that followed insertion order would return
    // the route reversed.
    void route(const std::string& order, const Strings& stages) {
        int px = 0;
        // Written out of order: px decides.
        for (auto it = stages.rbegin(); it != stages.rend(); ++it)
            exec("insert into ddlc (ddh, px, lc) values (" + q(order) + ", " +
                 std::to_string(static_cast<int>(stages.size()) - px++) + ", " + q(*it) + ")");
    }

    // The next garment report enters `stage`, `quantity` and `date`.
    void reportCell(const std::string& stage, std::int64_t quantity, db::DateTime date) {
        // The handler runs later, when ReportClick opens the dialog, so it captures the parameters
        // by value; references would dangle once reportCell has returned.
        dialogs.onModal("TFcylchbjm", [=](ScreenModel& s) {
            auto& d = dynamic_cast<TFcylchbjm&>(s);
            // Clearing the index first makes an unknown stage fail the check below instead of
            // reporting silently at the stage the dialog preselected.
            d.StageIndex = -1;
            for (std::size_t i = 0; i < d.StageItems.size(); ++i)
                if (d.StageItems[i] == stage) d.StageIndex = static_cast<int>(i);
            // ASSERT leaves just this handler, so nothing is saved for a stage that was not found.
            ASSERT_GE(d.StageIndex, 0) << stage;
            d.Quantity = quantity;
            d.Date = date;
            d.BtnSaveClick();
            EXPECT_TRUE(d.closed());
        });
    }
};

TEST_P(ProcessReportTest, StagesAreTheRouteThenStockInAndDispatch) {
    struct Case {
        Strings route;
        Strings stages;
    };
    // The expected lists also show that the two closing stages are not doubled: a route that
    // already contains 入库 gets just 发货 added.
    const std::vector<Case> cases = {
        {{"A", "B", "C"}, {"A", "B", "C", "入库", "发货"}},
        {{}, {"入库", "发货"}},
        {{"裁剪", "缝制", "裁剪"}, {"裁剪", "缝制", "入库", "发货"}},  // a repeated step once
        {{"整 烫", "入库"}, {"整 烫", "入库", "发货"}},                // a blank stays inside
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own order number, R1 to R4, because the routes stay in the database
        // and would otherwise mix.
        const std::string order = "R" + std::to_string(++n);
        SCOPED_TRACE(order);
        route(order, c.route);
        EXPECT_EQ(state::readCommaList(TFcylchb::StagesOf(dm.QRead(), order)), c.stages);
    }
}

TEST_P(ProcessReportTest, ReportsAddUpPerCellAndStage) {
    route("D001", {"裁剪", "缝制", "整烫"});
    TFcylchb screen(ctx);
    EXPECT_EQ(screen.caption(), "Fcylchb");
    openAndClick(screen, "D001", "行标题", "M");
    const std::string cell = screen.LeftQuery().field("id").asString();
    EXPECT_EQ(column(screen.LeftQuery(), "列标题"), (Strings{"红", "红", "蓝"}));
    focusRow(screen.LeftQuery(), "行标题", "M");
    ASSERT_EQ(screen.actions.size(), 3u);  // 成衣流程, 整单汇报, 订单进度
    EXPECT_EQ(screen.actions[0].caption, "成衣流程");
    EXPECT_TRUE(screen.actions[0].enabled);

    dialogs.onModal("TFcylchbjm", [&](ScreenModel& s) {
        auto& d = dynamic_cast<TFcylchbjm&>(s);
        EXPECT_EQ(d.caption(), "Fcylchbjm");
        EXPECT_EQ(d.box("订 单 号"), "D001");
        EXPECT_EQ(d.box("款    号"), "DH-7");
        EXPECT_EQ(d.box("品    名"), "圆领衫");
        EXPECT_EQ(d.box("行 标 题"), "M");
        EXPECT_EQ(d.box("列 标 题"), "红");
        EXPECT_EQ(d.StageItems, (Strings{"裁剪", "缝制", "整烫", "入库", "发货"}));
        EXPECT_EQ(d.StageText(), "裁剪");
        EXPECT_EQ(d.Date, framework::Today());
        d.Quantity = 150;
        d.Date = db::DateTime{2026, 5, 1};
        d.BtnSaveClick();
        EXPECT_TRUE(d.closed());
    });
    screen.ReportClick();
    // Stages in any order, more than ordered, several of one stage.
    reportCell("入库", 120, {2026, 5, 3});
    screen.ReportClick();
    reportCell("入库", 90, {2026, 5, 4});
    screen.ReportClick();
    reportCell("发货", 60, {2026, 5, 2});
    screen.ReportClick();
    EXPECT_TRUE(dialogs.shown.empty());
    // The cell reported on stays current and shows where it stands at once, its reports below.
    EXPECT_EQ(screen.LeftQuery().field("id").asString(), cell);
    EXPECT_EQ(screen.LeftQuery().field("最近阶段").asString(), "入库");
    EXPECT_EQ(screen.LeftQuery().field("已入库").asDouble(), 210);
    EXPECT_EQ(framework::ColumnSum(screen.RightQuery(), "数量"), 420);
    EXPECT_EQ(rows("select xsddsid, ddh, kh, pm, hbt, lbt, dyjd, sl, hbrq, lrr from cylc "
                   "where dyjd='裁剪'"),
              Strings{cell + "|D001|DH-7|圆领衫|M|红|裁剪|150|2026-05-01|仓管员"});

    // The cell grid shows where each cell stands: the latest report by date, and the sums
    // reported at 入库 and 发货.
    screen.QueryClick();
    EXPECT_EQ(rows("select 行标题, 列标题, 最近阶段, 已入库, 已发货 from V_xsdds "
                   "where 订单号='D001' order by id"),
              (Strings{"S|红||0|0", "M|红|入库|210|60", "S|蓝||0|0"}));
    // Only the columns that repeat the chosen order (shown above the grids) are hidden.
    for (const framework::GridColumn& c : screen.leftGrid.columns)
        EXPECT_EQ(c.hidden, c.caption == "订单号" || c.caption == "款号" || c.caption == "品名")
            << c.caption;
}

TEST_P(ProcessReportTest, ReportDialogsRefuseZeroQuantityThenAnEmptyDate) {
    const std::string cell = idOf("select min(id) from xsdds");
    const std::string entry =
        addEntry("D001", "外协面料", "W001", "180", "200", "红", "织造计划", "G01", "Y001");
    for (const std::string cls : {"TFcylchbjm", "TFwxlchbjm"}) {
        SCOPED_TRACE(cls);
        dialogs.clear();
        state.PickResult = cls == "TFcylchbjm" ? cell : entry;
        state.StageList = "入库,发货";
        auto d = std::unique_ptr<framework::RecordDialog>(
            cls == "TFcylchbjm" ? static_cast<framework::RecordDialog*>(new TFcylchbjm(ctx))
                                : new TFwxlchbjm(ctx));
        d->FormShow();
        d->Date = {};
        d->BtnSaveClick();
        d->Quantity = 3;
        d->BtnSaveClick();
        EXPECT_EQ(dialogs.messages(), (Strings{"请输入数量！", "请输入日期！"}));
        EXPECT_FALSE(d->closed());
    }
    EXPECT_EQ(count("cylc") + count("wxlc"), 0);
}

TEST_P(ProcessReportTest, QueryAndReportNeedAnOrderAndARow) {
    TFcylchb garment(ctx);
    TFwxlchb outsourced(ctx);
    // Neither screen has an order chosen, so each query click and each report click must answer
    // with its own message, in click order.
    garment.QueryClick();
    outsourced.QueryClick();
    garment.ReportClick();
    outsourced.ReportClick();
    EXPECT_EQ(dialogs.messages(),
              (Strings{"选择订单有误，请重新选择！", "选择订单有误，请重新选择！",
                       "请选择记录再操作！", "请选择记录再操作！"}));
}

TEST_P(ProcessReportTest, OutsourcedReportsAreMatchedByTheirValues) {
    // Only arrival plans: nothing to report on.
    addEntry("D002", "经销面料", "W001", "180", "200", "红", "订货");
    TFwxlchb screen(ctx);
    EXPECT_EQ(screen.caption(), "Fwxlchb");
    chooseOrder(screen, "D002");
    screen.QueryClick();
    EXPECT_TRUE(screen.LeftQuery().isEmpty());

    // Two suppliers weave the same fabric; dyeing is another stage.
    addEntry("D001", "外协面料", "W001", "180", "200", "红", "订货");
    const std::string g01 =
        addEntry("D001", "外协面料", "W001", "180", "200", "红", "织造计划", "G01", "Y001");
    const std::string g02 =
        addEntry("D001", "外协面料", "W001", "180", "200", "红", "织造计划", "G02", "");
    const std::string dyeing =
        addEntry("D001", "外协面料", "W001", "180", "200", "红", "染色计划", "", "Y001");
    openAndClick(screen, "D001", "id", g01);
    EXPECT_EQ(column(screen.LeftQuery(), "对应阶段"),
              (Strings{"织造计划", "织造计划", "染色计划"}));
    focusRow(screen.LeftQuery(), "id", g01);
    EXPECT_TRUE(screen.actions[0].enabled);
    EXPECT_EQ(screen.actions[0].caption, "外协汇报");

    dialogs.onModal("TFwxlchbjm", [&](ScreenModel& s) {
        auto& d = dynamic_cast<TFwxlchbjm&>(s);
        EXPECT_EQ(d.caption(), "Fwxlchbjm");
        EXPECT_EQ(d.box("订 单 号"), "D001");
        EXPECT_EQ(d.box("材料名称"), "外协平纹");
        EXPECT_EQ(d.box("对应类型"), "外协面料");
        EXPECT_EQ(d.StageText(), "织造计划");
        EXPECT_FALSE(d.StageEnabled);
        EXPECT_EQ(d.box("对应棉纱"), "Y001/精梳棉纱");
        EXPECT_EQ(d.Supplier.text, "G01/华纺");
        EXPECT_FALSE(d.Supplier.enabled);
        d.Quantity = 80;
        d.BtnSaveClick();
        EXPECT_TRUE(d.closed());
    });
    screen.ReportClick();

    // The second supplier's entry shows the same report; the dyeing entry does not.
    focusRow(screen.LeftQuery(), "id", g02);
    screen.LeftGridClick();
    EXPECT_EQ(framework::ColumnSum(screen.RightQuery(), "数量"), 80);
    dialogs.onModal("TFwxlchbjm", [](ScreenModel& s) {
        auto& d = dynamic_cast<framework::RecordDialog&>(s);
        d.Quantity = 20;
        d.BtnSaveClick();
    });
    screen.ReportClick();
    focusRow(screen.LeftQuery(), "id", g01);
    screen.LeftGridClick();
    EXPECT_EQ(framework::ColumnSum(screen.RightQuery(), "数量"), 100);
    focusRow(screen.LeftQuery(), "id", dyeing);
    screen.LeftGridClick();
    EXPECT_TRUE(screen.RightQuery().isEmpty());
    dialogs.onModal("TFwxlchbjm", [](ScreenModel& s) {
        auto& d = dynamic_cast<framework::RecordDialog&>(s);
        d.Quantity = 5;
        d.BtnSaveClick();
    });
    screen.ReportClick();

    // The entry's yarn is kept at every stage; a missing supplier or yarn stays empty.
    const std::string today = framework::Today().toString();
    EXPECT_EQ(rows("select ddh, dylx, clbm, mf, kz, ys, dyjd, gysbm, msbm, sl, hbrq, lrr "
                   "from wxlc order by id"),
              (Strings{"D001|外协面料|W001|180|200|红|织造计划|G01|Y001|80|" + today + "|仓管员",
                       "D001|外协面料|W001|180|200|红|织造计划|G02||20|" + today + "|仓管员",
                       "D001|外协面料|W001|180|200|红|染色计划||Y001|5|" + today + "|仓管员"}));
    EXPECT_TRUE(dialogs.shown.empty());
}

// TEST_P bodies run through an instantiation only, so a new case in this fixture needs no
// registration of its own.
KORVELL_ON_EACH_BACKEND(ProcessReportTest);

}  // namespace
}  // namespace korvell::progress
