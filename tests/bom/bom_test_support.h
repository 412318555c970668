/*
 * Builds a database with a small fixed set of materials, fabric references and two orders, then
 * drives the bill-of-materials editor against it the way a user would. The insert helpers write
 * rows straight into the tables, so a test arranges its data without going through the editor. The
 * editor helpers then fire the form's own handlers in the order a user would trigger them. Results
 * can be read from the editor's grid cursor or from the stored tables. Modal dialogs are answered
 * by scripts that must be queued before the click that opens them.
 */
#pragma once

// Shared by the bill-of-materials tests: materials, outsourced fabric references, orders with
// their matrix titles and routes, stored bills and plan lines, inserted directly; a stand-in
// order picker; readers of the editor's grid.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bom/bom_allocation.h"
#include "bom/bom_editor.h"
#include "bom/bom_list.h"
#include "db/value.h"
#include "masterdata/archive_test_support.h"
#include "support/order_picker_stand_in.h"

namespace korvell::bom::test {

using korvell::test::OrderPickerStandIn;

using korvell::test::Shown;

class BomTest : public korvell::test::ArchiveTest {
  protected:
    static constexpr const char* kWorkstation = "PC-01";

    // The base fixture is set up first, before anything here touches the shared state or the
    // connection. Tests count on the exact codes and titles below, so changing a row changes what
    // they see.
    void SetUp() override {
        ArchiveTest::SetUp();
        korvell::test::RegisterAllScreenModels();
        state.WorkstationName = kWorkstation;
        addMaterial("M001", "汗布", "180cm", "经销面料");
        addMaterial("A001", "纽扣", "18L", "辅料");
        addMaterial("Y001", "精梳棉纱", "32S", "棉纱");
        addMaterial("Y002", "氨纶丝", "40D", "棉纱");
        addMaterial("Y003", "涤纶丝", "75D", "棉纱");
        addMaterial("F001", "罗纹布", "1x1", "外协面料");
        // The two shares of F001 add up to 100. Y003 has no reference, which leaves a yarn that
        // belongs to no fabric.
        addReference("F001", "Y001", 1.2, 60);
        addReference("F001", "Y002", 1.1, 40);
        // The titles of each matrix axis are one comma-separated text. This order has three row
        // and three column titles, among them a quoted one with a blank and one with an
        // apostrophe; the next order has a single cell.
        addOrder("D2401-001", "DH-2401", "男式T恤", "S,M,XL", "红色,\"Navy Blue\",O'Neil");
        addOrder("D2401-002", "DH-2402", "女式背心", "均码", "白色");
    }

    void addMaterial(const std::string& code, const std::string& name, const std::string& gauge,
                     const std::string& type) {
        conn().exec("insert into clda (clbm, clmc, clgg, dylx, dw) values (" + lit(code) + ", " +
                    lit(name) + ", " + lit(gauge) + ", " + lit(type) + ", '米')");
    }
    void addReference(const std::string& fabric, const std::string& yarn, double coefficient,
                      double share) {
        conn().exec("insert into wxdzb (mlbm, msbm, msgs, msbl) values (" + lit(fabric) + ", " +
                    lit(yarn) + ", " + db::formatNumber(coefficient) + ", " +
                    db::formatNumber(share) + ")");
    }
    // Row titles go to hbt and column titles to lbt, while the caption hbtbt is the same for both
    // orders. lit() doubles the apostrophes a title may contain.
    void addOrder(const std::string& number, const std::string& style, const std::string& product,
                  const std::string& rowTitles, const std::string& columnTitles) {
        conn().exec("insert into xsdd (djh, dhkh, pm, hbtbt, hbt, lbt) values (" + lit(number) +
                    ", " + lit(style) + ", " + lit(product) + ", '尺码', " + lit(rowTitles) + ", " +
                    lit(columnTitles) + ")");
    }
    void addRouteStep(const std::string& order, int px, const std::string& step) {
        conn().exec("insert into ddlc (ddh, px, lc) values (" + lit(order) + ", " +
                    std::to_string(px) + ", " + lit(step) + ")");
    }
    // A stored bill: the header and lines with the given ids (material M001, quantity = id).
    void storeBill(const std::string& order, const std::vector<int>& ids,
                   const std::string& route = "裁剪,缝制") {
        // The header figures are fixed, and storedHeader reads them back in the same column order.
        conn().exec("insert into bom (ddh, lc, fc, rs, zs, zb, lsdx) values (" + lit(order) + ", " +
                    lit(route) + ", 5, 3, 2, 1.1, 0.5)");
        // Each id is written explicitly, so id 7 gives a line with sl 7 and mc 旧7. dyms and mssl
        // are not set here.
        for (int id : ids)
            conn().exec(
                "insert into boms (id, ddh, dylx, clbm, mf, kz, sl, mltz, sfyt, bw, ys, cm, mc) "
                "values (" +
                std::to_string(id) + ", " + lit(order) + ", '经销面料', 'M001', '180', '200', " +
                std::to_string(id) + ", '平纹', '否', '', '', '', '旧" + std::to_string(id) + "')");
    }
    // bomsid ties the plan line to the boms line with that id; nothing here checks that the line
    // exists.
    void addPlanLine(const std::string& order, int bomsid) {
        conn().exec("insert into jhbs (ddh, jhlx, bomsid, sl) values (" + lit(order) +
                    ", '面料', " + std::to_string(bomsid) + ", 10)");
    }

    static std::string lit(const std::string& s) { return db::quoteLiteral(s); }

    // The lines of an order as stored: "id|clbm|sl|dyms|mssl|bw|ys|cm|mc".
    std::vector<std::string> storedLines(const std::string& order) {
        return rows("select id, clbm, sl, dyms, mssl, bw, ys, cm, mc from boms where ddh=" +
                    lit(order) + " order by id");
    }
    std::vector<std::string> storedHeader(const std::string& order) {
        return rows("select lc, fc, rs, zs, zb, lsdx from bom where ddh=" + lit(order));
    }

    // The given fields of every line of the editor's grid, joined by "|".
    static std::vector<std::string> gridLines(TFbomlredit& e, const std::vector<std::string>& f) {
        std::vector<std::string> out;
        db::Query& q = e.lines();
        const int keep = q.recNo();
        for (q.first(); !q.eof(); q.next()) {
            std::string line;
            for (std::size_t i = 0; i < f.size(); ++i) {
                if (i) line += "|";
                line += q.field(f[i]).asString();
            }
            out.push_back(line);
        }
        // An empty grid has no row to return to, so the position is restored only when there are
        // lines.
        if (!q.isEmpty()) q.moveTo(keep);
        return out;
    }
    // Moves the grid to the first line whose field reads value.
    static void focusLine(TFbomlredit& e, const std::string& field, const std::string& value) {
        focusRow(e.lines(), field, value);
    }

    // An editor shown in the mode given; in add mode with the order picked through the picker.
    std::unique_ptr<TFbomlredit> editor(const std::string& mode, const std::string& order) {
        state.EditMode = mode;
        state.PickResult = order;
        auto e = std::make_unique<TFbomlredit>(ctx);
        e->FormShow();
        if (mode == "新增" && !order.empty()) pickOrder(*e, order);
        return e;
    }
    void pickOrder(TFbomlredit& e, const std::string& order) {
        // The answer is queued before the click, because the click is what opens the picker. The
        // order is captured by value, so the script does not depend on the caller's string.
        dialogs.onModal("TFddSel", [order](framework::ScreenModel& s) {
            s.state().PickResult = order;
            s.Close(true);
        });
        e.RzButtonEdit1ButtonClick();
    }
    // Types a line into the detail boxes and presses 增行.
    void addLine(TFbomlredit& e, const std::string& code, double quantity,
                 const std::string& width = "150", const std::string& weight = "180",
                 const std::string& feature = "", const std::string& tubular = "否") {
        // Enter and exit surround the change of the material code, as when a user moves through
        // the box, so both handlers run before the other fields are filled.
        e.RzButtonEdit2Enter();
        e.material.text = code;
        e.RzButtonEdit2Exit();
        e.Width = width;
        e.Weight = weight;
        e.Feature = feature;
        e.Tubular = tubular;
        e.Quantity = quantity;
        e.BitBtn2Click();
    }
    // Presses 保存 through the handler wrapper; false when it raised.
    bool save(TFbomlredit& e) {
        return dialogs.call([&] { e.BitBtn1Click(); });
    }

    // Answers the next allocation dialog with `script`.
    void onAllocation(std::function<void(TFbommxedit&)> script) {
        // The cast is to a reference, so a screen of another type raises std::bad_cast instead of
        // handing the script a null.
        dialogs.onModal("TFbommxedit", [script](framework::ScreenModel& s) {
            script(dynamic_cast<TFbommxedit&>(s));
        });
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown.
    korvell::test::ScopedScreen orderPicker{"TFddSel", [](framework::AppContext& c) {
                                                return std::make_unique<OrderPickerStandIn>(c);
                                            }};
};

}  // namespace korvell::bom::test
