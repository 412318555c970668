#include "flow/stock_movement.h"

#include <gtest/gtest.h>

#include "flow/flow_test_support.h"

namespace korvell::flow {
namespace {

using framework::ScreenModel;
using Strings = std::vector<std::string>;

// Stock-in and issue are one mechanism: every case runs on both.
class StockMovementTest : public test::FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        addMaterial("F001", "汗布", "经销面料");
        addMaterial("W001", "外协平纹", "外协面料");
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}});
        bought = addEntry("D001", "经销面料", "F001", "180", "200", "红", "订货", "G01", "", 500);
        weaving = addEntry("D001", "外协面料", "W001", "180", "200", "红", "织造计划");
        // An entry of another order: the query for D001 must leave it out, which the column of
        // just two stages shows.
        addEntry("D002", "经销面料", "F001", "180", "200", "红", "订货");
    }

    // Compares addresses, not contents, so the argument must be kStockIn or kIssue itself; a copy
    // of kIssue would open the stock-in screen.
    std::unique_ptr<StockMovementScreen> make(const StockMovementKind& kind) {
        if (&kind == &kIssue) return std::make_unique<TFmflly>(ctx);
        return std::make_unique<TFmflrk>(ctx);
    }

    // The next booking dialog enters `quantity` and saves.
    void book(const StockMovementKind& kind, std::int64_t quantity) {
        // The handler runs when the screen opens its dialog, so this must be called before
        // BookClick. The quantity is captured by value because the handler outlives this call; the
        // cast throws if a different screen is opened.
        dialogs.onModal(kind.dialogClass, [quantity](ScreenModel& s) {
            auto& d = dynamic_cast<StockMovementDialog&>(s);
            d.Quantity = quantity;
            d.BtnSaveClick();
        });
    }

    std::string bought, weaving;
    const std::vector<const StockMovementKind*> kinds = {&kStockIn, &kIssue};
};

TEST_P(StockMovementTest, BookingsAddUpInTheFooterAndBesideThePlan) {
    for (const StockMovementKind* kind : kinds) {
        SCOPED_TRACE(kind->screenClass);
        auto screen = make(*kind);
        EXPECT_EQ(screen->caption(), kind->caption);
        ASSERT_EQ(screen->actions.size(), 2u);
        EXPECT_EQ(screen->actions[0].caption, kind->button);
        EXPECT_EQ(screen->actions[1].caption, "打印单据");
        EXPECT_FALSE(screen->actions[0].enabled);

        // Every entry of the order, whatever its stage.
        chooseOrder(*screen, "D001");
        screen->QueryClick();
        EXPECT_EQ(column(screen->LeftQuery(), "对应阶段"), (Strings{"订货", "织造计划"}));

        focusRow(screen->LeftQuery(), "id", bought);
        screen->LeftGridClick();
        EXPECT_TRUE(screen->actions[0].enabled);
        dialogs.onModal(kind->dialogClass, [&](ScreenModel& s) {
            auto& d = dynamic_cast<StockMovementDialog&>(s);
            EXPECT_EQ(d.caption(), kind->dialogTitle);
            EXPECT_EQ(d.Key, bought);
            EXPECT_EQ(d.box("订 单 号"), "D001");
            EXPECT_EQ(d.box("材料名称"), "汗布");
            EXPECT_EQ(d.box("对应类型"), "经销面料");
            ASSERT_NE(d.rowOf(framework::FieldKind::Date), nullptr);
            EXPECT_EQ(d.rowOf(framework::FieldKind::Date)->caption, kind->dateCaption);
            EXPECT_EQ(d.Date, framework::Today());
            d.Quantity = 300;
            d.Date = db::DateTime{2026, 4, 3};
            d.BtnSaveClick();
            EXPECT_TRUE(d.closed());
        });
        screen->BookClick();
        book(*kind, 200);
        screen->BookClick();
        // Both grids show the bookings at once, on the entry booked against.
        const char* booked = kind == &kIssue ? "已领用" : "已入库";
        EXPECT_EQ(screen->LeftQuery().field("id").asString(), bought);
        EXPECT_EQ(screen->LeftQuery().field(booked).asDouble(), 500);
        EXPECT_EQ(framework::ColumnSum(screen->RightQuery(), "数量"), 500);
        // Keys (id, jhbsid) are hidden and never summed, and so is the order's number, which
        // the screen shows above the grids; the quantity is summed.
        for (const framework::GridColumn& c : screen->rightGrid.columns) {
            const bool key = c.caption == "id" || c.caption == "jhbsid";
            EXPECT_EQ(c.hidden, key || c.caption == "订单号") << c.caption;
            EXPECT_EQ(c.footerSum, c.caption == "数量") << c.caption;
        }

        // A stage entry of outsourced fabric takes bookings too.
        focusRow(screen->LeftQuery(), "id", weaving);
        screen->LeftGridClick();
        EXPECT_TRUE(screen->RightQuery().isEmpty());
        book(*kind, 7);
        screen->BookClick();
        EXPECT_TRUE(dialogs.shown.empty());
        // The second entry stays current, with its booking beside it and below.
        EXPECT_EQ(screen->LeftQuery().field("id").asString(), weaving);
        EXPECT_EQ(screen->LeftQuery().field(booked).asDouble(), 7);
        EXPECT_EQ(screen->RightQuery().recordCount(), 1);
    }
    EXPECT_EQ(
        rows("select jhbsid, ddh, dylx, clbm, mf, kz, ys, sl, rkrq, lrr from mflrk "
             "order by id"),
        (Strings{bought + "|D001|经销面料|||||300|2026-04-03|仓管员",
                 bought + "|D001|经销面料|||||200|" + framework::Today().toString() + "|仓管员",
                 weaving + "|D001|外协面料|||||7|" + framework::Today().toString() + "|仓管员"}));
    EXPECT_EQ(rows("select jhbsid, sl, rkrq from mflly order by id"),
              (Strings{bought + "|300|2026-04-03", bought + "|200|" + framework::Today().toString(),
                       weaving + "|7|" + framework::Today().toString()}));
    // Received and issued beside each entry; issues are not held against receipts.
    EXPECT_EQ(
        rows("select id, 数量, 已入库, 已领用 from V_mfljh_yt where 订单号='D001' order by id"),
        (Strings{bought + "|500|500|500", weaving + "|100|7|7"}));
}

// 打印 right after a booking: the entry's 已入库/已领用 on the first page and the 合计 of its
// bookings below agree, and both are the sum of the bookings as printed, without float noise.
TEST_P(StockMovementTest, APrintoutRightAfterABookingAgreesWithItself) {
    struct Case {
        std::vector<const char*> earlier;  // bookings already stored
        std::int64_t booked;               // the one made on screen
        const char* total;
    };
    // Plenty planned, so that no booking here goes over the plan and asks.
    exec("update mfljh set sl = 5000 where id = " + bought);
    for (const StockMovementKind* kind : kinds) {
        for (const Case& c : {Case{{"0.1", "0.2"}, 0, "0.30"},
                              Case{{"1000.1", "900.02", "26.02"}, 100, "2,026.14"}}) {
            SCOPED_TRACE(std::string(kind->screenClass) + " " + c.total);
            exec(std::string("delete from ") + kind->table);
            for (const char* sl : c.earlier)
                exec(std::string("insert into ") + kind->table + " (jhbsid, ddh, sl) values (" +
                     q(bought) + ", 'D001', " + sl + ")");
            auto screen = make(*kind);
            openAndClick(*screen, "D001", "id", bought);
            if (c.booked > 0) {
                book(*kind, c.booked);
                screen->BookClick();
            }
            const char* bookedCaption = kind == &kIssue ? "已领用" : "已入库";
            const framework::PrintDocument doc = screen->GridPrintDocument();
            ASSERT_EQ(doc.tables.size(), 2u);
            const framework::PrintTable& entries = doc.tables[0];
            std::size_t at = entries.columns.size();
            for (std::size_t i = 0; i < entries.columns.size(); ++i)
                if (entries.columns[i].caption == bookedCaption) at = i;
            ASSERT_LT(at, entries.columns.size());
            ASSERT_EQ(entries.rows.size(), 2u);
            EXPECT_EQ(entries.rows[0][at], c.total);  // the entry booked against comes first
            const framework::PrintTable& bookings = doc.tables[1];
            EXPECT_EQ(bookings.rows.size(), c.earlier.size() + (c.booked > 0 ? 1 : 0));
            EXPECT_NE(std::find(bookings.totals.begin(), bookings.totals.end(), c.total),
                      bookings.totals.end());
        }
    }
}

TEST_P(StockMovementTest, DialogRefusesZeroQuantityThenAnEmptyDate) {
    for (const StockMovementKind* kind : kinds) {
        SCOPED_TRACE(kind->screenClass);
        dialogs.clear();
        // The dialog is opened without its screen, so the entry's key is put into PickResult by
        // hand before FormShow.
        state.PickResult = bought;
        auto screen = make(*kind);
        std::unique_ptr<StockMovementDialog> d;
        if (kind == &kIssue)
            d = std::make_unique<TFlrjm>(ctx);
        else
            d = std::make_unique<TFrkjm>(ctx);
        d->FormShow();
        // A new dialog starts with today's date, so it has to be emptied after FormShow for the
        // second check to be reached.
        d->Date = {};
        d->BtnSaveClick();  // quantity first
        d->Quantity = 4;
        d->BtnSaveClick();
        EXPECT_EQ(dialogs.messages(), (Strings{"请输入数量！", "请输入日期！"}));
        EXPECT_FALSE(d->closed());
        EXPECT_EQ(count(kind->table), 0);
    }
}

TEST_P(StockMovementTest, QueryAndBookNeedAnOrderAndAnEntry) {
    for (const StockMovementKind* kind : kinds) {
        SCOPED_TRACE(kind->screenClass);
        // Messages add up over the loop; without this the second kind would also see those of the
        // first.
        dialogs.clear();
        auto screen = make(*kind);
        screen->QueryClick();
        screen->BookClick();
        EXPECT_EQ(dialogs.messages(),
                  (Strings{"选择订单有误，请重新选择！", "请选择记录再操作！"}));
    }
}

TEST_P(StockMovementTest, AFailingInsertShowsTheDatabaseMessageAndKeepsTheDialog) {
    state.PickResult = bought;
    TFrkjm d(ctx);
    d.FormShow();
    d.Quantity = 5;
    // Dropped after FormShow, so that only the save fails. PostgreSQL refuses to drop a table that
    // a view depends on without cascade, a word SQLite does not accept here.
    conn().execNative(backend() == db::Backend::PostgreSQL ? "drop table mflrk cascade"
                                                           : "drop table mflrk");
    // The error leaves the click, and call answers false and files it under errors().
    EXPECT_FALSE(dialogs.call([&] { d.BtnSaveClick(); }));
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_NE(dialogs.errors()[0].find("mflrk"), std::string::npos) << dialogs.errors()[0];
    EXPECT_FALSE(d.closed());
}

KORVELL_ON_EACH_BACKEND(StockMovementTest);

}  // namespace
}  // namespace korvell::flow
