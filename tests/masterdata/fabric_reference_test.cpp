/*
 * Tests the list and edit screens that tie outsourced fabrics to their yarns in table wxdzb. The
 * fixture seeds four materials; the tests put lines in by SQL or through the editor, act on the
 * screens, then read the table back to see what was really stored. The screens pass values through
 * the shared state: EditMode and PickResult are set before an editor or picker opens, and the
 * picker answers in PickResult. Scripts for modal screens have to be registered before the click
 * that opens the screen, because that click runs them.
 */
#include "masterdata/fabric_reference.h"

#include <gtest/gtest.h>

#include "masterdata/archive_test_support.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;
using framework::ScreenModel;

// The material picker's class; the tests answer it through the scripted dialogs, so a stand-in
// serves while the real picker is not registered.
class PickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    // Has to match the key the picker member registers below and the name the tests give to
    // onModal.
    std::string screenClass() const override { return "TFcldasel"; }
};

// Ordering by id puts the rows in the order they were inserted. The id itself is left out, so the
// expected texts do not depend on the numbers a backend hands out.
constexpr const char* kAllLines = "select mlbm, msbm, msgs, msbl from wxdzb order by id";

// The list member is built with the fixture object, before SetUp adds the materials. Tests
// therefore add their lines first and call FormShow afterwards.
class FabricReferenceTest : public test::ArchiveTest {
  protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        addMaterial("W001", "外协平纹", "180g", "外协面料");
        // The quote would end an SQL literal early, and the rest would act as a pattern under
        // LIKE. Where brackets form a character set, this code taken as a pattern matches W'2 but
        // not itself.
        addMaterial("W'[2]%", "外协罗纹", "220g", "外协面料");
        addMaterial("Y001", "精梳棉纱", "32S", "棉纱");
        addMaterial("Y002", "氨纶丝", "40D", "棉纱");
    }

    void addMaterial(const std::string& code, const std::string& name, const std::string& gauge,
                     const std::string& type) {
        conn().exec("insert into clda (clbm, clmc, clgg, dylx) values (" + db::quoteLiteral(code) +
                    ", " + db::quoteLiteral(name) + ", " + db::quoteLiteral(gauge) + ", " +
                    db::quoteLiteral(type) + ")");
    }
    // Writes to the table directly, past the editor's checks, and gives no id because the table
    // assigns it.
    void addLine(const std::string& fabric, const std::string& yarn, double coefficient,
                 double share) {
        conn().exec("insert into wxdzb (mlbm, msbm, msgs, msbl) values (" +
                    db::quoteLiteral(fabric) + ", " + db::quoteLiteral(yarn) + ", " +
                    db::formatNumber(coefficient) + ", " + db::formatNumber(share) + ")");
    }

    // An editor in add mode, shown, with a valid line typed in.
    std::unique_ptr<TFwxdzbEdit> adding(const std::string& fabric = "W001",
                                        const std::string& yarn = "Y001") {
        // The mode is set before the editor exists, and the fields are filled after FormShow, as a
        // person would. The values pass every check, so a test changes just the field it is about.
        // The editor does not run modally here, which lets the caller inspect it after a save.
        state.EditMode = "新增";
        auto e = std::make_unique<TFwxdzbEdit>(ctx);
        e->FormShow();
        e->Fabric.text = fabric;
        e->Yarn.text = yarn;
        e->Coefficient = 1.05;
        e->Share = 50;
        return e;
    }

    // The script is copied into the handler because it runs later, when the list opens the editor.
    // Test variables it captures by reference must still be alive then. The cast throws if another
    // kind of screen arrives.
    void onEditor(std::function<void(TFwxdzbEdit&)> script) {
        dialogs.onModal("TFwxdzbEdit",
                        [script](ScreenModel& s) { script(dynamic_cast<TFwxdzbEdit&>(s)); });
    }

    test::ScopedScreen picker{
        "TFcldasel", [](framework::AppContext& c) { return std::make_unique<PickerStandIn>(c); }};
    TFwxdzbEditlb list{ctx};
};

TEST_P(FabricReferenceTest, FabricsOnTheLeftLinesOfTheClickedFabricOnTheRight) {
    addLine("W001", "Y001", 1.05, 95);
    addLine("W001", "Y002", 1, 5);
    addLine("W'[2]%", "Y001", 1.1, 100);
    list.FormShow();
    EXPECT_EQ(list.caption(), "FwxdzbEditlb");

    std::vector<std::string> captions;
    for (const auto& c : list.fabricGrid.columns) captions.push_back(c.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"面料编码", "面料名称", "面料规格"}));
    // Three lines but two rows: a fabric appears once, however many yarns it has.
    EXPECT_EQ(list.QFabric().recordCount(), 2);

    // The line grid starts empty; 修改 and 删除 have nothing to act on.
    EXPECT_FALSE(list.QEdit().active());
    EXPECT_TRUE(list.grid.columns.empty());
    // No fabric was clicked, so there is no line to focus. Both buttons must answer with their own
    // message, and the editor must not open.
    list.ModifyClick();
    list.DeleteClick();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"请选择记录再修改！", "请选择记录！"}));
    EXPECT_TRUE(dialogs.modalRuns.empty());

    // A click on a fabric (a code with a quote, brackets and a percent sign) shows its lines,
    // id hidden like the other lists.
    focusRow(list.QFabric(), "面料编码", "W'[2]%");
    // The click reads the focused row of QFabric, so the row is focused first.
    list.FabricGridClick();
    ASSERT_EQ(list.QEdit().recordCount(), 1);
    // A line stores codes alone; both names are looked up among the materials.
    EXPECT_EQ(list.QEdit().field("面料名称").asString(), "外协罗纹");
    EXPECT_EQ(list.QEdit().field("棉纱名称").asString(), "精梳棉纱");
    ASSERT_FALSE(list.grid.columns.empty());
    EXPECT_EQ(list.grid.columns[0].caption, "id");
    EXPECT_TRUE(list.grid.columns[0].hidden);

    focusRow(list.QFabric(), "面料编码", "W001");
    list.FabricGridClick();
    // The second click replaces the lines shown before: two rows, not one plus two.
    EXPECT_EQ(list.QEdit().recordCount(), 2);
}

TEST_P(FabricReferenceTest, AddPicksTheMaterialsAndSavesLineAfterLine) {
    list.FormShow();
    // A leftover from some earlier screen. Add mode copies it into StatusPanel, yet saving still
    // inserts a new row.
    state.PickResult = "7";
    onEditor([&](TFwxdzbEdit& e) {
        EXPECT_EQ(e.caption(), "FwxdzbEdit");
        EXPECT_EQ(e.StatusPanel, "7");  // whatever the shared value held
        EXPECT_EQ(e.Fabric.text + e.Yarn.text, "");
        EXPECT_EQ(e.Coefficient, 0);
        EXPECT_EQ(e.focusedControl, TFwxdzbEdit::kYarn);

        // The fabric through the picker: it gets the code typed so far and the filter.
        dialogs.onModal("TFcldasel", [&](ScreenModel& p) {
            EXPECT_EQ(state.MaterialFilter, "外协面料");
            EXPECT_EQ(state.PickResult, "W0");
            // The picker hands back the bare code; the box adds the name itself, giving W001/外协平纹.
            state.PickResult = "W001";
            p.Close(true);
        });
        e.Fabric.text = "W0";
        // A failing ASSERT inside a script leaves the script alone, not the test, so the checks
        // after AddClick still run.
        ASSERT_TRUE(dialogs.call([&] { e.Fabric.ButtonClick(ctx); }));
        EXPECT_EQ(e.Fabric.text, "W001/外协平纹");

        // The yarn typed: entering cuts to the code, leaving shows code/name.
        e.Yarn.Enter();
        e.Yarn.text = "Y001";
        e.Yarn.Exit(dm);
        EXPECT_EQ(e.Yarn.text, "Y001/精梳棉纱");
        e.Coefficient = 1.05;
        e.Share = 60;
        ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        EXPECT_FALSE(e.closed());
        // Emptied for the next line; the share stays.
        EXPECT_EQ(e.Fabric.text + e.Yarn.text, "");
        EXPECT_EQ(e.Coefficient, 0);
        EXPECT_EQ(e.Share, 60);

        // The yarn box's picker lists yarns.
        dialogs.onModal("TFcldasel", [&](ScreenModel& p) {
            EXPECT_EQ(state.MaterialFilter, "棉纱");
            state.PickResult = "Y002";
            p.Close(true);
        });
        ASSERT_TRUE(dialogs.call([&] { e.Yarn.ButtonClick(ctx); }));
        e.Fabric.text = "W001";  // typed and saved without leaving the box
        e.Coefficient = 1;
        e.Share = 40;
        ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        // Saving in add mode leaves the editor open for the next line, so the script has to close
        // it.
        e.BtnCancelClick();
    });
    list.AddClick();
    EXPECT_EQ(state.EditMode, "新增");
    EXPECT_TRUE(dialogs.shown.empty());
    // The first line was saved from boxes reading code/name, the second from a fabric typed as a
    // bare code. Both store the part before the slash.
    EXPECT_EQ(rows(kAllLines), (std::vector<std::string>{"W001|Y001|1.05|60", "W001|Y002|1|40"}));
    // The fabric grid keeps what it showed on opening; the lines refresh.
    EXPECT_EQ(list.QFabric().recordCount(), 0);
    // No fabric was clicked, so these rows and the columns come from the refresh after the editor
    // closed.
    EXPECT_EQ(list.QEdit().recordCount(), 2);
    EXPECT_FALSE(list.grid.columns.empty());
}

// The limits apply to the number as shown with two decimals. A share of 0.004 shows as 0.00 and is
// refused as zero, 100.004 shows as 100.00 and is stored as 100, while 100.01 stays above the
// limit.
TEST_P(FabricReferenceTest, SharesAndCoefficientsAtTheirEdges) {
    struct Case {
        double coefficient, share;
        std::string message;  // empty: saved
        std::string focus;
        // Read for saved cases alone; refused ones leave it at 0.
        double storedShare = 0;
    };
    const Case cases[] = {
        {1.05, 0, "棉纱比例不能为0或大于100！！", TFwxdzbEdit::kShare},
        {1.05, 0.004, "棉纱比例不能为0或大于100！！", TFwxdzbEdit::kShare},  // shows 0.00
        {1.05, 100.01, "棉纱比例不能为0或大于100！！", TFwxdzbEdit::kShare},
        {1.05, 100, "", "", 100},
        {1.05, 100.004, "", "", 100},  // shows 100.00
        {1.05, -20, "", "", -20},      // not refused here
        {1.05, 0.01, "", "", 0.01},
        {0, 50, "棉纱公式不能为空！！", TFwxdzbEdit::kCoefficient},
        {0.004, 50, "棉纱公式不能为空！！", TFwxdzbEdit::kCoefficient},
        {-1.5, 50, "", "", 50},
        // The coefficient is tested first.
        {0, 0, "棉纱公式不能为空！！", TFwxdzbEdit::kCoefficient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coefficient) + " / " + std::to_string(c.share));
        // Every case saves the same pair W001/Y001, so a row left by an earlier case would be
        // refused as a duplicate.
        conn().exec("delete from wxdzb");
        dialogs.clear();
        auto e = adding();
        e->Coefficient = c.coefficient;
        e->Share = c.share;
        // FormShow has already placed the focus; clearing it proves that the refusal moved it.
        e->focusedControl.clear();
        e->BtnSaveClick();
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.shown.empty());
            db::ResultSet r = conn().exec("select msgs, msbl from wxdzb");
            ASSERT_EQ(r.rowCount(), 1u);
            EXPECT_DOUBLE_EQ(r.at(0, 0).asDouble(), c.coefficient);
            EXPECT_DOUBLE_EQ(r.at(0, 1).asDouble(), c.storedShare);
        } else {
            expectRefusal(c.message);
            EXPECT_EQ(e->focusedControl, c.focus);
            EXPECT_EQ(count("wxdzb"), 0);
        }
    }
}

// Leaving an empty box turns its text into "/", an empty code and an empty name. The checks must
// therefore look at the part before the slash, not at whether the text is empty. The duplicate
// check likewise compares codes, though the boxes hold code/name.
TEST_P(FabricReferenceTest, MissingMaterialsAndDuplicatePairsAreRefused) {
    addLine("W001", "Y001", 1, 50);
    struct Case {
        const char* what;
        std::string fabric, yarn;
        std::string message;
        std::string focus;  // after the refusal
    };
    const Case cases[] = {
        {"no fabric", "", "Y001", "外协面料不能为空！！", TFwxdzbEdit::kFabric},
        {"fabric box left empty", "/", "Y002", "外协面料不能为空！！", TFwxdzbEdit::kFabric},
        {"no yarn", "W001", "", "对应棉纱不能为空！！", TFwxdzbEdit::kYarn},
        {"yarn box left empty", "W001/外协平纹", "/", "对应棉纱不能为空！！", TFwxdzbEdit::kYarn},
        // The focus stays where it was.
        {"pair exists", "W001/外协平纹", "Y001/精梳棉纱", "对照表已经存在！！", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        auto e = adding(c.fabric, c.yarn);
        e->BtnSaveClick();
        expectRefusal(c.message);
        EXPECT_EQ(e->focusedControl, c.focus);
        EXPECT_FALSE(e->closed());
    }
    EXPECT_EQ(count("wxdzb"), 1);

    // The same yarn under another fabric is accepted.
    dialogs.clear();
    // The editor is gone after this statement; the stored row is what counts, and the awkward code
    // must come back unchanged.
    adding("W'[2]%", "Y001")->BtnSaveClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rows("select mlbm from wxdzb order by id"),
              (std::vector<std::string>{"W001", "W'[2]%"}));
}

TEST_P(FabricReferenceTest, ModifyLoadsTheLineAndSavesItBack) {
    addLine("W001", "Y001", 1.05, 50);
    addLine("W001", "Y002", 1, 50);
    list.FormShow();
    focusRow(list.QFabric(), "面料编码", "W001");
    list.FabricGridClick();
    focusRow(list.QEdit(), "棉纱编码", "Y002");
    // The list hands this id to the editor, which keeps it in StatusPanel as the key of the row to
    // update.
    const std::string id = list.QEdit().field("id").asString();

    // Saved unchanged: the row stays as it was.
    onEditor([&](TFwxdzbEdit& e) {
        EXPECT_EQ(e.StatusPanel, id);
        EXPECT_EQ(e.Fabric.text, "W001/外协平纹");
        EXPECT_EQ(e.Yarn.text, "Y002/氨纶丝");
        // The focus goes to no material box, which would cut its text to the bare code.
        EXPECT_EQ(e.focusedControl, TFwxdzbEdit::kCoefficient);
        EXPECT_EQ(e.Coefficient, 1);
        EXPECT_EQ(e.Share, 50);
        ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        EXPECT_TRUE(e.closed());
    });
    list.ModifyClick();
    EXPECT_EQ(rows(kAllLines), (std::vector<std::string>{"W001|Y001|1.05|50", "W001|Y002|1|50"}));

    // Changed into the other line's pair: not tested when changing.
    focusRow(list.QEdit(), "棉纱编码", "Y002");
    onEditor([&](TFwxdzbEdit& e) {
        // If the save read PickResult now, it would have no row to update. The id copied on
        // opening still points at the Y002 line.
        state.PickResult.clear();  // the status-bar copy decides
        e.Yarn.text = "Y001/精梳棉纱";
        e.Share = 45.5;
        ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        EXPECT_TRUE(e.closed());
    });
    list.ModifyClick();
    EXPECT_TRUE(dialogs.shown.empty());
    // Two lines now hold the pair W001/Y001, so the table itself does not forbid duplicates. The
    // shares add up to 95.5, which is accepted too.
    EXPECT_EQ(rows(kAllLines), (std::vector<std::string>{"W001|Y001|1.05|50", "W001|Y001|1|45.5"}));
    EXPECT_EQ(list.QEdit().recordCount(), 2);
}

TEST_P(FabricReferenceTest, DeleteAsksAndRefreshesTheLines) {
    addLine("W001", "Y001", 1, 50);
    addLine("W001", "Y002", 1, 50);
    list.FormShow();
    focusRow(list.QFabric(), "面料编码", "W001");
    list.FabricGridClick();

    focusRow(list.QEdit(), "棉纱编码", "Y002");
    dialogs.answer(Answer::Cancel);
    list.DeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    expectQuestion(dialogs.shown[0], "您是否确认删除这条记录？");
    EXPECT_EQ(count("wxdzb"), 2);

    // The row is focused again rather than trusting the focus to survive the cancelled delete.
    focusRow(list.QEdit(), "棉纱编码", "Y002");
    dialogs.answer(Answer::Ok);
    list.DeleteClick();
    EXPECT_EQ(rows("select msbm from wxdzb"), std::vector<std::string>{"Y001"});
    EXPECT_EQ(list.QEdit().recordCount(), 1);
    // The record of dialogs was not cleared in between: the cancelled question, the confirmed
    // question and the closing message.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, "删除完成");
}

// Tests written with TEST_P do not run until they are instantiated, which this line does for each
// backend.
KORVELL_ON_EACH_BACKEND(FabricReferenceTest);

}  // namespace
}  // namespace korvell::masterdata
