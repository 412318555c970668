/*
 * Checks the screens around a plan: the plan list, the picker of plan lines, the report dialog and
 * the report list. A screen takes its kind from the shared state when it opens and keeps it in
 * statusKind, and later puts that kind back into the state before it opens another screen.
 * PickResult carries the search text into the picker and the chosen id out of it. Handlers given
 * to onModal play the user inside a modal window, so they must be registered before the click that
 * opens it.
 */
#include "plans/plan_lists.h"

#include <gtest/gtest.h>

#include "framework/child_screens.h"
#include "plans/plan_report.h"
#include "plans_test_support.h"

namespace korvell::plans {
namespace {

using framework::ScreenModel;

class PlanListTest : public test::PlanTest {
  protected:
    void SetUp() override {
        // The inherited set-up has to come first, since the orders and inserts below need its
        // database.
        PlanTest::SetUp();
        addOrder("K1", "DH-1", "女式T恤");
        addOrder("K2", "DH-2", "童装");
        // Saved plans: K1 of three kinds, K2 of one.
        conn().exec(
            "insert into jhb (ddh, jhlx) values ('K1', '面料'), ('K1', '染色'), ('K1', '辅料'), "
            "('K2', '面料')");
        // Five lines for four headers: the fabric plan of K1 has two sizes, which tells a list of
        // plans from a list of lines. The name of the 辅料 line contains % and _, the wildcards of
        // LIKE, for the search cases. The lines are inserted directly, without any bill of
        // materials.
        conn().exec(
            "insert into jhbs (ddh, jhlx, bomsid, mc, bw, ys, cm, dh, ddsl, sl) values "
            "('K1', '面料', 1, '平纹 汗布', '大身', '红', 'M', 1.2, 100, 120), "
            "('K1', '面料', 1, '平纹 汗布', '大身', '红', 'L', 1.2, 50, 60), "
            "('K1', '染色', 2, '罗纹布', '领口', '蓝', 'S', 1, 10, 10), "
            "('K1', '辅料', 3, '纽扣 100%_', '门襟', '红', 'M', 6, 100, 600), "
            "('K2', '面料', 1, '平纹 汗布', '大身', '白', 'XL', 2, 30, 60)");
    }

    // The id of a stored plan line.
    std::string lineId(const std::string& order, const std::string& kind, const std::string& cm) {
        // Order, kind and size together pick exactly one of the five lines; a lookup by order and
        // kind alone would find two for the fabric plan of K1.
        return idOf("select id from jhbs where ddh=" + lit(order) + " and jhlx=" + lit(kind) +
                    " and cm=" + lit(cm));
    }

    static std::vector<std::string> column(db::Query& q, const std::string& field) {
        std::vector<std::string> out;
        // Leaves the query behind its last row, so a caller that needs a current row has to move
        // to one afterwards.
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field(field).asString());
        return out;
    }
};

// The weaving kind has no saved plan, so its list is empty, yet the columns must still be there.
// The fabric list shows K1 once although that plan has two lines: a row stands for a plan, not for
// a line.
TEST_P(PlanListTest, EachListShowsItsOwnKind) {
    for (const char* kind : {"面料", "染色", "织造"}) {
        SCOPED_TRACE(kind);
        state.PlanKind = kind;
        TFjhsclb list(ctx);
        list.FormShow();
        EXPECT_EQ(list.caption(), "Fjhsclb");
        EXPECT_EQ(list.statusKind, kind);
        // Sorted before comparing, because the order of the rows is not part of what is checked.
        std::vector<std::string> orders = column(list.QEdit(), "订单号");
        std::sort(orders.begin(), orders.end());
        const std::vector<std::string> expected =
            std::string(kind) == "面料"   ? std::vector<std::string>{"K1", "K2"}
            : std::string(kind) == "染色" ? std::vector<std::string>{"K1"}
                                          : std::vector<std::string>{};
        EXPECT_EQ(orders, expected);
        for (const std::string& k : column(list.QEdit(), "类型")) EXPECT_EQ(k, kind);
        // Every column of the view; the fabric list's first row reads like the order.
        std::vector<std::string> captions;
        for (const framework::GridColumn& c : list.grid.columns) captions.push_back(c.caption);
        EXPECT_NE(std::find(captions.begin(), captions.end(), "大货款号"), captions.end());
        EXPECT_NE(std::find(captions.begin(), captions.end(), "品名"), captions.end());
    }
}

TEST_P(PlanListTest, ModifyOpensThePlanOfTheFocusedRowWithTheListsKind) {
    state.PlanKind = "面料";
    TFjhsclb list(ctx);
    list.FormShow();
    // Stops at the row of K1, which the set-up guarantees; without such a row the loop would not
    // end, as it has no test for the end of the query.
    for (list.QEdit().first(); list.QEdit().field("订单号").asString() != "K1";)
        list.QEdit().next();
    // Another screen changes the shared values after the list was shown.
    state.PlanKind = "辅料";
    state.MatrixCategory = "x";
    // Runs inside ModifyClick, while the plan screen is open. The state says 辅料 by then, so 面料 in
    // statusKind shows that the list passed on its own kind.
    dialogs.onModal("TFjhsc", [&](ScreenModel& m) {
        auto& s = dynamic_cast<TFjhsc&>(m);
        EXPECT_EQ(s.statusKind, "面料");
        EXPECT_FALSE(s.orderBoxEnabled);
        EXPECT_EQ(s.OrderNumber, "K1");
        EXPECT_EQ(s.StyleNo, "DH-1");
        EXPECT_EQ(pairs(gridLines(s)), (std::vector<std::string>{"红/M", "红/L"}));
        s.Close();
    });
    list.ModifyClick();
    // The list itself has set the mode, the order and the matrix category, replacing the x from
    // above.
    EXPECT_EQ(state.EditMode, "修改");
    EXPECT_EQ(state.PickResult, "K1");
    EXPECT_EQ(state.MatrixCategory, "面料");
    EXPECT_EQ(dialogs.modalRuns, std::vector<std::string>{"TFjhsc"});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(PlanListTest, AddGeneratesAndTheListShowsTheNewPlan) {
    // The set-up has only finished plans, so generating one for K2 first needs a cell, a material
    // and a bill line: 4 × 10 gives the 40 expected at the end.
    addCell("K2", "M", "红", 10);
    addMaterial("A1", "纽扣");
    addBomLine({"K2", 1, "辅料", "A1", "纽扣", "门襟", "红", "M", 4, 0});
    state.PlanKind = "辅料";
    TFjhsclb list(ctx);
    list.FormShow();
    EXPECT_EQ(list.QEdit().recordCount(), 1);
    state.PlanKind = "面料";  // changed by another screen meanwhile
    dialogs.onModal("TFjhsc", [&](ScreenModel& m) {
        auto& s = dynamic_cast<TFjhsc&>(m);
        EXPECT_EQ(s.statusKind, "辅料");
        EXPECT_TRUE(s.orderBoxEnabled);
        ASSERT_TRUE(generate(s, "K2"));
        s.BtnSaveClick();
    });
    list.AddClick();
    EXPECT_EQ(state.EditMode, "新增");
    // One row before and two now: the list reads its rows again once the dialog has closed.
    EXPECT_EQ(list.QEdit().recordCount(), 2);
    EXPECT_EQ(storedLines("K2", "辅料"), std::vector<std::string>{"纽扣|红|M|4|10|40|1"});
}

TEST_P(PlanListTest, ModifyOnAnEmptyListAndDeleteDoNothingButSayWhy) {
    state.PlanKind = "棉纱";
    TFjhsclb list(ctx);
    list.FormShow();
    // Starts from the other mode, so that the change to 修改 is visible even though no screen opens.
    state.EditMode = "新增";
    list.ModifyClick();
    EXPECT_EQ(state.EditMode, "修改");  // set before the check
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"请选择记录再修改！"});
    EXPECT_TRUE(dialogs.modalRuns.empty());

    dialogs.clear();
    state.PlanKind = "面料";
    TFjhsclb fabric(ctx);
    fabric.FormShow();
    // This list has rows, but Delete removes nothing and shows no message; the four headers and
    // five lines of the set-up remain.
    fabric.DeleteClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(count("jhb"), 4);
    EXPECT_EQ(count("jhbs"), 5);
}

TEST_P(PlanListTest, PickerOffersTheLinesOfItsKindMatchingOrderOrName) {
    struct Case {
        std::string kind, typed;
        std::vector<std::string> sizes;  // of the lines offered, sorted
    };
    // The text is searched in both the order number and the name, within the kind. K_ finds the
    // line through its order K1, 汗布 finds all three fabric lines through their names, and an empty
    // text restricts nothing. The entry with an apostrophe must give no rows and no SQL error, so
    // the quote has to be escaped.
    const std::vector<Case> cases = {
        {"面料", "", {"L", "M", "XL"}},
        {"面料", "K2", {"XL"}},
        {"面料", "汗布", {"L", "M", "XL"}},
        {"染色", "", {"S"}},
        {"辅料", "100%", {"M"}},  // matches the name literally and as a pattern
        {"辅料", "K_", {"M"}},    // "_" is any one character
        {"织造", "", {}},
        {"面料", "O'Neil", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.typed);
        state.PlanKind = c.kind;
        // The same field serves both ways: it holds the typed text until FormShow, which reads and
        // empties it. A picker closed without a choice therefore returns an empty result and not
        // the search text.
        state.PickResult = c.typed;
        TFjhsel picker(ctx);
        picker.FormShow();
        EXPECT_EQ(picker.caption(), "Fjhsel");
        EXPECT_EQ(state.PickResult, "");
        std::vector<std::string> sizes = column(picker.gridQuery(), "尺码");
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.sizes);
        for (const std::string& k : column(picker.gridQuery(), "类型")) EXPECT_EQ(k, c.kind);
        // The id column shows.
        ASSERT_FALSE(picker.grid.columns.empty());
        EXPECT_FALSE(picker.grid.columns[0].hidden);
    }

    state.PlanKind = "面料";
    state.PickResult = "K1";
    TFjhsel picker(ctx);
    picker.FormShow();
    for (picker.gridQuery().first(); picker.gridQuery().field("尺码").asString() != "L";)
        picker.gridQuery().next();
    // A double click takes the current row, puts its id into PickResult and closes the picker.
    picker.cxGrid1DBTableView1DblClick();
    EXPECT_TRUE(picker.closed());
    EXPECT_EQ(state.PickResult, lineId("K1", "面料", "L"));
}

// ---- reports ----

class PlanReportTest : public PlanListTest {
  protected:
    // The next plan picker chooses the line (empty: closed without a choice) and says which
    // kind and search text it was opened with.
    void pickLine(const std::string& id, std::string* seenKind = nullptr,
                  std::string* seenText = nullptr) {
        // The parameters are captured by value, as the handler runs after pickLine has returned.
        // The strings behind seenKind and seenText must still exist when the picker opens.
        dialogs.onModal("TFjhsel", [=, this](ScreenModel& m) {
            auto& p = dynamic_cast<TFjhsel&>(m);
            if (seenKind) *seenKind = state.PlanKind;
            if (seenText) *seenText = p.gridQuery().sql();
            if (id.empty()) return p.Close();
            for (p.gridQuery().first(); !p.gridQuery().eof(); p.gridQuery().next())
                if (p.gridQuery().field("id").asString() == id)
                    return p.cxGrid1DBTableView1DblClick();
            // A missing line is reported as a failure, and the picker is still closed so that the
            // modal call can return.
            ADD_FAILURE() << "the picker does not offer line " << id;
            p.Close();
        });
    }
    std::unique_ptr<TFjhhbedit> dialog(const std::string& kind) {
        state.PlanKind = kind;
        auto d = std::make_unique<TFjhhbedit>(ctx);
        // A fixed clock makes the entry time predictable. It must be set before FormShow, which
        // takes the date of the report from it without the time of day.
        d->now = [] { return db::DateTime{2026, 12, 16, 9, 30, 15}; };
        d->FormShow();
        return d;
    }
};

// The picked line is held twice: as text in PlanChoice, which the user can overwrite, and in
// planLineKey. The second pick empties only the first, and the save still stores the line, so
// planLineKey is what counts.
TEST_P(PlanReportTest, PickingALineFillsTheBoxesAndTheSaveStoresOneReport) {
    auto d = dialog("面料");
    EXPECT_EQ(d->caption(), "Fjhhbedit");
    EXPECT_EQ(d->statusKind, "面料");
    EXPECT_EQ(d->ReportDate, (db::DateTime{2026, 12, 16}));

    const std::string id = lineId("K1", "面料", "L");
    std::string seenKind;
    state.PlanKind = "染色";  // another list changed it: the dialog's own kind goes to the picker
    // The text in the box before the press is what the picker searches for; after a choice the id
    // of the line takes its place.
    d->PlanChoice = "K1";
    pickLine(id, &seenKind);
    d->RzButtonEdit1ButtonClick();
    EXPECT_EQ(seenKind, "面料");
    EXPECT_EQ(d->PlanChoice, id);
    EXPECT_EQ(d->planLineKey, id);
    EXPECT_EQ(d->OrderNo, "K1");
    EXPECT_EQ(d->StyleNo, "DH-1");
    // The name here is that of the plan line, not the product name of the order, which is 女式T恤.
    EXPECT_EQ(d->ProductName, "平纹 汗布");
    EXPECT_EQ(d->RowTitle, "红");
    EXPECT_EQ(d->ColumnTitle, "L");

    // A second pick closed without a choice empties only the choice box.
    pickLine("");
    d->RzButtonEdit1ButtonClick();
    EXPECT_EQ(d->PlanChoice, "");
    EXPECT_EQ(d->planLineKey, id);
    EXPECT_EQ(d->OrderNo, "K1");
    EXPECT_EQ(d->ColumnTitle, "L");

    d->ReportDate = {2026, 12, 1};
    d->Quantity = "25";
    state.CurrentUserName = "O'Neil";
    ASSERT_TRUE(dialogs.call([&] { d->BtnSaveClick(); }));
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"保存完成"});
    EXPECT_TRUE(d->closed());
    // The report date is the one set in the dialog, while the entry time comes from the clock. The
    // user name contains an apostrophe and has to arrive unchanged.
    EXPECT_EQ(rows("select rq, jhid, sl, lrr, lrsj from jhbhb"),
              std::vector<std::string>{"2026-12-01|" + id + "|25|O'Neil|2026-12-16 09:30:15"});
    // The report list of the kind shows it.
    state.PlanKind = "面料";
    TFjhhblb list(ctx);
    list.FormShow();
    EXPECT_EQ(list.QEdit().recordCount(), 1);
    EXPECT_EQ(list.QEdit().field("尺码").asString(), "L");
}

// The plan is checked before the quantity: with both missing, only the message about the plan
// appears. An empty text, a blank, 0 and a fraction all count as no quantity, while a negative
// whole number is accepted. Each refusal puts the focus on the box at fault and leaves the dialog
// open.
TEST_P(PlanReportTest, SaveRefusesAReportWithoutALineOrAQuantity) {
    struct Case {
        bool picked;
        std::string quantity;
        std::string message;  // empty: saved
        std::string focus;
    };
    const std::vector<Case> cases = {
        {false, "10", "请选择计划！", TFjhhbedit::kPlanBox},
        {false, "", "请选择计划！", TFjhhbedit::kPlanBox},
        {true, "", "请输入数量！", TFjhhbedit::kQuantityBox},
        {true, "0", "请输入数量！", TFjhhbedit::kQuantityBox},
        {true, " ", "请输入数量！", TFjhhbedit::kQuantityBox},
        {true, "1.5", "请输入数量！", TFjhhbedit::kQuantityBox},  // whole numbers only
        {true, "-3", "", ""},                                     // a correction
    };
    const std::string id = lineId("K1", "染色", "S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity + (c.picked ? " picked" : ""));
        dialogs.clear();
        auto d = dialog("染色");
        if (c.picked) {
            pickLine(id);
            d->RzButtonEdit1ButtonClick();
        }
        d->Quantity = c.quantity;
        d->focusedControl.clear();
        d->BtnSaveClick();
        if (c.message.empty()) {
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"保存完成"});
            EXPECT_TRUE(d->closed());
            continue;
        }
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(d->focusedControl, c.focus);
        EXPECT_FALSE(d->closed());
    }
    // Looked at after all seven cases: a single row means that none of the six refusals stored
    // anything.
    EXPECT_EQ(rows("select jhid, sl from jhbhb"), std::vector<std::string>{id + "|-3"});
}

TEST_P(PlanReportTest, ReportListHidesModifyAndAddsThroughTheDialog) {
    state.PlanKind = "辅料";
    TFjhhblb list(ctx);
    list.FormShow();
    EXPECT_EQ(list.caption(), "Fjhhblb");
    EXPECT_EQ(list.statusKind, "辅料");
    // Modify still exists in the report list but is hidden, so the pointer is checked before its
    // visible flag is read.
    ASSERT_NE(list.findButton(framework::TFBaseEditlb::kModify), nullptr);
    EXPECT_FALSE(list.findButton(framework::TFBaseEditlb::kModify)->visible);
    EXPECT_TRUE(list.findButton(framework::TFBaseEditlb::kAdd)->visible);
    EXPECT_EQ(list.QEdit().recordCount(), 0);

    state.PlanKind = "面料";
    const std::string id = lineId("K1", "辅料", "M");
    dialogs.onModal("TFjhhbedit", [&](ScreenModel& m) {
        auto& d = dynamic_cast<TFjhhbedit&>(m);
        EXPECT_EQ(d.statusKind, "辅料");
        // Registered while the dialog is already open, because its button opens the picker as a
        // second modal window inside the first.
        pickLine(id);
        d.RzButtonEdit1ButtonClick();
        d.Quantity = "7";
        d.BtnSaveClick();
    });
    list.AddClick();
    EXPECT_EQ(state.EditMode, "新增");
    EXPECT_EQ(list.QEdit().recordCount(), 1);
    // As in the plan list, Delete leaves the stored report where it is.
    list.DeleteClick();
    EXPECT_EQ(count("jhbhb"), 1);
    // The report's 类型 is its plan line's kind: the fabric report list does not show it.
    state.PlanKind = "面料";
    TFjhhblb fabric(ctx);
    fabric.FormShow();
    EXPECT_EQ(fabric.QEdit().recordCount(), 0);
}

// The navigation opens the lists by class name with the kind clicked.
TEST_P(PlanListTest, ListsOpenThroughTheRegistry) {
    // Fills the registry first, since showScreen creates a screen from its class name alone.
    test::RegisterAllScreenModels();
    framework::ChildScreens screens(ctx);
    for (const char* cls : {"TFjhsclb", "TFjhhblb"}) {
        state.PlanKind = "染色";
        screens.showScreen(cls);
        // Both lists share the base PlanKindList; the cast gives null if the screen was not
        // created or is of another type.
        auto* list = dynamic_cast<PlanKindList*>(screens.find(cls));
        ASSERT_NE(list, nullptr) << cls;
        EXPECT_EQ(list->statusKind, "染色");
        EXPECT_TRUE(list->QEdit().active());
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

KORVELL_ON_EACH_BACKEND(PlanListTest);
// The derived fixture needs its own line to run; it inherits the set-up of PlanListTest but does
// not repeat that fixture's cases.
KORVELL_ON_EACH_BACKEND(PlanReportTest);

}  // namespace
}  // namespace korvell::plans
