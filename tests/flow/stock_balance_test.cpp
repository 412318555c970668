// 库存查询: received, issued and balance per material, colour, width and weight, per order or over
// all orders, following the receipts and issues booked.

#include "flow/stock_balance.h"

#include <gtest/gtest.h>

#include "flow/flow_test_support.h"
#include "flow/stock_movement.h"
#include "schema/schema.h"

namespace korvell::flow {
namespace {

using Strings = std::vector<std::string>;

class StockBalanceTest : public test::FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        addMaterial("F001", "汗布", "经销面料");
        addMaterial("A001", "纽扣", "辅料");
        // Each balance carries its material's unit: metres and pieces are told apart.
        exec("update clda set dw = '公斤' where clbm = 'F001'");
        exec("update clda set dw = '个' where clbm = 'A001'");
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}});
        addOrder("D002", "DH-8", "背心", {{"S", "红", 10}});
        // Two entries of one fabric in D001 (bought, then woven) add up in one row.
        bought = addEntry("D001", "经销面料", "F001", "180", "200", "红", "订货", "G01", "", 500);
        woven =
            addEntry("D001", "经销面料", "F001", "180", "200", "红", "织造计划", "G01", "", 100);
        button = addEntry("D001", "辅料", "A001", "", "", "黑", "订货", "G01", "", 1000);
        other = addEntry("D002", "经销面料", "F001", "180", "200", "红", "订货", "G01", "", 50);
        addEntry("D002", "经销面料", "F001", "160", "200", "红", "订货");  // never moved
    }

    // Books through the dialog, answering 是 should it ask.
    void book(const StockMovementKind& kind, const std::string& entry, std::int64_t quantity) {
        state.PickResult = entry;
        std::unique_ptr<StockMovementDialog> d;
        if (&kind == &kIssue)
            d = std::make_unique<TFlrjm>(ctx);
        else
            d = std::make_unique<TFrkjm>(ctx);
        d->FormShow();
        d->Quantity = quantity;
        const std::size_t asked = dialogs.shown.size();
        dialogs.answer(framework::Answer::Yes);
        ASSERT_TRUE(dialogs.call([&] { d->BtnSaveClick(); }));
        if (dialogs.shown.size() == asked) dialogs.clear();  // the 是 was not needed
        ASSERT_TRUE(d->closed());
    }

    static Strings listed(TFkccx& list) {
        Strings out;
        db::Query& q = list.QEdit();
        for (q.first(); !q.eof(); q.next()) {
            std::string line;
            for (int c = 0; c < q.fieldCount(); ++c)
                line += (c ? "|" : "") + q.field(q.fieldName(c)).asString();
            out.push_back(line);
        }
        return out;
    }

    std::string bought, woven, button, other;
};

TEST_P(StockBalanceTest, BalancePerOrderAndOverAllOrdersAfterReceiptsAndIssues) {
    book(kStockIn, bought, 300);
    book(kStockIn, woven, 40);
    book(kIssue, bought, 320);
    book(kStockIn, button, 1000);
    book(kIssue, button, 1200);  // asked, taken on 是: the balance goes below zero
    book(kStockIn, other, 50);
    book(kIssue, other, 20);

    TFkccx list(ctx);
    list.FormShow();
    EXPECT_EQ(list.caption(), "库存查询");
    EXPECT_TRUE(list.PerOrder);
    EXPECT_EQ(listed(list), (Strings{"D002|F001|汗布|公斤|红|180|200|50|20|30",
                                     "D001|A001|纽扣|个|黑|||1000|1200|-200",
                                     "D001|F001|汗布|公斤|红|180|200|340|320|20"}));
    EXPECT_EQ(list.findButton(TFkccx::kPerOrder)->caption, "合并订单");
    for (const char* hidden : {"BtnAdd", "BtnModify", "BtnDelete"})
        EXPECT_FALSE(list.findButton(hidden)->visible) << hidden;
    // The figures are summed in the footer, as in every list.
    for (const framework::GridColumn& c : list.grid.columns)
        if (c.field == "结存") {
            EXPECT_TRUE(c.footerSum);
        }

    ASSERT_TRUE(list.ToolButtonClick(TFkccx::kPerOrder));
    EXPECT_FALSE(list.PerOrder);
    EXPECT_EQ(list.findButton(TFkccx::kPerOrder)->caption, "分订单");
    EXPECT_EQ(listed(list), (Strings{"A001|纽扣|个|黑|||1000|1200|-200",
                                     "F001|汗布|公斤|红|180|200|390|340|50"}));
    EXPECT_EQ(list.PrintFilter(), "范围：全部订单");
    const framework::PrintDocument doc = list.GridPrintDocument();
    ASSERT_EQ(doc.tables.size(), 1u);
    EXPECT_EQ(doc.tables[0].rows.size(), 2u);

    // 刷新 shows what was booked since.
    book(kIssue, other, 30);
    list.RefreshClick();
    EXPECT_EQ(listed(list)[1], "F001|汗布|公斤|红|180|200|390|370|20");
}

// A database of an earlier build gets the right from the upgrade, granted to admin, and the
// list opens from the navigation under 面辅料管理.
TEST_P(StockBalanceTest, UpgradeAddsTheRight) {
    conn().execNative("DELETE FROM yhqx WHERE qxid = '5004'");
    conn().execNative("DELETE FROM qxml WHERE qxid = '5004'");
    const schema::UpgradeReport done = schema::UpgradeSchema(conn());
    EXPECT_EQ(done.rightsAdded,
              (std::vector<std::pair<std::string, std::string>>{{"5004", "库存查询"}}));
    EXPECT_EQ(rows("select qxm, fid, zid from qxml where qxid='5004'"), Strings{"库存查询|6|4"});
    EXPECT_EQ(rows("select sfqx from yhqx where qxid='5004' and yhid='admin'"), Strings{"1"});
}

KORVELL_ON_EACH_BACKEND(StockBalanceTest);

}  // namespace
}  // namespace korvell::flow
