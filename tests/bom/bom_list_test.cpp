/*
 * Drives the bill list screen against a test database with scripted dialogs, checking its columns,
 * its add, modify and delete actions and the messages they raise. A test stores bills first, then
 * calls FormShow on the list, focuses a row and clicks. What the list opens or asks is answered by
 * a script or reply queued before the click. Results are read back from the list's query, the
 * tables and the shared state, where EditMode and PickResult are left.
 */
#include <gtest/gtest.h>

#include "bom/bom_test_support.h"
#include "framework/child_screens.h"

namespace korvell::bom::test {
namespace {

using framework::Answer;
using Lines = std::vector<std::string>;

class BomListTest : public BomTest {
  protected:
    // The script runs once the list opens the editor, inside the click, so whatever it captures by
    // reference must still be alive then. Casting to a reference makes a screen of another type
    // throw instead of passing a null on.
    void onEditor(std::function<void(TFbomlredit&)> script) {
        dialogs.onModal("TFbomlredit", [script](framework::ScreenModel& s) {
            script(dynamic_cast<TFbomlredit&>(s));
        });
    }
    // Walks the list's own query and leaves it at the end, so a test must focus a row again before
    // clicking modify or delete.
    Lines listed() {
        Lines out;
        db::Query& q = list.QEdit();
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field("订单号").asString());
        return out;
    }

    TFbomlr list{ctx};
};

TEST_P(BomListTest, ListsEveryBillAndOpensThroughTheNavigation) {
    storeBill("D2401-001", {1});
    framework::ChildScreens screens(ctx);
    screens.showScreen("TFbomlr");
    auto* shown = dynamic_cast<TFbomlr*>(screens.find("TFbomlr"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->caption(), "Fbomlr");
    Lines captions;
    for (const auto& c : shown->grid.columns) captions.push_back(c.caption);
    EXPECT_EQ(captions, (Lines{"订单号", "大货款号", "品名", "流程", "负次", "染损", "织损", "织比",
                               "落水定型"}));
    EXPECT_EQ(shown->QEdit().recordCount(), 1);
    EXPECT_EQ(shown->QEdit().field("品名").asString(), "男式T恤");
    screens.closeAllScreens();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(BomListTest, ModifyAndDeleteOnAnEmptyListOnlySayWhy) {
    list.FormShow();
    // Starts from the other mode, so that the value checked after the click can only come from
    // ModifyClick.
    state.EditMode = "新增";
    list.ModifyClick();
    EXPECT_EQ(state.EditMode, "修改");  // set before the check
    list.DeleteClick();
    EXPECT_EQ(dialogs.messages(), (Lines{"请选择记录再修改！", "请选择记录再删除！"}));
    EXPECT_TRUE(dialogs.modalRuns.empty());
}

TEST_P(BomListTest, AddThroughTheEditorShowsTheNewBillCancelLeavesTheList) {
    list.FormShow();
    onEditor([](TFbomlredit& e) { e.BtnCancelClick(); });
    list.AddClick();
    EXPECT_EQ(state.EditMode, "新增");
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(count("bom"), 0);

    onEditor([&](TFbomlredit& e) {
        EXPECT_TRUE(e.orderEnabled);
        pickOrder(e, "D2401-002");
        addLine(e, "A001", 3, "", "");
        ASSERT_TRUE(save(e));
    });
    list.AddClick();
    EXPECT_EQ(listed(), Lines{"D2401-002"});
    EXPECT_EQ(dialogs.messages(), Lines{"保存完成"});
}

TEST_P(BomListTest, ModifyOpensTheFocusedBill) {
    storeBill("D2401-001", {1, 2});
    storeBill("D2401-002", {1});
    list.FormShow();
    focusRow(list.QEdit(), "订单号", "D2401-002");
    onEditor([&](TFbomlredit& e) {
        EXPECT_FALSE(e.orderEnabled);
        EXPECT_EQ(e.OrderLabel, "D2401-002");
        EXPECT_EQ(e.lines().recordCount(), 1);
        e.zb = 2;
        ASSERT_TRUE(save(e));
    });
    list.ModifyClick();
    EXPECT_EQ(state.PickResult, "女式背心");  // the editor leaves the product name
    EXPECT_EQ(rows("select zb from bom where ddh='D2401-002'"), Lines{"2"});
    // The bill that was not focused keeps its stored 1.1, which shows that the edit reached one
    // bill only.
    EXPECT_EQ(rows("select zb from bom where ddh='D2401-001'"), Lines{"1.1"});
}

TEST_P(BomListTest, DeleteAsksRemovesOnlyTheBillAndStartsItsLinesAtOneAgain) {
    storeBill("D2401-001", {1, 2, 3});
    storeBill("D2401-002", {1});
    addRouteStep("D2401-001", 0, "裁剪");
    list.FormShow();

    focusRow(list.QEdit(), "订单号", "D2401-001");
    dialogs.answer(Answer::Cancel);
    list.DeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "您是否真的要删除？");
    EXPECT_EQ(dialogs.shown[0].caption, "友情提示");
    EXPECT_EQ(dialogs.shown[0].buttons, framework::Buttons::OkCancel);
    // Three lines and one line: cancelling removed none of the four.
    EXPECT_EQ(count("boms"), 4);

    focusRow(list.QEdit(), "订单号", "D2401-001");
    dialogs.answer(Answer::Ok);
    list.DeleteClick();
    EXPECT_EQ(state.PickResult, "D2401-001");
    EXPECT_EQ(listed(), Lines{"D2401-002"});
    // Both bills had a line with id 1, so the delete has to go by order number as well as id.
    EXPECT_EQ(rows("select ddh, id from boms"), Lines{"D2401-002|1"});
    // The order and its route stay.
    EXPECT_EQ(count("xsdd"), 2);
    EXPECT_EQ(count("ddlc"), 1);

    dialogs.clear();
    auto e = editor("新增", "D2401-001");
    addLine(*e, "M001", 1);
    ASSERT_TRUE(save(*e));
    // The deleted bill had used ids 1 to 3; the new line gets 1, not 4.
    EXPECT_EQ(rows("select id from boms where ddh='D2401-001'"), Lines{"1"});
}

TEST_P(BomListTest, DeleteRefusesABillWithPlansBeforeAsking) {
    storeBill("D2401-001", {1, 2});
    addPlanLine("D2401-001", 2);
    list.FormShow();
    focusRow(list.QEdit(), "订单号", "D2401-001");
    list.DeleteClick();
    // The refusal is the only text, so the question was never put.
    EXPECT_EQ(dialogs.texts(), Lines{"已经下达计划，无法删除！"});
    EXPECT_EQ(count("boms"), 2);

    // A plan made while the question was open holds the bill just the same.
    struct PlannerMeanwhile : korvell::test::ScriptedDialogs {
        std::function<void()> meanwhile;
        Answer ask(const std::string& text, const std::string& caption, framework::Icon icon,
                   framework::Buttons buttons) override {
            // Runs after the list's first plan check but before the answer returns, so only a
            // second check after Ok can notice the new plan.
            if (meanwhile) meanwhile();
            return ScriptedDialogs::ask(text, caption, icon, buttons);
        }
    } planner;
    planner.meanwhile = [&] { addPlanLine("D2401-002", 1); };
    // Shares the state and database with the fixture and swaps only the dialogs, hence the second
    // list.
    framework::AppContext other{state, dm, planner};
    storeBill("D2401-002", {1});
    TFbomlr second(other);
    second.FormShow();
    focusRow(second.QEdit(), "订单号", "D2401-002");
    planner.answer(Answer::Ok);
    second.DeleteClick();
    EXPECT_EQ(planner.texts(), (Lines{"您是否真的要删除？", "已经下达计划，无法删除！"}));
    EXPECT_EQ(rows("select ddh from bom order by ddh"), (Lines{"D2401-001", "D2401-002"}));
    // Two lines of the first bill and one of the second are all still there.
    EXPECT_EQ(count("boms"), 3);
}

KORVELL_ON_EACH_BACKEND(BomListTest);

}  // namespace
}  // namespace korvell::bom::test
