// Saving a plan again, and saving it on a shared database: reports stay on their lines, a line
// with reports does not silently go, and another workstation's delete of the order, change of
// the bill of materials or save of the same plan is met without leaving lines that point at
// nothing. Each other writer meets the save at its most fragile moment (see meetWriter).

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <thread>

#include "bom/order_guard.h"
#include "framework/grid_spec.h"
#include "plans/plan_generation.h"
#include "plans/plan_report.h"
#include "plans_test_support.h"
#include "support/race.h"

namespace korvell::plans {
namespace {

using Lines = std::vector<std::string>;

class PlanSaveTest : public test::PlanTest {
  protected:
    // Order K1 with the cells 红 × M (100) and 红 × L (50); two fabric lines, the first for M and
    // L, the second for M: a fabric plan of three lines.
    void SetUp() override {
        PlanTest::SetUp();
        addOrder("K1", "DH-1", "女式T恤", 5, 3, 2);
        addCell("K1", "红", "M", 100);
        addCell("K1", "红", "L", 50);
        addMaterial("F1", "汗布");
        addBomLine({"K1", 1, "经销面料", "F1", "平纹", "大身", "红", "M,L", 1.2, 0});
        addBomLine({"K1", 2, "经销面料", "F1", "罗纹", "领口", "红", "M", 0.2, 0});
        holder = openAnother();
    }
    void TearDown() override {
        holder.reset();
        PlanTest::TearDown();
    }

    // Generates and saves the fabric plan of K1.
    void savePlan() {
        auto s = addScreen("面料");
        ASSERT_TRUE(generate(*s, "K1"));
        s->BtnSaveClick();
        ASSERT_TRUE(s->closed());
    }
    std::unique_ptr<TFjhsc> modifyScreen() {
        state.PlanKind = "面料";
        state.EditMode = "修改";
        state.PickResult = "K1";
        state.MatrixCategory = "面料";
        auto s = std::make_unique<TFjhsc>(ctx);
        s->FormShow();
        return s;
    }
    // The stored fabric lines of K1 with their keys: "id|bomsid|ys|cm|sl".
    Lines keyed() {
        return rows(
            "select id, bomsid, ys, cm, sl from jhbs where ddh='K1' and jhlx='面料' "
            "order by id");
    }
    std::string lineId(int bomsid, const std::string& cm) {
        return idOf("select id from jhbs where ddh='K1' and jhlx='面料' and bomsid=" +
                    std::to_string(bomsid) + " and cm=" + lit(cm));
    }
    void report(const std::string& id, double sl) {
        conn().exec("insert into jhbhb (jhid, sl) values (" + lit(id) + ", " + numOrNull(sl) + ")");
    }
    // Reports whose line is gone, plan lines whose order or bill-of-materials line is gone.
    int orphans() {
        return static_cast<int>(
            conn()
                .exec("select (select count(*) from jhbhb h where not exists (select 1 from jhbs "
                      "s where CAST(s.id AS TEXT) = h.jhid)) + (select count(*) from jhbs s where "
                      "not exists (select 1 "
                      "from xsdd x where x.djh = s.ddh)) + (select count(*) from jhb s where not "
                      "exists (select 1 from xsdd x where x.djh = s.ddh)) + (select count(*) "
                      "from jhbs s where not exists (select 1 from boms b where b.ddh = s.ddh "
                      "and b.id = s.bomsid))")
                .at(0, 0)
                .asInt());
    }
    // Runs sql on the other workstation, under the order's key, meeting step.
    void meet(const std::string& sql, std::function<void()> step) {
        test::meetWriter(
            *holder, "xsdd", "K1",
            [&](db::Connection& c) {
                for (std::size_t from = 0; from <= sql.size();) {
                    const std::size_t end = std::min(sql.find(';', from), sql.size());
                    c.exec(sql.substr(from, end - from));
                    from = end + 1;
                }
            },
            dm.conn(), std::move(step));
    }

    std::unique_ptr<db::Connection> holder;
};

// ---- saving again ----

// A plan saved again, by 修改 or by generating it anew, keeps the keys of its lines, and so the
// reports on them.
TEST_P(PlanSaveTest, ReportsStayOnTheirLinesWhenThePlanIsSavedAgain) {
    const struct {
        const char* how;
        std::function<void()> saveAgain;
    } cases[] = {
        {"修改 → 保存 unchanged", [&] { modifyScreen()->BtnSaveClick(); }},
        {"修改, 确认 another line, 保存",
         [&] {
             auto s = modifyScreen();
             s->planGrid().moveTo(2);
             s->Quantity = "7";
             s->BtnConfirmClick();
             s->BtnSaveClick();
         }},
        {"generated again", [&] { savePlan(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        conn().exec("delete from jhb");
        conn().exec("delete from jhbs");
        conn().exec("delete from jhbhb");
        savePlan();
        const std::string reported = lineId(1, "M");
        report(reported, 30);
        const Lines before = keyed();
        ASSERT_EQ(before.size(), 3u);

        dialogs.clear();
        c.saveAgain();
        EXPECT_EQ(dialogs.messages(), Lines{kSaveDone});
        const Lines after = keyed();
        ASSERT_EQ(after.size(), 3u);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(after[i], before[i]);
        EXPECT_EQ(after[2].substr(0, after[2].rfind('|')),
                  before[2].substr(0, before[2].rfind('|')));
        EXPECT_EQ(lineId(1, "M"), reported);
        EXPECT_EQ(rows("select 已汇报 from V_jhsel where id=" + reported), Lines{"30"});
        EXPECT_EQ(orphans(), 0);
    }
}

// A line that the new plan no longer has goes only when nothing was reported on it; with a
// report the save is refused and names the line.
TEST_P(PlanSaveTest, ALineWithReportsDoesNotGoAway) {
    savePlan();
    const std::string sizeL = lineId(1, "L");
    report(sizeL, 12);
    conn().exec("update boms set cm='M' where ddh='K1' and id=1");  // L no longer in the bill
    const Lines before = keyed();

    auto s = addScreen("面料");
    ASSERT_TRUE(generate(*s, "K1"));
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { s->BtnSaveClick(); }));
    EXPECT_EQ(dialogs.messages(), Lines{"计划行“平纹 红 L”已经汇报，无法删除！"});
    EXPECT_FALSE(s->closed());
    EXPECT_EQ(keyed(), before);

    // Without the report it goes; the other lines keep their keys.
    conn().exec("delete from jhbhb");
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { s->BtnSaveClick(); }));
    EXPECT_EQ(dialogs.messages(), Lines{kSaveDone});
    EXPECT_EQ(keyed(), (Lines{before[0], before[2]}));
}

// ---- another workstation meanwhile ----

// The order is deleted, or the bill-of-materials line a plan line comes from is dropped, while
// the plan is saved: the save is refused and writes nothing.
TEST_P(PlanSaveTest, ASaveMeetsItsOrderDeletedOrItsBillLineDropped) {
    const struct {
        const char* what;
        std::string sql, message;
    } cases[] = {
        {"order deleted", "delete from xsdd where djh='K1'", bom::kOrderGone},
        {"bill line dropped", "delete from boms where ddh='K1' and id=2", bom::kChangedElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = addScreen("面料");
        ASSERT_TRUE(generate(*s, "K1"));
        dialogs.clear();
        bool ok = false;
        meet(c.sql, [&] { ok = dialogs.call([&] { s->BtnSaveClick(); }); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(dialogs.messages(), Lines{c.message});
        EXPECT_FALSE(s->closed());
        EXPECT_EQ(count("jhb") + count("jhbs"), 0);
        EXPECT_EQ(orphans(), 0);
        conn().exec("delete from xsdd");
        addOrder("K1", "DH-1", "女式T恤", 5, 3, 2);
        conn().exec("delete from boms where id=2");
        addBomLine({"K1", 2, "经销面料", "F1", "罗纹", "领口", "红", "M", 0.2, 0});
    }
}

// What another workstation saved of the same plan since this screen made or loaded its lines is
// not saved over; a plan of another kind is another plan.
TEST_P(PlanSaveTest, ASaveOverThePlanSavedElsewhereIsRefused) {
    const struct {
        const char* what;
        bool modify;
        std::string sql;
        std::string message;
        Lines stored;       // the fabric plan afterwards: "bomsid|cm"
        double secondLine;  // sl of the line from bill line 2, if there is one
    } cases[] = {
        {"a plan saved meanwhile",
         false,
         "insert into jhb (ddh, jhlx) values ('K1', '面料');insert into jhbs (ddh, jhlx, bomsid, "
         "ys, cm, sl) values ('K1', '面料', 1, '红', 'M', 1)",
         bom::kChangedElsewhere,
         {"1|M"},
         0},
        {"a quantity changed meanwhile",
         true,
         "update jhbs set sl=1 where ddh='K1' and bomsid=2",
         bom::kChangedElsewhere,
         {"1|M", "1|L", "2|M"},
         1},
        {"the plan deleted meanwhile",
         true,
         "delete from jhbs where ddh='K1';delete from jhb where ddh='K1'",
         bom::kChangedElsewhere,
         {},
         0},
        {"another kind saved meanwhile",
         false,
         "insert into jhb (ddh, jhlx) values ('K1', '染色')",
         kSaveDone,
         {"1|M", "1|L", "2|M"},
         0.2 * 100 * 1.05 * 1.03 * 1.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        conn().exec("delete from jhb");
        conn().exec("delete from jhbs");
        if (c.modify) savePlan();
        std::unique_ptr<TFjhsc> s = c.modify ? modifyScreen() : addScreen("面料");
        if (!c.modify) {
            ASSERT_TRUE(generate(*s, "K1"));
        }
        dialogs.clear();
        meet(c.sql, [&] { s->BtnSaveClick(); });
        EXPECT_EQ(dialogs.messages(), Lines{c.message});
        EXPECT_EQ(s->closed(), c.message == kSaveDone);
        EXPECT_EQ(rows("select bomsid, cm from jhbs where ddh='K1' and jhlx='面料' order by id"),
                  c.stored);
        if (c.secondLine != 0) {
            EXPECT_NEAR(conn()
                            .exec("select sl from jhbs where ddh='K1' and jhlx='面料' and "
                                  "bomsid=2")
                            .at(0, 0)
                            .asDouble(),
                        c.secondLine, 1e-9);
        }
    }
}

// Two workstations make the same plan and save it at once: one plan is stored, once; the later
// save is told that the plan changed under it.
TEST_P(PlanSaveTest, TwoWorkstationsSavingThePlanAtOnceLeaveOnePlan) {
    auto other = otherWorkstation();
    other->state.WorkstationName = "PC-02";
    other->state.PlanKind = "面料";
    other->state.EditMode = "新增";
    TFjhsc theirs(other->ctx);
    theirs.FormShow();
    other->dialogs.onModal("TFddSel", [](framework::ScreenModel& p) {
        p.state().PickResult = "K1";
        p.Close(true);
    });
    theirs.RzButtonEdit1ButtonClick();
    auto mine = addScreen("面料");
    ASSERT_TRUE(generate(*mine, "K1"));
    dialogs.clear();

    std::barrier start(2);
    bool theirsRan = false;
    std::thread t([&] {
        start.arrive_and_wait();
        theirsRan = other->dialogs.call([&] { theirs.BtnSaveClick(); });
    });
    start.arrive_and_wait();
    const bool mineRan = dialogs.call([&] { mine->BtnSaveClick(); });
    t.join();
    EXPECT_TRUE(mineRan && theirsRan);
    EXPECT_EQ(mine->closed() + theirs.closed(), 1);
    Lines said = dialogs.messages();
    for (const std::string& m : other->dialogs.messages()) said.push_back(m);
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, (Lines{kSaveDone, bom::kChangedElsewhere}));
    EXPECT_EQ(count("jhb"), 1);
    EXPECT_EQ(count("jhbs"), 3);
}

// A report and a save of the plan that drops its line meet: whichever comes second sees the
// other, and no report is left on a line that is gone.
TEST_P(PlanSaveTest, AReportAndASaveDroppingItsLineMeet) {
    savePlan();
    const std::string sizeL = lineId(1, "L");

    // The line is dropped while the report is saved.
    dialogs.clear();
    state.PlanKind = "面料";
    TFjhhbedit d(ctx);
    d.FormShow();
    d.planLineKey = sizeL;
    d.Quantity = "3";
    meet("delete from jhbs where id=" + sizeL, [&] { d.BtnSaveClick(); });
    EXPECT_EQ(dialogs.messages(), Lines{kPlanLineGone});
    EXPECT_FALSE(d.closed());
    EXPECT_EQ(count("jhbhb"), 0);

    // A report comes in while a save drops its line.
    conn().exec("delete from jhb");
    conn().exec("delete from jhbs");
    savePlan();
    const std::string again = lineId(1, "L");
    conn().exec("update boms set cm='M' where ddh='K1' and id=1");
    auto s = addScreen("面料");
    ASSERT_TRUE(generate(*s, "K1"));
    dialogs.clear();
    meet("insert into jhbhb (jhid, sl) values (" + lit(again) + ", 4)", [&] { s->BtnSaveClick(); });
    EXPECT_EQ(dialogs.messages(), Lines{"计划行“平纹 红 L”已经汇报，无法删除！"});
    EXPECT_EQ(lineId(1, "L"), again);
    EXPECT_EQ(orphans(), 0);
}

// ---- closing with unsaved edits ----

TEST_P(PlanSaveTest, GeneratedOrConfirmedLinesAreUnsavedEditsUntilSaved) {
    // Shown, generated for no order, generated, confirmed with the same or another quantity.
    auto s = addScreen("面料");
    EXPECT_FALSE(s->HasUnsavedEdits());
    ASSERT_TRUE(generate(*s, ""));
    EXPECT_FALSE(s->HasUnsavedEdits());
    ASSERT_TRUE(generate(*s, "K1"));
    EXPECT_TRUE(s->HasUnsavedEdits());

    // 取消 keeps the screen open, 否 lets it close, 是 saves it.
    dialogs.clear();
    dialogs.answer(framework::Answer::Cancel);
    EXPECT_FALSE(s->ConfirmClose());
    dialogs.answer(framework::Answer::No);
    EXPECT_TRUE(s->ConfirmClose());
    EXPECT_EQ(dialogs.texts(), (Lines{"数据已修改，是否保存？", "数据已修改，是否保存？"}));
    EXPECT_EQ(count("jhbs"), 0);
    dialogs.clear();
    dialogs.answer(framework::Answer::Yes);
    EXPECT_TRUE(s->ConfirmClose());
    EXPECT_EQ(dialogs.messages(), Lines{kSaveDone});
    EXPECT_EQ(count("jhbs"), 3);
    EXPECT_FALSE(s->HasUnsavedEdits());

    auto m = modifyScreen();
    EXPECT_FALSE(m->HasUnsavedEdits());
    m->planGrid().first();
    m->cxGrid1DBTableView1CellClick();
    m->BtnConfirmClick();  // the quantity it already has
    EXPECT_FALSE(m->HasUnsavedEdits());
    m->Quantity = "1";
    m->BtnConfirmClick();
    EXPECT_TRUE(m->HasUnsavedEdits());

    // 是 with a save that is refused keeps the screen open.
    conn().exec("delete from xsdd");
    dialogs.clear();
    dialogs.answer(framework::Answer::Yes);
    EXPECT_FALSE(m->ConfirmClose());
    EXPECT_EQ(dialogs.messages(), Lines{bom::kOrderGone});
    EXPECT_TRUE(m->HasUnsavedEdits());
}

// ---- formats ----

TEST_P(PlanSaveTest, PlanGridsShowQuantitiesAsAPlannerReadsThem) {
    auto s = addScreen("面料");
    ASSERT_TRUE(generate(*s, "K1"));
    auto format = [&](const std::string& field) {
        for (const framework::GridColumn& c : s->grid.columns)
            if (c.field == field) return c.displayFormat;
        ADD_FAILURE() << field;
        return std::string();
    };
    const struct {
        const char* field;
        double value;
        const char* shown;
    } cases[] = {
        {"数量", 37.42855200000001, "37.43"},
        {"数量", 12345.5, "12,345.50"},
        {"订单数量", 100, "100.00"},
        {"单耗", 10.0004412375, "10.0004"},
        {"单耗", 0.2993, "0.2993"},
        {"单耗", 1.2, "1.2"},
        {"单耗", 2, "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framework::FormatNumber(c.value, format(c.field)), c.shown) << c.field;
}

KORVELL_ON_EACH_BACKEND(PlanSaveTest);

}  // namespace
}  // namespace korvell::plans
