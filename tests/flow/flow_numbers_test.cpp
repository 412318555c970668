// What the purchase and stock documents carry from the dialogs and screens: the price typed in
// an arrival or stage plan, the slip number a booking gets and who took the goods on an issue,
// and the purchase order's number taken once, also when two workstations print it at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "db/key_lock.h"
#include "flow/fabric_plan.h"
#include "flow/flow_documents.h"
#include "flow/flow_test_support.h"
#include "flow/stock_movement.h"
#include "support/race.h"

namespace korvell::flow {
namespace {

using Strings = std::vector<std::string>;

class FlowNumbersTest : public test::FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        addMaterial("A001", "纽扣", "辅料");
        addSupplier("G01", "华纺");
        addSupplier("G02", "东纺");
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}});
        line = addBomLine("D001", "辅料", "A001", "", "", "红", 2);
        entry = addEntry("D001", "辅料", "A001", "", "", "红", "订货", "G01", "", 300);
    }

    // This month's head of a series: prefix and yyyymm.
    static std::string thisMonth(const char* prefix) {
        const db::DateTime t = framework::Today();
        char head[16];
        std::snprintf(head, sizeof head, "%s%04d%02d", prefix, t.year, t.month);
        return head;
    }

    std::string line, entry;
};

TEST_P(FlowNumbersTest, ThePriceOfAnArrivalPlanIsOptionalAndMustBeAnAmount) {
    struct Case {
        std::string typed;
        std::optional<double> stored;  // nullopt: refused
        bool empty = false;            // saved without a price
    };
    const std::vector<Case> cases = {
        {"", std::nullopt, true},
        {"28.5", 28.5},
        {" 0.35 ", 0.35},
        {"12", 12.0},
        {"0", 0.0},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"-1", std::nullopt},
        {".", std::nullopt},
        {"3,5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed '" + c.typed + "'");
        exec("delete from mfljh");
        dialogs.clear();
        state.PickResult = line;
        TFdhjh d(ctx);
        d.FormShow();
        d.Supplier.setCode(dm, "G01");
        d.Quantity = 50;
        d.PriceText = c.typed;
        ASSERT_TRUE(dialogs.call([&] { d.BtnSaveClick(); }));
        if (!c.stored && !c.empty) {
            EXPECT_EQ(dialogs.messages(), Strings{framework::RecordDialog::kBadPrice});
            EXPECT_FALSE(d.closed());
            EXPECT_EQ(count("mfljh"), 0);
            continue;
        }
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(d.closed());
        db::ResultSet r = conn().exec("select dj from mfljh");
        ASSERT_EQ(r.rowCount(), 1u);
        if (c.empty)
            EXPECT_TRUE(r.at(0, 0).isNull());
        else
            EXPECT_DOUBLE_EQ(r.at(0, 0).asDouble(), *c.stored);
    }
}

TEST_P(FlowNumbersTest, EachBookingGetsTheNextSlipNumberOfItsSeriesAndAnIssueItsTaker) {
    auto book = [&](const StockMovementKind& kind, const std::string& department,
                    const std::string& taker) {
        state.PickResult = entry;
        std::unique_ptr<StockMovementDialog> d;
        if (&kind == &kIssue)
            d = std::make_unique<TFlrjm>(ctx);
        else
            d = std::make_unique<TFrkjm>(ctx);
        d->FormShow();
        d->Quantity = 10;
        if (&kind == &kIssue) {
            d->box("领用部门") = department;
            d->box("领 料 人") = taker;
        }
        EXPECT_TRUE(dialogs.call([&] { d->BtnSaveClick(); }));
        EXPECT_TRUE(d->closed());
    };
    book(kStockIn, "", "");
    book(kIssue, "缝制二组", "王'五");
    book(kStockIn, "", "");
    book(kIssue, "", "");
    EXPECT_TRUE(dialogs.shown.empty());
    const std::string rk = thisMonth("RK"), ly = thisMonth("LY");
    EXPECT_EQ(rows("select djbh from mflrk order by id"), (Strings{rk + "0001", rk + "0002"}));
    EXPECT_EQ(rows("select djbh, lybm, llr from mflly order by id"),
              (Strings{ly + "0001|缝制二组|王'五", ly + "0002||"}));
    // The slip prints the number the booking got; printing does not give another.
    const std::string id = idOf("select max(id) from mflrk");
    EXPECT_EQ(TakeSlipNumber(conn(), kStockIn, id, framework::Today()), rk + "0002");
    EXPECT_EQ(StockSlip(conn(), kStockIn, id).number, rk + "0002");
    EXPECT_EQ(TakeSlipNumber(conn(), kStockIn, "424242", framework::Today()), "");

    // The booking grids show each booking's number first, so a slip to print again is found by
    // it; the purchase plan's grid shows the entry's price beside its quantity.
    auto shownFields = [](const framework::GridSpec& grid) {
        Strings fields;
        for (const framework::GridColumn& c : grid.columns)
            if (!c.hidden) fields.push_back(c.field);
        return fields;
    };
    TFmflrk receipts(ctx);
    openAndClick(receipts, "D001", "id", entry);
    ASSERT_FALSE(shownFields(receipts.rightGrid).empty());
    EXPECT_EQ(shownFields(receipts.rightGrid).front(), "单据号");
    EXPECT_EQ(column(receipts.RightQuery(), "单据号"), (Strings{rk + "0001", rk + "0002"}));
    exec("update mfljh set dj = 2.5 where id = " + entry);
    TFmfljh plan(ctx);
    openAndClick(plan, "D001", "材料编码", "A001");
    const Strings planFields = shownFields(plan.rightGrid);
    const auto quantity = std::find(planFields.begin(), planFields.end(), "数量");
    ASSERT_NE(quantity, planFields.end());
    ASSERT_NE(quantity + 1, planFields.end());
    EXPECT_EQ(*(quantity + 1), "单价");
    EXPECT_EQ(column(plan.RightQuery(), "单价"), Strings{"2.5"});
}

TEST_P(FlowNumbersTest, TwoWorkstationsPrintingTheFirstPurchaseOrderGetOneNumber) {
    const std::string cg = thisMonth("CG");
    std::unique_ptr<db::Connection> other = openAnother();
    std::string first, second;
    {
        // The first workstation takes the number and is still inside its transaction when the
        // second asks for the same purchase order.
        db::Transaction tx(*other);
        first = TakePurchaseOrderNumber(*other, "D001", "G01", "甲", framework::Today());
        auto secondPrints = [&] {
            second = TakePurchaseOrderNumber(dm.conn(), "D001", "G01", "乙", framework::Today());
        };
        if (backend() == db::Backend::PostgreSQL) {
            test::runWhileHolding(*other, tx, dm.conn(), secondPrints);
        } else {
            tx.commit();
            secondPrints();
        }
    }
    EXPECT_EQ(first, cg + "0001");
    EXPECT_EQ(second, first);
    EXPECT_EQ(rows("select djbh, ddh, gysbm, zdr from cgd"), (Strings{cg + "0001|D001|G01|甲"}));
    // The screen's 打印采购单 prints that number again, and the next supplier gets the next.
    addEntry("D001", "辅料", "A001", "", "", "红", "订货", "G02", "", 5);
    TFmfljh screen(ctx);
    openAndClick(screen, "D001", "材料编码", "A001");
    focusRow(screen.RightQuery(), "供应商编码", "G01");
    ASSERT_TRUE(dialogs.call([&] { screen.PurchaseOrderClick(); }));
    focusRow(screen.RightQuery(), "供应商编码", "G02");
    ASSERT_TRUE(dialogs.call([&] { screen.PurchaseOrderClick(); }));
    EXPECT_EQ(rows("select djbh, gysbm from cgd order by id"),
              (Strings{cg + "0001|G01", cg + "0002|G02"}));
}

// Another workstation books a receipt of another order at the same moment: it holds the
// series' key with its number written, and this booking waits for it and takes the next.
TEST_P(FlowNumbersTest, TwoWorkstationsBookingAtOnceGetTwoSlipNumbers) {
    const std::string rk = thisMonth("RK");
    std::unique_ptr<db::Connection> other = openAnother();
    state.PickResult = entry;
    TFrkjm d(ctx);
    d.FormShow();
    d.Quantity = 10;
    {
        db::Transaction tx(*other);
        const std::string theirs = NextDocumentNumber(*other, "RK", "mflrk", framework::Today());
        EXPECT_EQ(theirs, rk + "0001");
        other->exec("insert into mflrk (jhbsid, ddh, sl, djbh) values ('0', 'D002', 5, " +
                    q(theirs) + ")");
        auto save = [&] { ASSERT_TRUE(dialogs.call([&] { d.BtnSaveClick(); })); };
        if (backend() == db::Backend::PostgreSQL) {
            test::runWhileHolding(*other, tx, dm.conn(), save);
        } else {
            tx.commit();
            save();
        }
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rows("select ddh, djbh from mflrk order by djbh"),
              (Strings{"D002|" + rk + "0001", "D001|" + rk + "0002"}));
}

KORVELL_ON_EACH_BACKEND(FlowNumbersTest);

}  // namespace
}  // namespace korvell::flow
