#include "progress/stage_report.h"

#include <gtest/gtest.h>

#include "flow/flow_test_support.h"
#include "orders/order_overview.h"
#include "progress/process_reports.h"
#include "state/comma_list.h"

namespace korvell::progress {
namespace {

using framework::Answer;
using framework::ScreenModel;
using Strings = std::vector<std::string>;

// The order D001: sizes S, M (rows) × colours 红, 蓝 (columns), M/蓝 left out of the matrix;
// route 裁剪 → 缝制, then 入库 and 发货.
class StageReportTest : public test::FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}, {"M", "红", 200}, {"S", "蓝", 50}});
        exec("update xsdd set hbtbt='尺码', hbt='S,M', lbt='红,蓝' where djh='D001'");
        exec("insert into ddlc (ddh, px, lc) values ('D001', 1, '裁剪'), ('D001', 2, '缝制')");
    }

    void reported(const std::string& row, const std::string& column, const std::string& stage,
                  double quantity) {
        exec("insert into cylc (ddh, hbt, lbt, dyjd, sl) values ('D001', " + q(row) + ", " +
             q(column) + ", " + q(stage) + ", " + db::formatNumber(quantity) + ")");
    }

    std::unique_ptr<TFzdhb> shown(const std::string& stage) {
        state.PickResult = "D001";
        state.StageList = TFcylchb::StagesOf(dm.QRead(), "D001");
        auto d = std::make_unique<TFzdhb>(ctx);
        d->FormShow();
        const auto& stages = d->data.stages;
        d->StageChange(
            static_cast<int>(std::find(stages.begin(), stages.end(), stage) - stages.begin()));
        EXPECT_EQ(d->stageText(), stage);
        return d;
    }

    // "hbt|lbt|dyjd|sl" of every report at `stage`, by row and column.
    Strings reportsAt(const std::string& stage) {
        return rows("select hbt, lbt, dyjd, sl from cylc where dyjd=" + q(stage) + " order by id");
    }
};

// Rows and columns follow the order's lists; each cell shows ordered, this stage and the one
// before; 填满 fills what the stage before has and this one has not, never below zero.
TEST_P(StageReportTest, FiguresPerCellAndFill) {
    reported("S", "红", "裁剪", 100);
    reported("M", "红", "裁剪", 150);
    reported("S", "红", "缝制", 40);
    reported("M", "红", "缝制", 160);  // more than was cut: nothing to fill
    reported("S", "蓝", "入库", 5);
    struct Case {
        std::string stage;
        std::vector<double> reported, previous;  // S/红, S/蓝, M/红, M/蓝
        std::vector<std::int64_t> filled;
    };
    const std::vector<Case> cases = {
        {"裁剪", {100, 0, 150, 0}, {100, 50, 200, 0}, {0, 50, 50, 0}},
        {"缝制", {40, 0, 160, 0}, {100, 0, 150, 0}, {60, 0, 0, 0}},
        {"入库", {0, 5, 0, 0}, {40, 0, 160, 0}, {40, 0, 160, 0}},
        {"发货", {0, 0, 0, 0}, {0, 5, 0, 0}, {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        auto d = shown(c.stage);
        ASSERT_EQ(d->data.rows, (Strings{"S", "M"}));
        ASSERT_EQ(d->data.columns, (Strings{"红", "蓝"}));
        EXPECT_EQ(d->data.stages, (Strings{"裁剪", "缝制", "入库", "发货"}));
        EXPECT_EQ(d->data.style, "DH-7");
        EXPECT_FALSE(d->hasCell(1, 1));
        EXPECT_EQ(d->orderedAt(1, 0), 200);
        d->FillClick();
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t r = i / 2, col = i % 2;
            EXPECT_EQ(d->reportedAt(r, col), c.reported[i]) << i;
            EXPECT_EQ(d->previousAt(r, col), c.previous[i]) << i;
            EXPECT_EQ(d->entry(r, col), c.filled[i]) << i;
        }
        EXPECT_EQ(d->rowTotal(0), c.filled[0] + c.filled[1]);
        EXPECT_EQ(d->columnTotal(0), c.filled[0] + c.filled[2]);
        EXPECT_EQ(d->total(), c.filled[0] + c.filled[1] + c.filled[2] + c.filled[3]);
    }
    auto d = shown("缝制");
    d->entry(0, 0) = 7;
    EXPECT_EQ(d->cellDescription(0, 0), "S 红：订单 100，缝制已报 40，裁剪 100，本次 7");
    EXPECT_EQ(d->cellDescription(1, 1), "M 蓝：订单无此格");
}

// Typing and pasting take whole numbers; a block beyond the matrix or with a text that is no
// whole number changes nothing and names the cell.
TEST_P(StageReportTest, TypingAndPasting) {
    auto d = shown("裁剪");
    EXPECT_TRUE(d->SetCellText(0, 1, " 1,200 "));
    EXPECT_EQ(d->entry(0, 1), 1200);
    EXPECT_TRUE(d->SetCellText(0, 1, ""));
    EXPECT_EQ(d->entry(0, 1), 0);
    EXPECT_FALSE(d->SetCellText(0, 0, "1.5"));
    d->PasteCells(0, 0, "10\t20\r\n30\t40\n");
    EXPECT_EQ(d->entries, (std::vector<std::int64_t>{10, 20, 30, 0}));  // M/蓝 takes nothing
    d->PasteCells(1, 0, "1\t2\n3\t4");
    d->PasteCells(0, 1, "5\t6");
    d->PasteCells(0, 0, "7\tx");
    EXPECT_EQ(d->entries, (std::vector<std::int64_t>{10, 20, 30, 0}));
    EXPECT_EQ(dialogs.messages(),
              (Strings{"“S”行“红”列的“1.5”不是整数，请重新输入！",
                       "粘贴的内容有2行2列，从“M”行“红”列起超出了二维表，未粘贴！",
                       "粘贴的内容有1行2列，从“S”行“蓝”列起超出了二维表，未粘贴！",
                       "“S”行“蓝”列的粘贴内容“x”不是整数，未粘贴！"}));
}

// 保存 writes one row per non-zero box, as the single report writes it; a box over the stage
// before is named in a question first, and 否 writes nothing.
TEST_P(StageReportTest, SaveWritesOneRowPerCellAfterAskingAboutTheOverLimit) {
    reported("S", "红", "裁剪", 100);
    reported("M", "红", "裁剪", 150);
    const std::string sRed = idOf("select id from xsdds where hbt='S' and lbt='红'");
    const std::string mRed = idOf("select id from xsdds where hbt='M' and lbt='红'");
    const int before = count("cylc");

    auto d = shown("缝制");
    d->Date = {};
    d->BtnSaveClick();  // every box 0
    d->entry(0, 0) = 60;
    d->BtnSaveClick();  // no date
    EXPECT_EQ(dialogs.messages(), (Strings{"请输入数量！", "请输入日期！"}));
    dialogs.clear();

    d->Date = {2026, 5, 6};
    d->entry(1, 0) = 151;  // over what was cut
    d->entry(0, 1) = 1;    // S/蓝 was never cut
    dialogs.answer(Answer::No);
    d->BtnSaveClick();
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_EQ(dialogs.texts()[0],
              "以下2格的缝制数量将超过裁剪的数量：\nS 蓝：本次 1，已报 0，裁剪 0\n"
              "M 红：本次 151，已报 0，裁剪 150\n是否继续？");
    EXPECT_EQ(count("cylc"), before);
    EXPECT_FALSE(d->closed());

    dialogs.clear();
    dialogs.answer(Answer::Yes);
    d->BtnSaveClick();
    EXPECT_TRUE(d->closed());
    EXPECT_EQ(rows("select xsddsid, ddh, kh, pm, hbt, lbt, dyjd, sl, hbrq, lrrq, lrr from cylc "
                   "where dyjd='缝制' and hbt='S' and lbt='红'"),
              Strings{sRed + "|D001|DH-7|圆领衫|S|红|缝制|60|2026-05-06|" +
                      framework::Today().toString() + "|仓管员"});
    EXPECT_EQ(reportsAt("缝制"), (Strings{"S|红|缝制|60", "S|蓝|缝制|1", "M|红|缝制|151"}));
    EXPECT_EQ(idOf("select xsddsid from cylc where dyjd='缝制' and hbt='M'"), mRed);

    // The first stage is held against the ordered quantity; within it, no question.
    dialogs.clear();
    auto first = shown("裁剪");
    first->entry(0, 1) = 50;
    first->BtnSaveClick();
    EXPECT_TRUE(dialogs.texts().empty());
    first = shown("裁剪");
    first->entry(0, 1) = 1;
    dialogs.answer(Answer::No);
    first->BtnSaveClick();
    EXPECT_EQ(dialogs.texts(), (Strings{"以下1格的裁剪数量将超过订单数量：\nS 蓝：本次 1，已报 50，"
                                        "订单数量 50\n是否继续？"}));
    EXPECT_EQ(reportsAt("裁剪").size(), 3u);
}

// The rows go in one transaction: a statement failing after others ran leaves no row; a matrix
// saved again meanwhile is refused.
TEST_P(StageReportTest, OneTransactionAndAMatrixChangedElsewhere) {
    // 9 × 10 cells: more rows than one statement takes.
    Strings sizes, colours;
    for (int i = 0; i < 9; ++i) sizes.push_back("码" + std::to_string(i));
    for (int i = 0; i < 10; ++i) colours.push_back("色" + std::to_string(i));
    exec("delete from xsdds");
    for (const auto& s : sizes)
        for (const auto& c : colours)
            exec("insert into xsdds (djh, hbt, lbt, sl) values ('D001', " + q(s) + ", " + q(c) +
                 ", 10)");
    exec("update xsdd set hbt=" + q(state::writeCommaList(sizes)) +
         ", lbt=" + q(state::writeCommaList(colours)) + " where djh='D001'");
    if (backend() == db::Backend::SQLite) {
        conn().execNative(
            "create trigger cylc_refuse before insert on cylc when new.hbt='码8' and new.lbt='色9' "
            "begin select raise(abort, 'refused'); end");
    } else {
        conn().execNative(
            "create function cylc_refuse() returns trigger language plpgsql as $$ begin if "
            "new.hbt='码8' and new.lbt='色9' then raise exception 'refused'; end if; return new; "
            "end $$");
        conn().execNative(
            "create trigger cylc_refuse before insert on cylc for each row execute function "
            "cylc_refuse()");
    }
    auto d = shown("裁剪");
    d->FillClick();
    EXPECT_EQ(d->total(), 900);
    EXPECT_FALSE(dialogs.call([&] { d->BtnSaveClick(); }));
    EXPECT_EQ(count("cylc"), 0);
    EXPECT_FALSE(d->closed());
    conn().execNative(backend() == db::Backend::SQLite ? "drop trigger cylc_refuse"
                                                       : "drop trigger cylc_refuse on cylc");
    d->BtnSaveClick();
    EXPECT_EQ(count("cylc"), 90);

    auto again = shown("缝制");
    again->FillClick();
    exec("delete from xsdds where hbt='码0' and lbt='色0'");
    dialogs.clear();
    again->BtnSaveClick();
    EXPECT_EQ(dialogs.messages(), Strings{TFzdhb::kMatrixChanged});
    EXPECT_EQ(count("cylc"), 90);
}

// On 成衣流程汇报, 整单汇报 and 订单进度 wait for an order only; after 整单汇报 the cells are
// listed again.
TEST_P(StageReportTest, ScreenButtonsAndTheProgressPicture) {
    TFcylchb screen(ctx);
    ASSERT_NE(screen.findAction(TFcylchb::kWholeOrder), nullptr);
    EXPECT_FALSE(screen.findAction(TFcylchb::kWholeOrder)->enabled);
    EXPECT_EQ(screen.findAction(TFcylchb::kWholeOrder)->key, "Ctrl+B");
    chooseOrder(screen, "D001");
    EXPECT_TRUE(screen.findAction(TFcylchb::kWholeOrder)->enabled);
    EXPECT_TRUE(screen.findAction(TFcylchb::kProgress)->enabled);
    EXPECT_FALSE(screen.findAction(TFcylchb::kReport)->enabled);
    dialogs.onModal("TFzdhb", [](ScreenModel& s) {
        auto& d = dynamic_cast<TFzdhb&>(s);
        d.FillClick();
        d.BtnSaveClick();
    });
    const int listed = screen.leftOpened;
    screen.ActionClick(TFcylchb::kWholeOrder);
    EXPECT_EQ(screen.leftOpened, listed + 1);
    EXPECT_EQ(reportsAt("裁剪"), (Strings{"S|红|裁剪|100", "S|蓝|裁剪|50", "M|红|裁剪|200"}));
    reported("S", "红", "缝制", 30);

    dialogs.onModal("TFddjd", [](ScreenModel& s) {
        auto& p = dynamic_cast<TFddjd&>(s);
        EXPECT_DOUBLE_EQ(p.stageShare(0), 1.0);
        EXPECT_DOUBLE_EQ(p.stageShare(1), 30.0 / 350);
        EXPECT_EQ(p.cellText(0, 0), "缝制 30/100");
        EXPECT_EQ(p.cellText(1, 0), "裁剪 200/200");
        EXPECT_EQ(p.cellText(1, 1), "");
        const framework::PrintDocument doc = p.Document();
        EXPECT_FALSE(doc.noData);
        ASSERT_EQ(doc.tables.size(), 2u);
        EXPECT_EQ(doc.tables[0].rows[1],
                  (Strings{"缝制", "30", "350", "8.6%", ShareBar(30.0 / 350)}));
        EXPECT_EQ(doc.tables[1].rows[0], (Strings{"S", "缝制 30/100", "裁剪 50/50"}));
        s.Close();
    });
    screen.ActionClick(TFcylchb::kProgress);
    EXPECT_EQ(ShareBar(0.26), "■■■□□□□□□□");
    EXPECT_TRUE(dialogs.shown.empty());
}

// 订单一览's 进度 opens the picture of the focused order.
TEST_P(StageReportTest, TheOverviewOpensTheFocusedOrdersProgress) {
    addOrder("D002", "DH-8", "背心", {{"S", "红", 10}});
    orders::TFddyl overview(ctx);
    overview.FormShow();
    focusRow(overview.GridQuery(), "订单号", "D001");
    std::string shownOrder;
    dialogs.onModal("TFddjd", [&](ScreenModel& s) {
        shownOrder = dynamic_cast<TFddjd&>(s).data.order;
        s.Close();
    });
    ASSERT_TRUE(overview.ToolButtonClick(orders::TFddyl::kProgress));
    EXPECT_EQ(shownOrder, "D001");
    EXPECT_TRUE(dialogs.shown.empty());
}

KORVELL_ON_EACH_BACKEND(StageReportTest);

}  // namespace
}  // namespace korvell::progress
