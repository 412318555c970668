#include "masterdata/processes.h"

#include <gtest/gtest.h>

#include "framework/child_screens.h"
#include "masterdata/archive_test_support.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;
using framework::ScreenModel;

class ProcessesTest : public test::ArchiveTest {
  protected:
    void addName(const std::string& name) {
        conn().exec("insert into lcda (lcda) values (" + db::quoteLiteral(name) + ")");
    }
    std::vector<std::string> names() { return rows("select lcda from lcda order by id"); }

    // The next editor the list opens runs `script` with the editor.
    void onEditor(std::function<void(TFlcdaEdit&)> script) {
        dialogs.onModal("TFlcdaEdit",
                        [script](ScreenModel& s) { script(dynamic_cast<TFlcdaEdit&>(s)); });
    }

    TFlcdaEditlb list{ctx};
};

TEST_P(ProcessesTest, AddSavesSeveralNamesInOneDialogAsTyped) {
    list.FormShow();
    EXPECT_EQ(list.caption(), "FlcdaEditlb");
    ASSERT_EQ(list.grid.columns.size(), 2u);
    EXPECT_TRUE(list.grid.columns[0].hidden);  // id
    EXPECT_EQ(list.grid.columns[1].caption, "流程名称");

    // Blanks at both ends, quotes, brackets, wildcards and a long text are kept as typed.
    const std::vector<std::string> typed = {"裁剪", " 缝制 ", "O'Neil [整烫]", "100%_检验",
                                            std::string(3000, 'x')};
    onEditor([&](TFlcdaEdit& e) {
        EXPECT_EQ(e.caption(), "FlcdaEdit");
        EXPECT_EQ(e.ownMode, "新增");
        EXPECT_EQ(e.ProcessName, "");
        for (const std::string& name : typed) {
            e.ProcessName = name;
            ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
            // Stays open, emptied, for the next name; no message.
            EXPECT_FALSE(e.closed());
            EXPECT_EQ(e.ProcessName, "");
            EXPECT_EQ(e.focusedControl, TFlcdaEdit::kName);
        }
        e.BtnCancelClick();
    });
    list.AddClick();
    EXPECT_EQ(state.EditMode, "新增");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(names(), typed);
    // The list was refreshed once the dialog closed.
    EXPECT_EQ(list.QEdit().recordCount(), 5);
}

TEST_P(ProcessesTest, SaveRefusesAnEmptyNameAndADuplicateOnAdd) {
    addName("裁剪");
    struct Case {
        std::string name;
        std::string message;
    };
    for (const Case& c : {Case{"", "流程名称不能为空！！"}, Case{"裁剪", "流程名称已经存在！！"}}) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        state.EditMode = "新增";
        TFlcdaEdit e(ctx);
        e.FormShow();
        e.ProcessName = c.name;
        e.focusedControl.clear();
        e.BtnSaveClick();
        expectRefusal(c.message);
        EXPECT_EQ(e.focusedControl, TFlcdaEdit::kName);
        EXPECT_FALSE(e.closed());
        EXPECT_EQ(e.ProcessName, c.name);  // left for the person to correct
    }
    EXPECT_EQ(names(), std::vector<std::string>{"裁剪"});
}

TEST_P(ProcessesTest, ModifyRenamesTheFocusedRowEvenOntoAnExistingName) {
    addName("裁剪");
    addName("缝制");
    list.FormShow();
    focusRow(list.QEdit(), "流程名称", "缝制");
    onEditor([&](TFlcdaEdit& e) {
        EXPECT_EQ(e.ownMode, "修改");
        EXPECT_TRUE(e.nameEnabled);
        EXPECT_EQ(e.ProcessName, "缝制");
        // The shared values change under the open dialog: its own copies decide.
        state.PickResult = "0";
        e.ProcessName = "裁剪";  // not tested against other rows when changing
        ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        EXPECT_TRUE(e.closed());
    });
    list.ModifyClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"裁剪", "裁剪"}));

    // The route setup's read lists each distinct name once, in name order.
    addName("包装");
    EXPECT_EQ(rows("SELECT  DISTINCT [lcda] FROM [lcda] order by lcda"),
              (std::vector<std::string>{"包装", "裁剪"}));
}

TEST_P(ProcessesTest, ModifyAndDeleteOnAnEmptyListOnlySayWhy) {
    list.FormShow();
    state.EditMode = "新增";
    list.ModifyClick();
    EXPECT_EQ(state.EditMode, "修改");  // set before the check
    list.DeleteClick();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"请选择记录再修改！", "请选择流程！"}));
    EXPECT_TRUE(dialogs.modalRuns.empty());
}

TEST_P(ProcessesTest, DeleteAsksAndLeavesStoredRoutesAlone) {
    addName("裁剪");
    addName("缝制");
    conn().exec("insert into ddlc (ddh, px, lc) values ('D001', 1, '缝制')");
    list.FormShow();

    // Cancel deletes nothing; the list is refreshed either way.
    focusRow(list.QEdit(), "流程名称", "缝制");
    addName("整烫");  // shows up through the refresh
    dialogs.answer(Answer::Cancel);
    list.DeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    expectQuestion(dialogs.shown[0], "您是否确认删除这个流程？");
    EXPECT_EQ(count("lcda"), 3);
    EXPECT_EQ(list.QEdit().recordCount(), 3);

    dialogs.clear();
    focusRow(list.QEdit(), "流程名称", "缝制");
    dialogs.answer(Answer::Ok);
    list.DeleteClick();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"您是否确认删除这个流程？", "删除完成"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"裁剪", "整烫"}));
    EXPECT_EQ(list.QEdit().recordCount(), 2);
    EXPECT_EQ(rows("select lc from ddlc"), std::vector<std::string>{"缝制"});
}

// The navigation opens the three archive lists by class name, each with its show step run.
TEST_P(ProcessesTest, ArchiveListsOpenThroughTheRegistry) {
    test::RegisterAllScreenModels();
    framework::ChildScreens screens(ctx);
    for (const char* cls : {"TFewbEditlb", "TFwxdzbEditlb", "TFlcdaEditlb"}) {
        SCOPED_TRACE(cls);
        screens.showScreen(cls);
        ScreenModel* s = screens.find(cls);
        ASSERT_NE(s, nullptr);
        auto* lb = dynamic_cast<framework::TFBaseEditlb*>(s);
        ASSERT_NE(lb, nullptr);
        EXPECT_FALSE(lb->QEdit().sql().empty());
    }
    for (const char* cls : {"TFewbEdit", "TFwxdzbEdit", "TFlcdaEdit"})
        EXPECT_TRUE(framework::IsScreenRegistered(cls)) << cls;
    screens.closeAllScreens();
    EXPECT_TRUE(dialogs.shown.empty());
}

KORVELL_ON_EACH_BACKEND(ProcessesTest);

}  // namespace
}  // namespace korvell::masterdata
