#pragma once

// Shared by the fabric-flow and process-report tests: an order with its matrix cells, route and
// bill-of-materials lines written straight into the tables, a stand-in for the order picker
// (built elsewhere) and the steps of choosing an order on an order screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "framework/order_screen.h"
#include "masterdata/archive_test_support.h"
#include "orders/order_picker.h"
#include "support/order_picker_stand_in.h"
#include "support/scripted_dialogs.h"

namespace korvell::test {

struct Cell {
    std::string row;     // 行标题
    std::string column;  // 列标题
    double quantity;
};

class FlowTest : public ArchiveTest {
  protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        state.CurrentUserName = "仓管员";
    }

    void exec(const std::string& sql) { conn().exec(sql); }
    static std::string q(const std::string& v) { return db::quoteLiteral(v); }

    void addOrder(const std::string& number, const std::string& style, const std::string& name,
                  const std::vector<Cell>& cells) {
        exec("insert into xsdd (djh, rq, dhkh, pm) values (" + q(number) + ", '2026-03-01', " +
             q(style) + ", " + q(name) + ")");
        for (const Cell& c : cells)
            exec("insert into xsdds (djh, hbt, lbt, sl) values (" + q(number) + ", " + q(c.row) +
                 ", " + q(c.column) + ", " + db::formatNumber(c.quantity) + ")");
    }

    void addMaterial(const std::string& code, const std::string& name, const std::string& type) {
        exec("insert into clda (clbm, clmc, dylx) values (" + q(code) + ", " + q(name) + ", " +
             q(type) + ")");
    }

    void addSupplier(const std::string& code, const std::string& name) {
        exec("insert into gysda (gysbm, gysmc) values (" + q(code) + ", " + q(name) + ")");
    }

    // A bill-of-materials line; its V_ddbommx id.
    std::string addBomLine(const std::string& order, const std::string& kind,
                           const std::string& material, const std::string& width,
                           const std::string& weight, const std::string& colour,
                           double perGarment) {
        static int line = 0;
        exec("insert into boms (id, ddh, dylx, clbm, mf, kz, ys, sl) values (" +
             std::to_string(++line) + ", " + q(order) + ", " + q(kind) + ", " + q(material) + ", " +
             q(width) + ", " + q(weight) + ", " + q(colour) + ", " + db::formatNumber(perGarment) +
             ")");
        return idOf("select max(bid) from boms");
    }

    // A purchase-plan entry; its id.
    std::string addEntry(const std::string& order, const std::string& kind,
                         const std::string& material, const std::string& width,
                         const std::string& weight, const std::string& colour,
                         const std::string& stage, const std::string& supplier = "G01",
                         const std::string& yarn = "", double quantity = 100) {
        exec(
            "insert into mfljh (ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, "
            "lrrq, lrr) values (" +
            q(order) + ", " + q(kind) + ", " + q(material) + ", " + q(width) + ", " + q(weight) +
            ", " + q(colour) + ", " + db::formatNumber(quantity) + ", " + q(stage) + ", " +
            q(supplier) + ", " + q(yarn) + ", '2026-04-01', '2026-03-02', 'x')");
        return idOf("select max(id) from mfljh");
    }

    // The order picker answers `order` (empty: closed without a choice) on the screen's "...".
    void chooseOrder(framework::OrderScreen& screen, const std::string& order) {
        dialogs.onModal("TFddSel", [order](framework::ScreenModel& s) {
            // The real picker keeps the text it searched for.
            if (auto* real = dynamic_cast<orders::TFddSel*>(&s))
                OrderPickerStandIn::searchText = real->SearchText;
            if (!order.empty()) {
                s.state().PickResult = order;
                s.Close(true);
            } else {
                s.Close();
            }
        });
        ASSERT_TRUE(dialogs.call([&] { screen.OrderBoxButtonClick(); }));
    }

    // Chooses the order, presses "查询" and clicks the left row whose `field` reads `value`.
    void openAndClick(framework::OrderScreen& screen, const std::string& order,
                      const std::string& field, const std::string& value) {
        chooseOrder(screen, order);
        ASSERT_TRUE(dialogs.call([&] { screen.QueryClick(); }));
        focusRow(screen.LeftQuery(), field, value);
        ASSERT_TRUE(dialogs.call([&] { screen.LeftGridClick(); }));
    }

    // Every value of one column of an open query, as text.
    static std::vector<std::string> column(db::Query& query, const std::string& field) {
        std::vector<std::string> out;
        for (query.first(); !query.eof(); query.next())
            out.push_back(query.field(field).asString());
        return out;
    }

    // The program's screens first, so that the stand-in steps aside for a real order picker
    // and never withdraws one.
    bool screensRegistered_ = (RegisterAllScreenModels(), true);
    ScopedScreen picker_{"TFddSel", [](framework::AppContext& c) {
                             return std::make_unique<OrderPickerStandIn>(c);
                         }};
};

}  // namespace korvell::test
