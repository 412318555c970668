// The material archive driven as a person drives it: the list with its tree, the edit dialog
// with its type pages and yarn box, the picker under each type filter.

#include "masterdata/materials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "db/quoting.h"
#include "masterdata/categories.h"
#include "shell/shell_fixture.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;
using framework::Buttons;
using framework::Icon;
using framework::ScreenModel;
using test::Shown;
using Strings = std::vector<std::string>;

// Codes and names such as O'Neil 纱 contain quotes, so values joined into SQL text go through here.
std::string lit(const std::string& s) {
    return db::quoteLiteral(s);
}

// Seeds six categories and eight materials. Many expected counts and code lists below rest on
// exactly this set, so a row added to SetUp changes results across the tests.
class MaterialsTest : public test::ShellTest {
  protected:
    // The connection must exist before the inserts. Registering the screen models lets the list
    // and the edit dialog open the real editor and picker by class name.
    void SetUp() override {
        ShellTest::SetUp();
        connect();
        test::RegisterAllScreenModels();
        // The parent comes from the code itself, so 0101 lands under 01. The code 0_ is there to
        // catch unescaped prefixes: as a LIKE pattern, 0_% would also match 01, 0101, 02 and the
        // others.
        for (const auto& [code, name, type] :
             std::vector<std::array<std::string, 3>>{{"01", "面料", "经销面料"},
                                                     {"0101", "针织布", "经销面料"},
                                                     {"0_", "带下划线", "辅料"},
                                                     {"02", "纱线", "棉纱"},
                                                     {"03", "外协布", "外协面料"},
                                                     {"04", "辅料", "辅料"}})
            conn().exec("insert into chfl (flbm, flmc, ffl, lx) values (" + lit(code) + ", " +
                        lit(name) + ", " + lit(ParentCode(code)) + ", " + lit(type) + ")");
        addMaterial("F1", "平纹布", "01", "经销面料");
        addMaterial("F2", "汗布", "0101", "经销面料");
        addMaterial("U1", "下划线类", "0_", "辅料");
        addMaterial("Y1", "精梳棉纱", "02", "棉纱");
        addMaterial("Y2", "O'Neil 纱", "02", "棉纱");
        addMaterial("W1", "外协汗布", "03", "外协面料");
        // The wildcard characters in these two codes show how a search treats them. Taken
        // literally, the keyword A_ would find A_1 alone; as a pattern it finds A%2 as well.
        addMaterial("A_1", "纽扣_大", "04", "辅料");
        addMaterial("A%2", "拉链 100%", "04", "辅料");
    }

    // The category need not exist in chfl: one test files a material under 0401, which has no row
    // there. Unit, yarn and number get fixed values that the tests see again in stored().
    void addMaterial(const std::string& code, const std::string& name, const std::string& category,
                     const std::string& type) {
        conn().exec(
            "insert into clda (clbm, clmc, dw, clgg, clddbm, dylx, sfct, dyms, msgs) "
            "values (" +
            lit(code) + ", " + lit(name) + ", '米', '', " + lit(category) + ", " + lit(type) +
            ", 0, '', 0)");
    }

    // The material must exist, since the first row is read without a check. The id is returned as
    // text because PickResult carries it that way.
    std::string idOf(const std::string& code) {
        return conn().exec("select id from clda where clbm=" + lit(code)).at(0, 0).asString();
    }

    // One stored material as "clbm|clmc|dw|clgg|clddbm|dylx|sfct|dyms|msgs".
    std::string stored(const std::string& code) {
        db::Query q(conn());
        q.setSql("select * from clda where clbm=" + lit(code));
        q.open();
        if (q.isEmpty()) return "<none>";
        std::string out;
        for (const char* f : {"clbm", "clmc", "dw", "clgg", "clddbm", "dylx"})
            out += q.field(f).asString() + "|";
        out += std::string(q.field("sfct").asBool() ? "1" : "0") + "|" +
               q.field("dyms").asString() + "|" +
               framework::FormatNumber(q.field("msgs").asDouble(), "0.00");
        return out;
    }

    int materialCount() {
        return static_cast<int>(conn().exec("select count(*) from clda").at(0, 0).asInt());
    }

    // The codes of a dataset's rows, sorted.
    static Strings codes(db::Query& q) {
        // Walking the rows leaves the cursor past the last one, so a test that then acts on a row
        // must focus it again. Sorting goes by byte value, which puts A%2 before A_1 and frees the
        // expectations from the order of the query.
        Strings out;
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field("材料编码").asString());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Leaves the cursor on the row found, which the list's buttons then act on. If the code is
    // absent, the test is marked as failed but carries on with the cursor at the end.
    static void focusRow(db::Query& list, const std::string& code) {
        for (list.first(); !list.eof(); list.next())
            if (list.field("材料编码").asString() == code) return;
        ADD_FAILURE() << "no row " << code;
    }

    // Expects exactly one dialog since the record was last cleared, so earlier messages have to be
    // cleared before the action under test. The ASSERT protects the index below it and leaves just
    // this helper.
    void expectRefusal(const std::string& text) {
        ASSERT_EQ(dialogs.shown.size(), 1u) << text;
        EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Message);
        EXPECT_EQ(dialogs.shown[0].text, text);
        EXPECT_EQ(dialogs.shown[0].caption, "注意");
        EXPECT_EQ(dialogs.shown[0].icon, Icon::Information);
    }

    // An edit dialog in add mode, shown, with the fields of a valid material.
    std::unique_ptr<TFcldaEdit> newMaterial(const std::string& handed = "") {
        // The mode and the handed value must be in the shared state before FormShow, which starts
        // the dialog from them. An empty value means that no category is preselected.
        state.EditMode = "新增";
        state.PickResult = handed;
        auto dlg = std::make_unique<TFcldaEdit>(ctx);
        dlg->FormShow();
        return dlg;
    }

    // Does what a person does: drop the list down, pick an entry, let the change take effect.
    // Dropping down refills the items and clears the choice, so the index is set afterwards. The
    // slash in the comparison keeps 01 from matching 0101/针织布. Setting the index alone would not
    // bring the type along; CategoryChange does that.
    static void choose(TFcldaEdit& dlg, const std::string& categoryCode) {
        dlg.CategoryDropDown();
        for (std::size_t i = 0; i < dlg.categoryItems.size(); ++i)
            if (dlg.categoryItems[i].starts_with(categoryCode + "/")) {
                dlg.categoryIndex = static_cast<int>(i);
                dlg.CategoryChange();
                return;
            }
        ADD_FAILURE() << "no category " << categoryCode;
    }
};

// ---- list ----

TEST_P(MaterialsTest, TheListShowsTheViewAndTheTreeFiltersByCategoryAndBelow) {
    TFcldaEditlb list(ctx);
    EXPECT_EQ(list.caption(), "FcldaEditlb");
    list.FormShow();
    EXPECT_EQ(list.tree.nodes().size(), 6u);
    // Parents are positions in the node list, so both sides are compared as positions rather than
    // codes.
    EXPECT_EQ(list.tree.nodes()[list.tree.find("0101")].parent, list.tree.find("01"));
    ASSERT_FALSE(list.grid.columns.empty());
    EXPECT_EQ(list.grid.columns[0].caption, "id");
    EXPECT_TRUE(list.grid.columns[0].hidden);
    for (const char* c : {"材料编码", "材料名称", "材料规格", "大类编码", "对应类型"})
        EXPECT_TRUE(std::any_of(
            list.grid.columns.begin(), list.grid.columns.end(),
            [&](const framework::GridColumn& g) { return g.caption == c && !g.hidden; }))
            << c;
    EXPECT_EQ(codes(list.QEdit()).size(), 8u);

    struct Case {
        std::string node;
        Strings shown;
    };
    const std::vector<Case> cases = {
        {"01", {"F1", "F2"}},  // the category and the one below it
        {"0101", {"F2"}},
        {"0_", {"U1"}},  // "_" of the code is no wildcard: 01's materials stay out
        {"04", {"A%2", "A_1"}},
    };
    for (const Case& c : cases) {
        // The selection comes first because TreeClick filters by the selected node. Each click
        // replaces the previous filter: after 0101 the next case shows U1 alone.
        ASSERT_TRUE(list.tree.selectKey(c.node));
        list.TreeClick();
        EXPECT_EQ(codes(list.QEdit()), c.shown) << c.node;
    }
    // 刷新 keeps the filter and shows new rows without rebuilding the columns.
    addMaterial("F3", "新布", "0401", "辅料");
    // The last case left the filter on 04. F3 belongs to 0401 and F4 to 04 itself, and both begin
    // with 04, so the refresh must show them beside A%2 and A_1.
    addMaterial("F4", "新布", "04", "辅料");
    const std::size_t columns = list.grid.columns.size();
    list.RefreshClick();
    EXPECT_EQ(codes(list.QEdit()), (Strings{"A%2", "A_1", "F3", "F4"}));
    EXPECT_EQ(list.grid.columns.size(), columns);
}

TEST_P(MaterialsTest, AddHandsTheSelectedCategoryToTheEditorAndRefreshes) {
    TFcldaEditlb list(ctx);
    list.FormShow();
    ASSERT_TRUE(list.tree.selectKey("0101"));
    list.TreeClick();
    std::string handed, mode;
    // The values are copied out at the moment the editor opens, because later steps can change the
    // shared state. The copies are captured by reference and outlive the AddClick that runs the
    // script.
    dialogs.onModal("TFcldaEdit", [&](ScreenModel& s) {
        handed = s.state().PickResult;
        mode = s.state().EditMode;
        auto& dlg = dynamic_cast<TFcldaEdit&>(s);
        // A new material starts in the category selected in the list.
        EXPECT_EQ(dlg.categoryItems, (Strings{"0101/针织布"}));
        // The editor starts with one entry, the category it was handed, already chosen. The full
        // list arrives with CategoryDropDown. The type, and with it the visible page, follows from
        // the code before the slash.
        EXPECT_EQ(dlg.categoryIndex, 0);
        EXPECT_EQ(dlg.dylx, "经销面料");
        EXPECT_TRUE(dlg.fabricPageVisible);
        dlg.clbm = "F9";
        dlg.clmc = "罗纹布";
        dlg.dw = "米";
        dlg.BtnSaveClick();
        // The next material has no category until one is chosen: saving it is refused.
        EXPECT_TRUE(dlg.categoryItems.empty());
        EXPECT_EQ(dlg.categoryIndex, -1);
        EXPECT_EQ(dlg.dylx, "");
        // The unit is left alone because it survives the save. The category is then the one thing
        // missing, and the refusal must be about it.
        dlg.clbm = "F10";
        dlg.clmc = "棉毛布";
        dlg.BtnSaveClick();
        dlg.BtnCancelClick();
    });
    list.AddClick();
    EXPECT_EQ(handed, "0101/针织布");
    EXPECT_EQ(mode, "新增");
    // The category travels as 0101/针织布, but the row stores the code alone.
    EXPECT_EQ(stored("F9"), "F9|罗纹布|米||0101|经销面料|0||0.00");
    EXPECT_EQ(stored("F10"), "<none>");
    EXPECT_EQ(dialogs.messages(), Strings{"大类名称不能为空！！"});
    // The refresh after the editor closes keeps the filter on 0101, which is why F2 and the new F9
    // appear and nothing else.
    EXPECT_EQ(codes(list.QEdit()), (Strings{"F2", "F9"}));

    // No node selected: the editor starts without a category.
    TFcldaEditlb fresh(ctx);
    // The shared PickResult may still hold the category handed over earlier, so AddClick has to
    // write an empty value when no node is selected.
    fresh.FormShow();
    dialogs.onModal("TFcldaEdit", [&](ScreenModel& s) {
        EXPECT_EQ(s.state().PickResult, "");
        EXPECT_TRUE(dynamic_cast<TFcldaEdit&>(s).categoryItems.empty());
        s.Close();
    });
    fresh.AddClick();
}

TEST_P(MaterialsTest, ModifyOpensTheFocusedMaterialOrAsksForOne) {
    TFcldaEditlb list(ctx);
    list.FormShow();
    focusRow(list.QEdit(), "Y2");
    // The list hands over the row's id, not its code, and the editor loads the material by it.
    const std::string id = idOf("Y2");
    dialogs.onModal("TFcldaEdit", [&](ScreenModel& s) {
        EXPECT_EQ(s.state().EditMode, "修改");
        EXPECT_EQ(s.state().PickResult, id);
        auto& dlg = dynamic_cast<TFcldaEdit&>(s);
        EXPECT_EQ(dlg.clbm, "Y2");
        dlg.clmc = "改过的纱";
        // Saving a modified material closes the editor, so this script needs no closing step.
        dlg.BtnSaveClick();
    });
    list.ModifyClick();
    EXPECT_TRUE(dialogs.shown.empty());
    focusRow(list.QEdit(), "Y2");
    EXPECT_EQ(list.QEdit().field("材料名称").asString(), "改过的纱");

    // An empty list: the message, after the mode was set.
    ASSERT_TRUE(list.tree.selectKey("0101"));
    // F2 is the one material under 0101. It is removed behind the list's back, and the TreeClick
    // that follows rereads the category and finds it empty.
    conn().exec("delete from clda where clddbm='0101'");
    list.TreeClick();
    // Cleared so that the check below proves this very click set the mode, even though no editor
    // opened.
    state.EditMode = "";
    list.ModifyClick();
    EXPECT_EQ(state.EditMode, "修改");
    EXPECT_EQ(dialogs.messages(), (Strings{"请选择记录再修改！"}));
}

// A purchase plan entry naming the material, or the yarn of its stage, keeps it as a bill of
// materials does, whatever the letter case it names the code in.
TEST_P(MaterialsTest, DeleteIsRefusedWhileAnyRowNamesTheMaterialInAnyCase) {
    // Each statement names F1 in a different place: the material of a bill, the material of a plan
    // entry, the yarn of a plan entry. In the last one the material is W1, so a check on clbm
    // alone would let F1 be deleted.
    const Strings uses = {
        "insert into boms (id, ddh, clbm) values (1, 'D1', 'f1')",
        "insert into mfljh (ddh, clbm, gysbm) values ('D1', 'F1', 'G1')",
        "insert into mfljh (ddh, clbm, msbm) values ('D1', 'W1', 'f1')",
    };
    for (const std::string& use : uses) {
        SCOPED_TRACE(use);
        dialogs.clear();
        conn().exec(use);
        TFcldaEditlb list(ctx);
        list.FormShow();
        focusRow(list.QEdit(), "F1");
        // Refused before the question (which would find no answer queued).
        list.DeleteClick();
        EXPECT_EQ(dialogs.texts(), Strings{"该存货已经使用，不可删除!!"});
        // The first three characters are enough to show that the row is still there; a deleted
        // material would give "<no".
        EXPECT_EQ(stored("F1").substr(0, 3), "F1|");
        // Both tables are emptied so that the next refusal can come from its own statement alone.
        conn().exec("delete from boms");
        conn().exec("delete from mfljh");
    }
}

TEST_P(MaterialsTest, DeleteIsRefusedForMaterialsOfABillOfMaterials) {
    conn().exec("insert into boms (id, ddh, clbm) values (1, 'D1', 'F1')");
    TFcldaEditlb list(ctx);
    list.FormShow();
    focusRow(list.QEdit(), "F1");
    // This row tells whether the list was reread. The list shows 8 rows after the refusal, 9 once
    // Cancel has refreshed it, and 8 again after A_1 is really gone.
    addMaterial("NEW", "别处加的", "04", "辅料");  // a refresh would show it
    list.DeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "该存货已经使用，不可删除!!");
    EXPECT_EQ(dialogs.shown[0].caption, "提示");
    EXPECT_EQ(dialogs.shown[0].icon, Icon::Information);
    EXPECT_EQ(stored("F1").substr(0, 3), "F1|");
    EXPECT_EQ(list.QEdit().recordCount(), 8) << "a refused delete does not refresh";

    // Cancel: nothing deleted, refreshed all the same.
    dialogs.clear();
    focusRow(list.QEdit(), "A_1");
    dialogs.answer(Answer::Cancel);
    list.DeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "您是否确认删除这个产品？");
    EXPECT_EQ(dialogs.shown[0].caption, "友情提示");
    EXPECT_EQ(dialogs.shown[0].buttons, Buttons::OkCancel);
    EXPECT_EQ(list.QEdit().recordCount(), 9);
    EXPECT_EQ(materialCount(), 9);

    // OK: exactly that material goes.
    dialogs.clear();
    // The refresh after Cancel reopened the rows, so the material is focused again before the
    // second attempt.
    focusRow(list.QEdit(), "A_1");
    dialogs.answer(Answer::Ok);
    list.DeleteClick();
    EXPECT_EQ(dialogs.texts(), (Strings{"您是否确认删除这个产品？", "删除完成"}));
    EXPECT_EQ(stored("A_1"), "<none>");
    EXPECT_EQ(materialCount(), 8);
    EXPECT_EQ(list.QEdit().recordCount(), 8);

    // Nothing focused.
    ASSERT_TRUE(list.tree.selectKey("0101"));
    conn().exec("delete from clda where clddbm='0101'");
    list.TreeClick();
    dialogs.clear();
    list.DeleteClick();
    // With no row to act on, the button stops at a message and asks no question.
    EXPECT_EQ(dialogs.messages(), (Strings{"请选择产品！"}));
}

// ---- edit dialog ----

TEST_P(MaterialsTest, SaveRefusesIncompleteOrDuplicateMaterials) {
    // Each case spoils one field and keeps the others valid, so the message shows which check
    // fired. The last two reuse the code F1 in both letter cases: a plain comparison on a
    // case-sensitive backend would let f1 through as a new material.
    struct Case {
        std::string clbm, clmc, category, dw;
        std::string message, focus;
    };
    const std::vector<Case> cases = {
        {"", "名称", "04", "个", "材料编码不能为空！！", "clbm"},
        {"N1", "", "04", "个", "材料名称不能为空！！", "clmc"},
        {"N1", "名称", "", "个", "大类名称不能为空！！", "clddbm"},
        {"N1", "名称", "04", "", "单位不能为空！！", "dw"},
        {"F1", "名称", "04", "个", "材料编码已经存在！！", "clbm"},
        {"f1", "名称", "04", "个", "材料编码已经存在！！", "clbm"},  // letter case aside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto dlg = newMaterial();
        dlg->clbm = c.clbm;
        dlg->clmc = c.clmc;
        dlg->dw = c.dw;
        if (!c.category.empty()) choose(*dlg, c.category);
        // FormShow puts the focus on clbm, which would make the cases expecting clbm pass even if
        // the refusal moved nothing.
        dlg->focusedControl.clear();
        dialogs.clear();
        dlg->BtnSaveClick();
        expectRefusal(c.message);
        EXPECT_EQ(dlg->focusedControl, c.focus);
        EXPECT_FALSE(dlg->closed());
        // The count stays at the eight seeded rows, so the refusal came before the insert.
        EXPECT_EQ(materialCount(), 8);
    }
}

TEST_P(MaterialsTest, AddingSavesOneMaterialAfterAnotherAsTyped) {
    auto dlg = newMaterial();
    EXPECT_EQ(dlg->caption(), "FcldaEdit");
    EXPECT_TRUE(dlg->codeEnabled);
    EXPECT_EQ(dlg->focusedControl, "clbm");
    // Without a category there is no type, and the dialog rests on the page for other materials.
    EXPECT_EQ(dlg->activePage, kPageOther);
    // Long enough to show that neither the dialog nor the column cuts a name short.
    const std::string longName(5000, 'z');
    // Spaces at both ends, a quote and pattern characters must all arrive in the table as typed.
    // The lookup by this code below relies on the leading space being kept.
    dlg->clbm = " Q'[x]%_ ";
    dlg->clmc = longName;
    dlg->dw = " 米 ";
    dlg->clgg = "150cm 'wide'";
    choose(*dlg, "03");
    EXPECT_EQ(dlg->dylx, "外协面料");
    // The box holds code and name, while the row gets the code: Y1 in the expected text.
    dlg->dyms.text = "Y1/精梳棉纱";
    dlg->msgs = 1.25;
    dlg->sfct = true;
    dlg->BtnSaveClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(dlg->closed());
    EXPECT_EQ(stored(" Q'[x]%_ "),
              " Q'[x]%_ |" + longName + "| 米 |150cm 'wide'|03|外协面料|1|Y1|1.25");

    // Ready for the next one: the unit stays, everything else is empty again.
    EXPECT_EQ(dlg->clbm, "");
    EXPECT_EQ(dlg->clmc, "");
    EXPECT_EQ(dlg->clgg, "");
    EXPECT_EQ(dlg->dylx, "");
    EXPECT_EQ(dlg->dw, " 米 ");
    EXPECT_TRUE(dlg->categoryItems.empty());
    EXPECT_EQ(dlg->categoryIndex, -1);
    EXPECT_EQ(dlg->dyms.text, "");
    EXPECT_FALSE(dlg->sfct);
    EXPECT_EQ(dlg->msgs, 0.0);
    EXPECT_TRUE(dlg->codeEnabled);

    dlg->clbm = "N2";
    dlg->clmc = "第二个";
    choose(*dlg, "04");
    dlg->BtnSaveClick();
    // The unit typed for the first material is reused without being entered again. The 0, the
    // empty yarn and 0.00 show that the flag, yarn and number of the first one did not carry over.
    EXPECT_EQ(stored("N2"), "N2|第二个| 米 ||04|辅料|0||0.00");
    EXPECT_EQ(materialCount(), 10);
}

TEST_P(MaterialsTest, ModifyLoadsTheMaterialAndChangesOnlyIt) {
    // Fills the columns the seed leaves empty, with a negative number among them, so that loading
    // and saving can be checked for each.
    conn().exec(
        "update clda set clgg='细', sfct=1, dyms='Y2', msgs=-1.5, dylx='外协面料' where "
        "clbm='W1'");
    // The category's type changed later: the material keeps its own.
    conn().exec("update chfl set lx='辅料', flmc='改名的外协布' where flbm='03'");
    state.EditMode = "修改";
    // Mode and id are what ModifyClick would leave behind; here they are set by hand and the
    // dialog is opened without the list.
    state.PickResult = idOf("W1");
    TFcldaEdit dlg(ctx);
    dlg.FormShow();
    EXPECT_FALSE(dlg.codeEnabled);
    EXPECT_EQ(dlg.focusedControl, "clmc");
    EXPECT_EQ(dlg.clbm, "W1");
    EXPECT_EQ(dlg.clmc, "外协汗布");
    EXPECT_EQ(dlg.clgg, "细");
    EXPECT_EQ(dlg.dw, "米");
    // Two sources meet here: the category's name is read fresh from chfl, while the type below
    // comes from the material's own row.
    EXPECT_EQ(dlg.categoryItems, (Strings{"03/改名的外协布"}));
    EXPECT_EQ(dlg.categoryIndex, 0);
    EXPECT_EQ(dlg.dylx, "外协面料");
    EXPECT_TRUE(dlg.outsourcedPageVisible);
    EXPECT_EQ(dlg.activePage, kPageOutsourced);
    EXPECT_TRUE(dlg.sfct);
    // The row stores just Y2; the name is looked up for display, quote included.
    EXPECT_EQ(dlg.dyms.text, "Y2/O'Neil 纱");
    EXPECT_EQ(dlg.msgs, -1.5);
    // The parentheses are a matter of display. The value stays -1.5, and stored() writes it as
    // -1.50 with its own format.
    EXPECT_EQ(framework::FormatNumber(dlg.msgs, TFcldaEdit::kMsgsFormat), "(1.50)");

    // Saving unchanged leaves the row as it was, and closes with OK.
    const std::string before = stored("W1");
    dlg.BtnSaveClick();
    EXPECT_TRUE(dlg.closed());
    EXPECT_TRUE(dlg.modalOk());
    EXPECT_EQ(stored("W1"), before);
    EXPECT_EQ(before, "W1|外协汗布|米|细|03|外协面料|1|Y2|-1.50");

    // Dropping the list down and choosing nothing leaves no category.
    TFcldaEdit again(ctx);
    again.FormShow();
    again.CategoryDropDown();
    again.BtnSaveClick();
    expectRefusal("大类名称不能为空！！");
    EXPECT_EQ(stored("W1"), before);

    // Another category: its type comes with it; the code cannot change.
    dialogs.clear();
    choose(again, "0101");
    again.clbm = "W1";
    again.clmc = "新名";
    again.BtnSaveClick();
    // Category and type change together, from 03 and 外协面料 to 0101 and 经销面料. The specification,
    // flag, yarn and number must come through untouched.
    EXPECT_EQ(stored("W1"), "W1|新名|米|细|0101|经销面料|1|Y2|-1.50");
    EXPECT_EQ(materialCount(), 8);
}

TEST_P(MaterialsTest, TheDropDownListsEveryCategoryAndTheChoiceSetsTheType) {
    auto dlg = newMaterial();
    dlg->CategoryDropDown();
    // The entries are ordered by code: 0101 directly follows 01, and 0_ comes last because the
    // underscore sorts after the digits.
    EXPECT_EQ(dlg->categoryItems, (Strings{"01/面料", "0101/针织布", "02/纱线", "03/外协布",
                                           "04/辅料", "0_/带下划线"}));
    EXPECT_EQ(dlg->categoryIndex, -1);
    choose(*dlg, "02");
    EXPECT_EQ(dlg->dylx, "棉纱");
    dlg->CategoryDropDown();  // discards the choice; the type stays
    EXPECT_EQ(dlg->categoryIndex, -1);
    EXPECT_EQ(dlg->dylx, "棉纱");
}

TEST_P(MaterialsTest, ThePagesFollowTheType) {
    struct Pages {
        bool fabric, outsourced, other;
        std::string active;
        // Compares the three flags and the active page in one go, so a step fails if a page shows
        // that should be hidden.
        bool operator==(const Pages&) const = default;
    };
    auto pagesOf = [](const TFcldaEdit& d) {
        return Pages{d.fabricPageVisible, d.outsourcedPageVisible, d.otherPageVisible,
                     d.activePage};
    };
    const Pages fabric{true, false, false, kPageFabric};
    const Pages outsourced{false, true, false, kPageOutsourced};
    const Pages other{false, false, true, kPageOther};
    struct Step {
        std::string type;
        Pages expected;
    };
    // From the start (other), one type after another; unknown and empty texts change nothing.
    const std::vector<Step> steps = {
        {"", other},          {"经销面料", fabric},     {"", fabric},     {"未知", fabric},
        {"辅料", other},      {"外协面料", outsourced}, {"", outsourced}, {"棉纱", other},
        {"经销面料", fabric}, {"外协面料", outsourced},
    };
    // One dialog serves all steps, because each expectation depends on the page the previous step
    // left. An unknown type right after 经销面料 must keep the fabric page.
    auto dlg = newMaterial();
    EXPECT_EQ(pagesOf(*dlg), other);
    for (const Step& s : steps) {
        // Assigning the field does not switch pages; TypeChange has to be called, as it would be
        // when the text changes on screen.
        dlg->dylx = s.type;
        dlg->TypeChange();
        EXPECT_TRUE(pagesOf(*dlg) == s.expected) << s.type;
    }
}

TEST_P(MaterialsTest, TheYarnBoxPicksAYarnThroughThePicker) {
    auto dlg = newMaterial();
    dlg->DymsEnter();
    dlg->dyms.text = "精梳";
    // A filter left over from another use. The button must replace it with 棉纱, or the picker would
    // offer outsourced fabrics.
    state.MaterialFilter = "外协面料";
    dialogs.onModal("TFcldasel", [](ScreenModel& s) {
        auto& picker = dynamic_cast<TFcldasel&>(s);
        EXPECT_EQ(picker.keyword, "精梳");
        EXPECT_EQ(s.state().MaterialFilter, "棉纱");
        // The typed text 精梳 matches one yarn, so the first row is Y1 and the double-click returns
        // it.
        picker.gridQuery().first();
        picker.GridDblClick();
    });
    dlg->DymsButtonClick();
    // This box keeps the bare code after picking and adds the name on leaving. The fabric editor's
    // box, by contrast, shows code/name as soon as its picker closes.
    EXPECT_EQ(dlg->dyms.text, "Y1");
    dlg->DymsExit();
    EXPECT_EQ(dlg->dyms.text, "Y1/精梳棉纱");
    dlg->DymsEnter();
    EXPECT_EQ(dlg->dyms.text, "Y1");
    dlg->dyms.text = "NOPE";
    dlg->DymsExit();
    // An unknown code is kept, with nothing after the slash, so the typed text is not lost and
    // code() still returns it.
    EXPECT_EQ(dlg->dyms.text, "NOPE/");
    EXPECT_EQ(dlg->dyms.code(), "NOPE");
}

// ---- picker ----

TEST_P(MaterialsTest, ThePickerSearchesByKeywordUnderTheTypeFilter) {
    // Filter and keyword both have to match, and the keyword may match in the code or in the name.
    // A filter text other than the three known ones, such as 其他值, restricts nothing, exactly like
    // an empty one.
    struct Case {
        std::string filter, keyword;
        Strings found;
    };
    const std::vector<Case> cases = {
        {"", "", {"A%2", "A_1", "F1", "F2", "U1", "W1", "Y1", "Y2"}},
        {"棉纱", "", {"Y1", "Y2"}},
        {"非棉纱", "", {"A%2", "A_1", "F1", "F2", "U1", "W1"}},
        {"外协面料", "", {"W1"}},
        {"其他值", "", {"A%2", "A_1", "F1", "F2", "U1", "W1", "Y1", "Y2"}},
        {"", "汗布", {"F2", "W1"}},     // by name
        {"非棉纱", "F", {"F1", "F2"}},  // by code
        {"", "O'Neil", {"Y2"}},         // a quote is a quote
        {"", "A_", {"A%2", "A_1"}},     // "_" is a wildcard for one character
        {"", "100%", {"A%2"}},          // "%" is a wildcard too
        {"", "精%纱", {"Y1"}},
        {"", "no such", {}},
    };
    for (const Case& c : cases) {
        state.MaterialFilter = c.filter;
        // PickResult serves in both directions: the caller's text goes in as the keyword, and the
        // chosen code comes out in its place. FormShow already runs the search, so no filter click
        // is needed here.
        state.PickResult = c.keyword;
        TFcldasel picker(ctx);
        picker.FormShow();
        EXPECT_EQ(picker.keyword, c.keyword);
        EXPECT_EQ(codes(picker.gridQuery()), c.found) << c.filter << " / " << c.keyword;
    }
    // The grid shows every column, id included.
    state.MaterialFilter.clear();
    // The last case left a keyword that finds nothing; the picker below has to start from the full
    // list.
    state.PickResult.clear();
    TFcldasel picker(ctx);
    EXPECT_EQ(picker.caption(), "Fcldasel");
    picker.FormShow();
    ASSERT_FALSE(picker.grid.columns.empty());
    EXPECT_EQ(picker.grid.columns[0].caption, "id");
    EXPECT_FALSE(picker.grid.columns[0].hidden);
    EXPECT_EQ(picker.tree.nodes().size(), 6u);
    // 过滤 with another keyword.
    picker.keyword = "纱";
    // Changing the keyword does not search by itself; the button does. Of all the names, those of
    // Y1 and Y2 contain 纱.
    picker.BtnFilterClick();
    EXPECT_EQ(codes(picker.gridQuery()), (Strings{"Y1", "Y2"}));
}

TEST_P(MaterialsTest, ACategoryClickNarrowsTheKeywordSearch) {
    // A yarn filed under the outsourced fabric category, so that type and category disagree.
    // Without it, filtering by one would give the same rows as filtering by both.
    addMaterial("Y3", "外协纱", "03", "棉纱");
    struct Case {
        std::string filter, keyword, node;
        Strings found;
    };
    const std::vector<Case> cases = {
        {"", "", "01", {"F1", "F2"}},   {"", "汗", "01", {"F2"}},     {"", "", "0_", {"U1"}},
        {"", "", "03", {"W1", "Y3"}},   {"非棉纱", "", "03", {"W1"}}, {"外协面料", "", "02", {}},
        {"棉纱", "外协", "03", {"Y3"}},
    };
    for (const Case& c : cases) {
        state.MaterialFilter = c.filter;
        state.PickResult = c.keyword;
        TFcldasel picker(ctx);
        picker.FormShow();
        ASSERT_TRUE(picker.tree.selectKey(c.node));
        // The click adds the category to the filter and the keyword instead of replacing them.
        // With 棉纱, 外协 and 03, W1 matches the keyword and the category but not the type, which
        // leaves Y3.
        picker.TreeClick();
        EXPECT_EQ(codes(picker.gridQuery()), c.found)
            << c.filter << "/" << c.keyword << "/" << c.node;
    }
}

TEST_P(MaterialsTest, ADoubleClickHandsBackTheCode) {
    state.MaterialFilter = "棉纱";
    state.PickResult = "O'Neil";
    TFcldasel picker(ctx);
    picker.FormShow();
    // The keyword matches Y2 alone, so the focused row is known without moving the cursor.
    picker.GridDblClick();
    EXPECT_EQ(state.PickResult, "Y2");
    EXPECT_TRUE(picker.closed());
    EXPECT_TRUE(picker.modalOk());

    // An empty grid: nothing to pick, the caller's text stays.
    state.PickResult = "nothing like this";
    TFcldasel empty(ctx);
    empty.FormShow();
    empty.GridDblClick();
    EXPECT_FALSE(empty.closed());
    EXPECT_EQ(state.PickResult, "nothing like this");
}

// A clause begins with " and ", so it can be appended to a query that already has a condition, and
// an empty one leaves that query unchanged. It names the column 对应类型 as the list shows it, not the
// table's dylx. 辅料 is a type of the seeded materials but not a filter, hence the empty clause.
TEST(MaterialFilters, Clauses) {
    EXPECT_EQ(MaterialFilterClause("棉纱"), " and 对应类型='棉纱'");
    EXPECT_EQ(MaterialFilterClause("非棉纱"), " and 对应类型<>'棉纱'");
    EXPECT_EQ(MaterialFilterClause("外协面料"), " and 对应类型='外协面料'");
    EXPECT_EQ(MaterialFilterClause("辅料"), "");
    EXPECT_EQ(MaterialFilterClause(""), "");
}

// Runs the MaterialsTest cases once per backend. The clause test above is a plain TEST and needs
// no database.
KORVELL_ON_EACH_BACKEND(MaterialsTest);

}  // namespace
}  // namespace korvell::masterdata
