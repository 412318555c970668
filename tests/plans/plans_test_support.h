/*
 * Builds a planning scenario as plain table rows, drives the plan screen through it and reads the
 * outcome back. The add functions build SQL text on conn(), with lit and numOrNull turning values
 * into literals. A test then opens a screen on the shared state and calls generate, which queues
 * the picker's answer before firing the button. Results come from two places that can be compared:
 * the screen's grid before saving, and the jhbs and jhb tables afterwards. A fixture derived from
 * this one calls its SetUp before adding rows or opening screens.
 */
#pragma once

// Shared by the planning tests: orders, cells, materials and bill-of-materials lines written
// straight into their tables, a stand-in order picker, and readers of a plan.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/quoting.h"
#include "framework/base_screens.h"
#include "masterdata/archive_test_support.h"
#include "plans/plan_generation.h"
#include "support/order_picker_stand_in.h"

namespace korvell::test {

class PlanTest : public ArchiveTest {
  protected:
    static constexpr const char* kWorkstation = "PC-01";

    void SetUp() override {
        ArchiveTest::SetUp();
        state.WorkstationName = kWorkstation;
        state.CurrentUserName = "计划员";
    }

    static std::string lit(const std::string& v) { return db::quoteLiteral(v); }
    // Seventeen significant digits bring a double back unchanged; the stream's default of six
    // would write 12345.67 as 12345.7 and upset comparisons at 1e-9.
    static std::string numOrNull(const std::optional<double>& v) {
        if (!v) return "NULL";
        std::ostringstream s;
        s.precision(17);
        s << *v;
        return s.str();
    }

    // A percentage left out is stored as NULL, which is a different case from passing 0.
    void addOrder(const std::string& djh, const std::string& dhkh, const std::string& pm,
                  std::optional<double> fc = std::nullopt, std::optional<double> rs = std::nullopt,
                  std::optional<double> zs = std::nullopt) {
        conn().exec("insert into xsdd (djh, dhkh, pm, fc, rs, zs) values (" + lit(djh) + ", " +
                    lit(dhkh) + ", " + lit(pm) + ", " + numOrNull(fc) + ", " + numOrNull(rs) +
                    ", " + numOrNull(zs) + ")");
    }
    void addCell(const std::string& djh, const std::string& hbt, const std::string& lbt,
                 double sl) {
        conn().exec("insert into xsdds (djh, hbt, lbt, sl) values (" + lit(djh) + ", " + lit(hbt) +
                    ", " + lit(lbt) + ", " + numOrNull(sl) + ")");
    }
    void addMaterial(const std::string& clbm, const std::string& clmc) {
        conn().exec("insert into clda (clbm, clmc) values (" + lit(clbm) + ", " + lit(clmc) + ")");
    }
    // Tests fill this by position, so the order of the fields matters. ys and cm may hold comma
    // lists: a line with cm "M,L" covers two sizes. Numbers left out are stored as 0, not NULL.
    struct BomLine {
        std::string ddh;
        int id = 1;
        std::string dylx, clbm, mc, bw, ys, cm;
        double sl = 0;
        double mssl = 0;
    };
    void addBomLine(const BomLine& l) {
        conn().exec("insert into boms (id, ddh, dylx, clbm, mc, bw, ys, cm, sl, mssl) values (" +
                    std::to_string(l.id) + ", " + lit(l.ddh) + ", " + lit(l.dylx) + ", " +
                    lit(l.clbm) + ", " + lit(l.mc) + ", " + lit(l.bw) + ", " + lit(l.ys) + ", " +
                    lit(l.cm) + ", " + numOrNull(l.sl) + ", " + numOrNull(l.mssl) + ")");
    }

    // The next order picker the screen opens chooses this order (empty: closed without one).
    void pickOrder(const std::string& order) {
        // The order is captured by value because the handler runs later, when the screen opens its
        // picker and pickOrder has long returned.
        dialogs.onModal("TFddSel", [order](framework::ScreenModel& s) {
            // With an empty order PickResult stays as it was, and Close(false) alone reports that
            // nothing was chosen.
            if (!order.empty()) s.state().PickResult = order;
            s.Close(!order.empty());
        });
    }

    // A plan screen shown in add mode for the kind.
    std::unique_ptr<plans::TFjhsc> addScreen(const std::string& kind) {
        // State is filled before the screen is built and shown, so neither step can find the kind
        // or mode of an earlier screen.
        state.PlanKind = kind;
        state.EditMode = "新增";
        auto s = std::make_unique<plans::TFjhsc>(ctx);
        s->FormShow();
        return s;
    }

    // Picks the order and generates; the handler's errors show as errors.
    bool generate(plans::TFjhsc& s, const std::string& order) {
        // The answer has to be queued first, since the picker opens inside the button handler. An
        // empty order also returns true: closing the picker is no error.
        pickOrder(order);
        return dialogs.call([&] { s.RzButtonEdit1ButtonClick(); });
    }

    // One plan line as the grid shows it.
    struct Line {
        // ddsl and sl are optional so that a test can tell an empty quantity from a zero.
        std::string name, part, colour, size;
        double dh = 0;
        std::optional<double> ddsl, sl;
    };
    static std::optional<double> number(const db::Field& f) {
        if (f.isNull()) return std::nullopt;
        return f.asDouble();
    }
    // The grid's lines, in grid order.
    static std::vector<Line> gridLines(plans::TFjhsc& s) {
        // Walks the grid's own cursor and leaves it past the last line; a test that then needs a
        // focused line has to move there again.
        std::vector<Line> out;
        db::Query& g = s.planGrid();
        for (g.first(); !g.eof(); g.next())
            out.push_back({g.field("名称").asString(), g.field("部位").asString(),
                           g.field("颜色").asString(), g.field("尺码").asString(),
                           g.field("单耗").asDouble(), number(g.field("订单数量")),
                           number(g.field("数量"))});
        return out;
    }
    static std::vector<std::string> pairs(const std::vector<Line>& lines) {
        std::vector<std::string> out;
        for (const Line& l : lines) out.push_back(l.colour + "/" + l.size);
        return out;
    }
    static void expectNumber(const std::optional<double>& actual,
                             const std::optional<double>& expected, const std::string& what) {
        // Presence is compared first, so an empty actual value is never dereferenced; two empty
        // values pass. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
        if (expected) {
            EXPECT_NEAR(*actual, *expected, 1e-9) << what;
        }
    }

    // The stored plan lines of an order and kind: "mc|ys|cm|dh|ddsl|sl|bomsid", by key.
    std::vector<std::string> storedLines(const std::string& order, const std::string& kind) {
        return rows("select mc, ys, cm, dh, ddsl, sl, bomsid from jhbs where ddh=" + lit(order) +
                    " and jhlx=" + lit(kind) + " order by id");
    }
    int headers(const std::string& order, const std::string& kind) {
        return static_cast<int>(
            conn()
                .exec("select count(*) from jhb where ddh=" + lit(order) + " and jhlx=" + lit(kind))
                .at(0, 0)
                .asInt());
    }

    ScopedScreen orderPicker_{"TFddSel", [](framework::AppContext& c) {
                                  return std::make_unique<OrderPickerStandIn>(c);
                              }};
};

}  // namespace korvell::test
