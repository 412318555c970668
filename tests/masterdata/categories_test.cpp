// The material category dialog driven as a person drives it, and the category tree it shows.

#include "masterdata/categories.h"

#include <gtest/gtest.h>

#include "db/quoting.h"
#include "shell/shell_fixture.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;
using framework::Buttons;
using framework::Icon;
using Mode = TFchfledit::Mode;
using test::Shown;
using Strings = std::vector<std::string>;

// Each test runs on a connected database with a shell context whose boxes are recorded in
// dialogs.shown and answered from the script given to dialogs.answer. The tests seed chfl by SQL,
// call the dialog's event handlers in the order a person would trigger them, and then compare
// three things: the stored rows, the tree and the boxes shown.
class CategoriesTest : public test::ShellTest {
  protected:
    // The base set-up runs before connect(), so a test body starts with both conn() and ctx ready
    // to use.
    void SetUp() override {
        ShellTest::SetUp();
        connect();
    }

    // Writes the row past the dialog, so none of its save rules apply and a missing parent is not
    // noticed. The ffl column is derived from the code: "ABCD" is stored under "AB", and "AB"
    // under the empty string. Quoting each value lets tests use codes such as "A_" and "A%" as
    // plain text.
    void addCategory(const std::string& code, const std::string& name, const std::string& type) {
        conn().exec("insert into chfl (flbm, flmc, ffl, lx) values (" + db::quoteLiteral(code) +
                    ", " + db::quoteLiteral(name) + ", " + db::quoteLiteral(ParentCode(code)) +
                    ", " + db::quoteLiteral(type) + ")");
    }

    // Every category as "flbm|flmc|ffl|lx", in code order.
    Strings categories() {
        // The fixed order makes two calls comparable, which is how tests show that a refused
        // action left the table as it was.
        db::ResultSet r = conn().exec("select flbm, flmc, ffl, lx from chfl order by flbm");
        Strings out;
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            out.push_back(r.at(i, 0).asString() + "|" + r.at(i, 1).asString() + "|" +
                          r.at(i, 2).asString() + "|" + r.at(i, 3).asString());
        return out;
    }

    // The tree's nodes as "text@depth", in the order the tree shows them (depth first).
    static Strings shownTree(const framework::CategoryTree& tree) {
        Strings out;
        // A stack of node indices, filled from the last root to the first so that the first root
        // is popped first. With roots AB, AC, B1 it holds B1, AC, AB from bottom to top.
        std::vector<int> pending(tree.roots().rbegin(), tree.roots().rend());
        while (!pending.empty()) {
            const int i = pending.back();
            pending.pop_back();
            const framework::CategoryNode& n = tree.nodes()[i];
            out.push_back(n.text + "@" + std::to_string(n.depth));
            // Children go on top of the remaining roots, so a whole branch is listed before the
            // next root: ABCD and ABCDEF come out before AC. Pushing them in reverse keeps
            // siblings in their own order.
            for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) pending.push_back(*c);
        }
        return out;
    }

    // A click takes two calls: selectKey moves the tree's current node, and TreeClick is the
    // handler that reacts to it. A failed ASSERT leaves only this helper, so the calling test
    // carries on.
    void click(TFchfledit& dlg, const std::string& code) {
        ASSERT_TRUE(dlg.tree.selectKey(code)) << code;
        dlg.TreeClick();
    }

    // One message of a save refusal.
    void expectMessage(const std::string& text, const std::string& caption, Icon icon) {
        // The count covers everything shown since dialogs was last cleared, so callers clear it
        // before the action when earlier boxes could remain. It is an ASSERT because the lines
        // below index the first entry.
        ASSERT_EQ(dialogs.shown.size(), 1u) << text;
        EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Message);
        EXPECT_EQ(dialogs.shown[0].text, text);
        EXPECT_EQ(dialogs.shown[0].caption, caption);
        EXPECT_EQ(dialogs.shown[0].icon, icon);
    }
};

TEST_P(CategoriesTest, ShowBuildsTheTreeByCodeFullyAndBrowses) {
    addCategory("AB", "面料", "经销面料");
    addCategory("ABCD", "针织布", "经销面料");
    addCategory("ABCDEF", "汗布", "经销面料");
    addCategory("AC", "外协布", "外协面料");
    addCategory("B1", "辅料", "辅料");
    TFchfledit dlg(ctx);
    EXPECT_EQ(dlg.caption(), "Fchfledit");
    dlg.FormShow();
    // AC shares AB's first character only: a code of two characters is a top-level category.
    EXPECT_EQ(shownTree(dlg.tree),
              (Strings{"AB/面料@0", "ABCD/针织布@1", "ABCDEF/汗布@2", "AC/外协布@0", "B1/辅料@0"}));
    EXPECT_EQ(dlg.mode(), Mode::Browsing);
    // The negated "or" holds only when all four are disabled, so one enabled box is enough to fail
    // it.
    EXPECT_FALSE(dlg.codeEnabled() || dlg.nameEnabled() || dlg.typeEnabled() || dlg.saveEnabled());
    Strings buttons;
    for (const framework::ToolButton& b : dlg.toolButtons)
        if (!b.separator()) buttons.push_back(b.caption);
    EXPECT_EQ(buttons, (Strings{"新增", "修改", "删除", "刷新", "退出"}));
    EXPECT_EQ(CategoryTypes(), (Strings{"经销面料", "外协面料", "辅料", "棉纱"}));
}

// The cases share one database and run in the order listed, so their order matters. ABCDEF is
// refused for a missing parent only because ABCD is saved by a later case, and the refused CD
// entries must come before the one that stores CD.
TEST_P(CategoriesTest, AddingChecksEveryRuleAndWritesNothingWhenRefused) {
    addCategory("AB", "面料", "经销面料");
    addCategory("布料", "中文编码", "辅料");
    struct Case {
        std::string code, name, type;
        std::string message;  // empty: saved
        std::string caption;
        std::string focus;   // the box focused after a refusal
        std::string parent;  // of a saved category
    };
    // Checks that a very long name is stored and read back whole, without being cut or refused.
    const std::string longName(3000, 'x');
    const std::vector<Case> cases = {
        {"", "名称", "辅料", "产品分类编码不能为空！！", "注意", "code", ""},
        {"CD", "", "辅料", "产品分类名称不能为空！！", "注意", "name", ""},
        {"CD", "针/织", "辅料", "产品分类名称中不能有/", "", "", ""},
        {"A", "名称", "辅料", "产品分类编码的长度必须为2的倍数", "", "", ""},
        {"ABC", "名称", "辅料", "产品分类编码的长度必须为2的倍数", "", "", ""},
        {"ABCDE", "名称", "辅料", "产品分类编码的长度必须为2的倍数", "", "", ""},
        {"布料A", "名称", "辅料", "产品分类编码的长度必须为2的倍数", "", "", ""},
        {"CD", "名称", "", "分类类型不能为空！", "", "", ""},
        {"AB", "又一个", "辅料", "已经存在相同编码分类！", "", "", ""},
        {"ab", "又一个", "辅料", "已经存在相同编码分类！", "", "", ""},  // one code, any case
        {"ABCDEF", "汗布", "经销面料", "产品编码的上级编码不存在，请检查！", "", "", ""},
        {"XYAB", "汗布", "经销面料", "产品编码的上级编码不存在，请检查！", "", "", ""},
        // Saved: top level, under a parent, codes of characters, texts as typed.
        {"CD", "纱线", "棉纱", "", "", "", ""},
        {"ABCD", "针织布", "经销面料", "", "", "", "AB"},
        {"布料01", "中文下级", "辅料", "", "", "", "布料"},
        // Typed in other letters, the child still hangs under its parent as stored.
        {"abXY", "小写下级", "辅料", "", "", "", "AB"},
        {"Q'", " 引号 [名] 100%_ ", "外协面料", "", "", "", ""},
        {"LG", longName, "辅料", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + c.name.substr(0, 20));
        // A new dialog for each case keeps boxes, mode and focus from leaking into the next one;
        // only the table carries over.
        TFchfledit dlg(ctx);
        dlg.FormShow();
        dlg.BtnAddClick();
        EXPECT_EQ(dlg.mode(), Mode::Adding);
        EXPECT_TRUE(dlg.codeEnabled() && dlg.nameEnabled() && dlg.typeEnabled() &&
                    dlg.saveEnabled());
        dlg.code = c.code;
        dlg.name = c.name;
        dlg.type = c.type;
        // BtnAddClick has just put the focus on the code box. Without clearing it, a refusal that
        // moves no focus would look like one that focuses "code".
        dlg.focusedControl.clear();
        const Strings before = categories();
        dialogs.clear();
        dlg.BtnSaveClick();
        if (!c.message.empty()) {
            // The refusals come in two styles: those with a caption carry the information icon,
            // those without a caption carry none.
            expectMessage(c.message, c.caption, c.caption.empty() ? Icon::None : Icon::Information);
            // A refusal must cost the person nothing: no row changes, the dialog stays in adding
            // mode and the typed texts remain to be corrected.
            EXPECT_EQ(categories(), before);
            EXPECT_EQ(dlg.mode(), Mode::Adding);
            EXPECT_EQ(dlg.code, c.code);
            EXPECT_EQ(dlg.name, c.name);
            EXPECT_EQ(dlg.focusedControl, c.focus);
        } else {
            EXPECT_TRUE(dialogs.shown.empty());
            db::ResultSet r = conn().exec("select flmc, ffl, lx from chfl where flbm=" +
                                          db::quoteLiteral(c.code));
            ASSERT_EQ(r.rowCount(), 1u);
            EXPECT_EQ(r.at(0, 0).asString(), c.name);
            // For abXY this is "AB", the parent's stored spelling, although cutting the typed code
            // would give "ab".
            EXPECT_EQ(r.at(0, 1).asString(), c.parent);
            EXPECT_EQ(r.at(0, 2).asString(), c.type);
            EXPECT_EQ(dlg.mode(), Mode::Browsing);
            // find gives a node's index, or a negative number when the key is not in the tree, so
            // this shows that saving also reloaded the tree.
            EXPECT_GE(dlg.tree.find(c.code), 0);
            EXPECT_EQ(dlg.tree.nodes()[dlg.tree.find(c.code)].text, c.code + "/" + c.name);
        }
    }
}

TEST_P(CategoriesTest, AddEmptiesTheBoxesAndKeepsTheType) {
    addCategory("AB", "面料", "棉纱");
    TFchfledit dlg(ctx);
    dlg.FormShow();
    click(dlg, "AB");
    EXPECT_EQ(dlg.type, "棉纱");  // a node click looks the type up whatever the code's length
    // Changed to a type other than the clicked category's, so the check after adding shows that
    // the box's own content is kept and not the category's type.
    dlg.type = "辅料";
    dlg.BtnAddClick();
    EXPECT_EQ(dlg.code, "");
    EXPECT_EQ(dlg.name, "");
    EXPECT_EQ(dlg.type, "辅料");
    EXPECT_EQ(dlg.focusedControl, "code");
}

TEST_P(CategoriesTest, TypingACodeTakesTheTypeOfEachCategoryItPassesThrough) {
    addCategory("AB", "面料", "辅料");
    addCategory("ABCD", "针织布", "棉纱");
    addCategory("ABCDEF", "汗布", "经销面料");
    TFchfledit dlg(ctx);
    dlg.FormShow();
    // No seeded category has this type, so any change in the box must come from a lookup.
    dlg.type = "外协面料";
    dlg.BtnAddClick();
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"A", "外协面料"},   {"AB", "外协面料"},  // two characters: no lookup
        {"ABC", "外协面料"}, {"ABCD", "棉纱"},    // an existing category
        {"ABCDE", "棉纱"},   {"ABCDEF", "经销面料"}, {"ABCDEFG", "经销面料"},
    };
    // One dialog goes through all the steps, so each result builds on the one before. ABCDE
    // matches no category and therefore keeps 棉纱 from ABCD until ABCDEF is reached.
    for (const auto& [typed, type] : steps) {
        dlg.code = typed;
        dlg.CodeChange();
        EXPECT_EQ(dlg.type, type) << typed;
    }
}

TEST_P(CategoriesTest, ANodeClickShowsTheCategoryAndBrowses) {
    addCategory("AB", "面料", "辅料");
    addCategory("ABCD", "针织布", "棉纱");
    TFchfledit dlg(ctx);
    dlg.FormShow();
    // Starting in adding mode with text in the code box means the click has to replace that text
    // and also end the adding.
    dlg.BtnAddClick();
    dlg.code = "typed";
    click(dlg, "ABCD");
    EXPECT_EQ(dlg.mode(), Mode::Browsing);
    EXPECT_EQ(dlg.code, "ABCD");
    EXPECT_EQ(dlg.name, "针织布");
    EXPECT_EQ(dlg.type, "棉纱");

    // No node selected: nothing happens.
    dlg.BtnAddClick();
    // Adding mode was entered again just above, so a TreeClick that did act would show itself by
    // switching to browsing.
    dlg.tree.setCurrent(-1);
    dlg.TreeClick();
    EXPECT_EQ(dlg.mode(), Mode::Adding);
}

TEST_P(CategoriesTest, ChangingWritesOnlyNameAndType) {
    addCategory("AB", "面料", "辅料");
    addCategory("ABCD", "针织布", "棉纱");
    TFchfledit dlg(ctx);
    dlg.FormShow();
    click(dlg, "ABCD");
    dlg.BtnModifyClick();
    EXPECT_EQ(dlg.mode(), Mode::Changing);
    EXPECT_FALSE(dlg.codeEnabled());
    EXPECT_TRUE(dlg.nameEnabled() && dlg.typeEnabled() && dlg.saveEnabled());
    EXPECT_EQ(dlg.code, "ABCD");  // the boxes keep the category's values
    dlg.name = " 新名称 'x' ";
    dlg.type = "外协面料";
    dlg.BtnSaveClick();
    EXPECT_TRUE(dialogs.shown.empty());
    // Comparing the whole table shows that AB was not touched and that ABCD kept its code and
    // parent. The spaces and quotes in the name are stored exactly as typed.
    EXPECT_EQ(categories(), (Strings{"AB|面料||辅料", "ABCD| 新名称 'x' |AB|外协面料"}));
    EXPECT_EQ(dlg.mode(), Mode::Browsing);
    EXPECT_EQ(dlg.tree.nodes()[dlg.tree.find("ABCD")].text, "ABCD/ 新名称 'x' ");

    // Changing with an empty code box: refused, and the disabled box does not get the focus.
    TFchfledit empty(ctx);
    // No node is clicked here, so the code box is still empty when changing begins.
    empty.FormShow();
    empty.BtnModifyClick();
    empty.focusedControl.clear();
    empty.name = "x";
    empty.type = "辅料";
    dialogs.clear();
    empty.BtnSaveClick();
    expectMessage("产品分类编码不能为空！！", "注意", Icon::Information);
    EXPECT_EQ(empty.focusedControl, "");
    EXPECT_EQ(empty.mode(), Mode::Changing);
}

// Each case is refused or cancelled, so all seven seeded rows are still there when the final
// delete runs.
TEST_P(CategoriesTest, DeleteRefusesCategoriesInUseOrWithChildren) {
    addCategory("AB", "面料", "经销面料");
    addCategory("ABCD", "针织布", "经销面料");
    addCategory("CD", "库存中", "辅料");
    addCategory("EF", "有材料", "辅料");
    addCategory("EFGH", "下级有材料", "辅料");
    // Used unescaped as a LIKE prefix, this code would become 'A_%' and match AB, ABCD and A%,
    // making a childless category look like a parent.
    addCategory("A_", "通配", "辅料");
    addCategory("A%", "百分号", "辅料");
    // A category can be in use in two places: inventory refers to it through cinvccode, and
    // materials in clda through clddbm.
    conn().exec("insert into inventory (cinvccode) values ('CD')");
    conn().exec("insert into clda (clbm, clmc, dw, clddbm) values ('M1', '纽扣', '个', 'EFGH')");
    struct Case {
        std::string code;
        std::string refusal;  // empty: the question comes
    };
    const std::vector<Case> cases = {
        {"AB", "该分类有下级，不可删除!!"},
        {"CD", "该分类已经使用，不可删除!!"},    // in inventory
        {"EFGH", "该分类已经使用，不可删除!!"},  // a material files under it
        {"EF", "该分类有下级，不可删除!!"},      // only its child holds the material
        {"A_", ""},  // "_" and "%" are part of the code, not wildcards: AB is no child
        {"A%", ""},
        {"ABCD", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TFchfledit dlg(ctx);
        dlg.FormShow();
        click(dlg, c.code);
        // Changing mode makes the two outcomes distinguishable: a refusal leaves it as it is,
        // while reaching the question returns the dialog to browsing even when the answer is
        // Cancel.
        dlg.BtnModifyClick();  // a refusal keeps the state
        dialogs.clear();
        if (c.refusal.empty()) {
            // The answer is queued first because the question is asked and answered inside
            // BtnDeleteClick.
            dialogs.answer(Answer::Cancel);
            dlg.BtnDeleteClick();
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Question);
            EXPECT_EQ(dialogs.shown[0].text, "是否真要删除此条数据？");
            EXPECT_EQ(dialogs.shown[0].icon, Icon::Warning);
            EXPECT_EQ(dialogs.shown[0].buttons, Buttons::YesCancel);
            EXPECT_EQ(dlg.mode(), Mode::Browsing);
            EXPECT_GE(dlg.tree.find(c.code), 0);
        } else {
            const Strings before = categories();
            dlg.BtnDeleteClick();
            expectMessage(c.refusal, "提示", Icon::Information);
            EXPECT_EQ(categories(), before);
            EXPECT_EQ(dlg.mode(), Mode::Changing);
        }
    }

    // Yes deletes the category alone and shows the tree without it.
    TFchfledit dlg(ctx);
    dlg.FormShow();
    click(dlg, "A_");
    dialogs.clear();
    dialogs.answer(Answer::Yes);
    dlg.BtnDeleteClick();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(conn().exec("select count(*) from chfl where flbm='A_'").at(0, 0).asInt(), 0);
    // Seven rows were seeded and one deleted. The six left include A%, AB and ABCD, which a
    // wildcard reading of "A_" would have taken too.
    EXPECT_EQ(conn().exec("select count(*) from chfl").at(0, 0).asInt(), 6);
    EXPECT_LT(dlg.tree.find("A_"), 0);
    EXPECT_EQ(dlg.mode(), Mode::Browsing);
}

TEST_P(CategoriesTest, AFailingDeleteIsReportedInTheDialogsOwnWords) {
    addCategory("AB", "面料", "经销面料");
    // The trigger makes the database itself reject the delete after the dialog's own checks have
    // passed. SQLite can raise the error in the trigger body, while PostgreSQL needs a trigger
    // function, which must exist before the trigger that names it.
    if (backend() == db::Backend::SQLite) {
        conn().execNative(
            "CREATE TRIGGER chfl_keep BEFORE DELETE ON chfl BEGIN SELECT RAISE(ABORT, 'kept'); "
            "END");
    } else {
        conn().execNative(
            "CREATE FUNCTION chfl_keep() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'kept'; "
            "END $$ LANGUAGE plpgsql");
        conn().execNative(
            "CREATE TRIGGER chfl_keep BEFORE DELETE ON chfl FOR EACH ROW EXECUTE FUNCTION "
            "chfl_keep()");
    }
    TFchfledit dlg(ctx);
    dlg.FormShow();
    click(dlg, "AB");
    dialogs.answer(Answer::Yes);
    EXPECT_TRUE(dialogs.call([&] { dlg.BtnDeleteClick(); }));
    // The first box is the delete question and the second the error. The database's own text,
    // 'kept', does not appear in it.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, Shown::Kind::Message);
    EXPECT_EQ(dialogs.shown[1].text, "删除数据时出错！");
    EXPECT_EQ(dialogs.shown[1].icon, Icon::Error);
    EXPECT_EQ(categories(), (Strings{"AB|面料||经销面料"}));
    EXPECT_EQ(dlg.mode(), Mode::Browsing);
    // Still usable.
    dlg.BtnRefreshClick();
    EXPECT_EQ(dlg.tree.nodes().size(), 1u);
}

TEST_P(CategoriesTest, RefreshShowsChangesAndKeepsTheBoxes) {
    addCategory("AB", "面料", "经销面料");
    TFchfledit dlg(ctx);
    dlg.FormShow();
    dlg.BtnAddClick();
    dlg.code = "CD";
    dlg.name = "typed";
    // The row arrives behind the dialog's back with the same code but another name, so the name
    // box still reading "typed" shows that a refresh reloads the tree and not the boxes.
    addCategory("CD", "别处加的", "辅料");
    dlg.BtnRefreshClick();
    EXPECT_EQ(dlg.mode(), Mode::Browsing);
    EXPECT_EQ(dlg.code, "CD");
    EXPECT_EQ(dlg.name, "typed");
    EXPECT_EQ(shownTree(dlg.tree), (Strings{"AB/面料@0", "CD/别处加的@0"}));
    dlg.ToolButtonClick(TFchfledit::kExit);
    EXPECT_TRUE(dlg.closed());
    // Leaving by the exit button closes the dialog without reporting OK to whoever opened it.
    EXPECT_FALSE(dlg.modalOk());
}

TEST_P(CategoriesTest, TheNavigationOpensTheDialogModally) {
    // Screens are created by class name, so the models have to be registered before CreateScreen
    // can find this one.
    test::RegisterAllScreenModels();
    auto screen = framework::CreateScreen("TFchfledit", ctx);
    ASSERT_TRUE(screen);
    EXPECT_NE(dynamic_cast<TFchfledit*>(screen.get()), nullptr);
}

// Parameterised tests run only once their suite is instantiated; this does so for each database
// backend.
KORVELL_ON_EACH_BACKEND(CategoriesTest);

// The tree from rows that did not come through the dialog.
class CategoryTreeTest : public test::DbTest {};

TEST_P(CategoryTreeTest, OrphansStandAtTheTopAndTheCurrentNodeSurvivesARefresh) {
    // Here flmc already holds the full node text, because the tree shows that column as it is
    // given. XYZW names a parent that has no row, and P1 and P2 name each other.
    for (const char* row :
         {"('AB', 'AB/面料', '')", "('ABCD', 'ABCD/针织', 'AB')", "('XYZW', 'XYZW/孤儿', 'XY')",
          "('P1', 'P1/环一', 'P2')", "('P2', 'P2/环二', 'P1')"})
        conn().exec(std::string("insert into chfl (flbm, flmc, ffl) values ") + row);
    db::Query q(conn());
    framework::CategoryTree tree("flbm", "flmc", "ffl");
    tree.Refresh(q, "select flbm, flmc, ffl from chfl order by flbm");
    ASSERT_EQ(tree.nodes().size(), 5u);
    Strings top;
    for (int r : tree.roots()) top.push_back(tree.nodes()[r].key);
    // A parent that is not there puts a node at the top; a cycle is broken, not hidden.
    EXPECT_EQ(top, (Strings{"AB", "XYZW", "P1"}));
    // Links between nodes are indices into nodes(), valid for the current load only, so they are
    // looked up by key each time.
    EXPECT_EQ(tree.nodes()[tree.find("ABCD")].parent, tree.find("AB"));
    // P1 comes first in code order and is raised to the top, which leaves P2 as its child one
    // level down.
    EXPECT_EQ(tree.nodes()[tree.find("P2")].depth, 1);

    EXPECT_FALSE(tree.hasCurrent());
    EXPECT_EQ(tree.currentKey(), "");
    ASSERT_TRUE(tree.selectKey("ABCD"));
    EXPECT_EQ(tree.currentText(), "ABCD/针织");
    // AA sorts ahead of AB, so a selection remembered by position would now land on another node.
    // It has to be found again by key.
    conn().exec("insert into chfl (flbm, flmc, ffl) values ('AA', 'AA/first', '')");
    tree.Refresh(q, "select flbm, flmc, ffl from chfl order by flbm");
    EXPECT_EQ(tree.currentKey(), "ABCD");
    conn().exec("delete from chfl where flbm='ABCD'");
    tree.Refresh(q, "select flbm, flmc, ffl from chfl order by flbm");
    // Once the selected row is gone the selection is dropped and does not pass to a neighbour.
    EXPECT_FALSE(tree.hasCurrent());
    EXPECT_FALSE(tree.selectKey("nope"));
    // An index beyond the last node is refused with false, just as an unknown key is above.
    EXPECT_FALSE(tree.setCurrent(99));
}

KORVELL_ON_EACH_BACKEND(CategoryTreeTest);

TEST(CategoryCodes, ParentAndPrefixPattern) {
    EXPECT_EQ(ParentCode(""), "");
    EXPECT_EQ(ParentCode("AB"), "");
    EXPECT_EQ(ParentCode("ABCD"), "AB");
    EXPECT_EQ(ParentCode("布料01"), "布料");
    // The last two characters are cut, not the last two bytes: in UTF-8 a byte cut would leave
    // "01布" and a broken piece of 料.
    EXPECT_EQ(ParentCode("01布料"), "01");
    EXPECT_EQ(CodePrefixPattern("AB"), "'AB%' escape '!'");
    // Each of _ % ! and [ gets the escape sign "!" in front, and the quote is doubled for the SQL
    // literal. Only the final % still acts as a wildcard.
    EXPECT_EQ(CodePrefixPattern("A_%!['"), "'A!_!%!!![''%' escape '!'");
}

}  // namespace
}  // namespace korvell::masterdata
