// The code/name box: entering cuts to the code, leaving shows "code/name", the button runs a
// picker and takes its answer.

#include "framework/code_name_edit.h"

#include <gtest/gtest.h>

#include "db/quoting.h"
#include "shell/shell_fixture.h"

namespace korvell::framework {
namespace {

// A picker that only exists for these tests.
class StandInPicker : public ScreenModel {
  public:
    using ScreenModel::ScreenModel;
    std::string screenClass() const override { return "TFcodeNamePicker"; }
};

class CodeNameEditTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        connect();
        for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
                 {"M1", "精梳棉纱"}, {"M2", "涤纶纱"}, {"O'Neil", "带引号的纱"}})
            conn().exec("insert into clda (clbm, clmc, dw) values (" + db::quoteLiteral(code) +
                        ", " + db::quoteLiteral(name) + ", '公斤')");
    }

    CodeNameEdit yarnBox() {
        return CodeNameEdit({"V_clda", "材料编码", "材料名称"}, "TFcodeNamePicker", "棉纱");
    }

    test::ScopedScreen picker{
        "TFcodeNamePicker", [](AppContext& c) {
            return std::unique_ptr<ScreenModel>(std::make_unique<StandInPicker>(c));
        }};
};

TEST_P(CodeNameEditTest, EnteringCutsToTheCodeAndLeavingShowsCodeAndName) {
    struct Case {
        std::string typed, onEnter, onLeave;
    };
    const std::vector<Case> cases = {
        {"M1/精梳棉纱", "M1", "M1/精梳棉纱"},
        {"M1", "M1", "M1/精梳棉纱"},                    // a bare code is already the code
        {"M2/a stale name", "M2", "M2/涤纶纱"},         // the name is looked up again
        {"O'Neil/x/y", "O'Neil", "O'Neil/带引号的纱"},  // cut at the first "/"
        {"NOPE", "NOPE", "NOPE/"},                      // no such material: the code and "/"
        {"", "", "/"},                                  // an empty box becomes "/"
        {"m1", "m1", "m1/精梳棉纱"},                    // one code whatever its letter case
    };
    for (const Case& c : cases) {
        CodeNameEdit box = yarnBox();
        box.text = c.typed;
        box.Enter();
        EXPECT_TRUE(box.focused());
        EXPECT_EQ(box.text, c.onEnter) << c.typed;
        box.Exit(dm);
        EXPECT_FALSE(box.focused());
        EXPECT_EQ(box.text, c.onLeave) << c.typed;
        EXPECT_EQ(box.code(), c.onEnter) << c.typed;
    }
}

// Every archive's box finds its record by a code typed in another letter case, and keeps the
// code as typed.
TEST_P(CodeNameEditTest, ACodeInAnotherLetterCaseFindsItsRecordInEveryArchive) {
    conn().exec("insert into khda (khbm, khmc) values ('C001', '客户甲')");
    conn().exec("insert into gysda (gysbm, gysmc) values ('g01', '华纺')");
    struct Case {
        CodeNameLookup lookup;
        std::string typed, shown;
    };
    const std::vector<Case> cases = {
        {{"V_khda", "客户编码", "客户名称"}, "c001", "c001/客户甲"},
        {{"V_gysda", "供应商编码", "供应商名称"}, "G01", "G01/华纺"},
        {{"V_clda", "材料编码", "材料名称"}, "o'NEIL", "o'NEIL/带引号的纱"},
        {{"clda", "clbm", "clmc"}, "m2", "m2/涤纶纱"},
    };
    for (const Case& c : cases) {
        CodeNameEdit box(c.lookup, "");
        box.text = c.typed;
        box.Exit(dm);
        EXPECT_EQ(box.text, c.shown) << c.lookup.table;
    }
}

// A customer's or supplier's name typed where the code goes finds its record as the code
// does; a name two records share, or one of no record, stays as typed.
TEST_P(CodeNameEditTest, ANameTypedForTheCodeFindsItsRecord) {
    conn().exec(
        "insert into khda (khbm, khmc) values ('C001', '远东服饰'), ('C002', '同名'), "
        "('C003', '同名')");
    conn().exec("insert into gysda (gysbm, gysmc) values ('G01', '华纺')");
    struct Case {
        CodeNameLookup lookup;
        std::string typed, shown;
    };
    const CodeNameLookup customers{"V_khda", "客户编码", "客户名称"};
    const std::vector<Case> cases = {
        {customers, "远东服饰", "C001/远东服饰"},
        {customers, " 远东服饰 ", "C001/远东服饰"},
        {{"V_gysda", "供应商编码", "供应商名称"}, "华纺", "G01/华纺"},
        {customers, "同名", "同名/"},
        {customers, "远东", "远东/"},
        {customers, "c002", "c002/同名"},  // a code stays a code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CodeNameEdit box(c.lookup, "");
        box.Enter();
        box.text = c.typed;
        box.Exit(dm);
        EXPECT_EQ(box.text, c.shown);
    }

    // The picker, too, gets the code of the name typed.
    CodeNameEdit box(customers, "TFcodeNamePicker");
    box.Enter();
    box.text = "远东服饰";
    std::string searched;
    dialogs.onModal("TFcodeNamePicker", [&](ScreenModel& s) {
        searched = s.state().PickResult;
        s.Close();
    });
    box.ButtonClick(ctx);
    EXPECT_EQ(searched, "C001");
}

TEST_P(CodeNameEditTest, ThePickerGetsTheCodeAndTheFilterAndItsAnswerIsShown) {
    CodeNameEdit box = yarnBox();
    box.text = "M1/精梳棉纱";
    std::string before;
    box.beforePick = [&](state::SharedState& s) { before = s.PickResult + "|" + s.MaterialFilter; };
    state.MaterialFilter = "非棉纱";
    std::string seen;
    dialogs.onModal("TFcodeNamePicker", [&](ScreenModel& s) {
        seen = s.state().PickResult + "|" + s.state().MaterialFilter;
        s.state().PickResult = "M2";
        s.Close(true);
    });
    EXPECT_TRUE(box.ButtonClick(ctx));
    EXPECT_EQ(seen, "M1|棉纱");  // the code, not "code/name"; the owner's filter
    EXPECT_EQ(before, "M1|棉纱");
    // Not focused: the answer shows at once as code/name.
    EXPECT_EQ(box.text, "M2/涤纶纱");
    EXPECT_EQ(box.code(), "M2");

    // Focused: the code stays as it is until the box is left.
    box.Enter();
    dialogs.onModal("TFcodeNamePicker", [](ScreenModel& s) {
        s.state().PickResult = "O'Neil";
        s.Close(true);
    });
    EXPECT_TRUE(box.ButtonClick(ctx));
    EXPECT_EQ(box.text, "O'Neil");
    box.Exit(dm);
    EXPECT_EQ(box.text, "O'Neil/带引号的纱");
    EXPECT_EQ(dialogs.modalRuns,
              (std::vector<std::string>{"TFcodeNamePicker", "TFcodeNamePicker"}));
}

TEST_P(CodeNameEditTest, ClosingThePickerWithoutAChoiceKeepsWhatWasTyped) {
    CodeNameEdit box = yarnBox();
    box.Enter();
    box.text = "精梳";  // part of a name typed as the search text
    dialogs.onModal("TFcodeNamePicker", [](ScreenModel& s) { s.Close(false); });
    EXPECT_FALSE(box.ButtonClick(ctx));
    EXPECT_EQ(state.PickResult, "精梳");
    EXPECT_EQ(box.text, "精梳");
}

TEST_P(CodeNameEditTest, WithoutAPickerTheButtonDoesNothing) {
    CodeNameEdit unset({"V_clda", "材料编码", "材料名称"}, "");
    unset.text = "M1/精梳棉纱";
    state.PickResult = "unchanged";
    EXPECT_FALSE(unset.ButtonClick(ctx));

    CodeNameEdit unknown({"V_clda", "材料编码", "材料名称"}, "TFnoSuchPicker", "棉纱");
    unknown.text = "M1/精梳棉纱";
    EXPECT_FALSE(unknown.ButtonClick(ctx));
    EXPECT_EQ(unknown.text, "M1/精梳棉纱");
    EXPECT_EQ(state.PickResult, "unchanged");
    EXPECT_TRUE(dialogs.modalRuns.empty());
}

TEST_P(CodeNameEditTest, SetCodeShowsTheCodeWithItsName) {
    CodeNameEdit box = yarnBox();
    box.setCode(dm, "M1");
    EXPECT_EQ(box.text, "M1/精梳棉纱");
    box.clear();
    EXPECT_EQ(box.text, "");
    EXPECT_EQ(CodeNameEdit::Display(dm, {"clda", "clbm", "clmc"}, "M2"), "M2/涤纶纱");
}

KORVELL_ON_EACH_BACKEND(CodeNameEditTest);

}  // namespace
}  // namespace korvell::framework
