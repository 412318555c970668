#include <gtest/gtest.h>

#include <cmath>

#include "bom/bom_test_support.h"
#include "framework/grid_spec.h"
#include "state/comma_list.h"

namespace korvell::bom::test {
namespace {

using Lines = std::vector<std::string>;

// gridLines() joins the fields in this order, so the expected texts in the yarn split test must
// follow it.
const std::vector<std::string> kYarnFields = {"对应类型", "材料编码", "材料名称", "材料规格",
                                              "门幅",     "克重",     "数量",     "面料特征",
                                              "是否圆筒", "对应棉纱", "棉纱名称", "ddh"};

// Adds nothing to BomTest; it gives these tests a suite name of their own, by which they are
// instantiated for the backends at the end.
class BomEditorTest : public BomTest {};

// ---- 增行 and the yarn split ----

struct SplitCase {
    std::string name;
    std::vector<std::pair<std::string, std::vector<double>>> reference;  // yarn, {msgs, msbl}
    double quantity;
    std::vector<double> expected;  // yarn quantities in reference order; empty: refused
};

TEST_P(BomEditorTest, OutsourcedFabricSplitsIntoOneLinePerYarn) {
    // For 60/40 with quantity 2 the yarns are 2 × 1.2 × 60 / 100 = 1.44 and 2 × 1.1 × 40 / 100 =
    // 0.88. Shares adding up to 99.9 or 100.1 are refused, and so is a fabric without any
    // reference.
    const std::vector<SplitCase> cases = {
        {"60/40", {{"Y001", {1.2, 60}}, {"Y002", {1.1, 40}}}, 2, {1.44, 0.88}},
        {"50/30/20",
         {{"Y001", {1.05, 50}}, {"Y002", {1.05, 30}}, {"Y003", {1.05, 20}}},
         200,
         {105, 63, 42}},
        {"thirds",
         {{"Y001", {1, 33.3}}, {"Y002", {1, 33.3}}, {"Y003", {1, 33.4}}},
         1,
         {0.333, 0.333, 0.334}},
        {"99.9", {{"Y001", {1.2, 59.9}}, {"Y002", {1.1, 40}}}, 2, {}},
        {"100.1", {{"Y001", {1.2, 60.1}}, {"Y002", {1.1, 40}}}, 2, {}},
        {"none", {}, 2, {}},
    };
    int n = 0;
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a material of its own, FX1 to FX6, so the yarn references of one case do
        // not count towards the total of the next.
        const std::string code = "FX" + std::to_string(++n);
        addMaterial(code, "外协" + c.name, "规格" + c.name, "外协面料");
        for (const auto& [yarn, v] : c.reference) addReference(code, yarn, v[0], v[1]);

        dialogs.clear();
        auto e = editor("新增", "D2401-001");
        addLine(*e, code, c.quantity, "150", "180", "罗纹", "是");
        if (c.expected.empty()) {
            EXPECT_EQ(dialogs.messages(), Lines{"请补全外协对照表，并确认比例合计是100"});
            EXPECT_EQ(e->lines().recordCount(), 0);
            // The boxes keep what was typed.
            EXPECT_EQ(e->material.code(), code);
            EXPECT_EQ(e->Width, "150");
            EXPECT_EQ(e->Quantity, c.quantity);
            continue;
        }
        EXPECT_TRUE(dialogs.shown.empty());
        Lines expectedLines;
        // The fabric's own values, including its full quantity, repeat on each line; just the yarn
        // code and yarn name differ.
        for (const auto& [yarn, v] : c.reference)
            expectedLines.push_back("外协面料|" + code + "|外协" + c.name + "|规格" + c.name +
                                    "|150|180|" + db::formatNumber(c.quantity) + "|罗纹|是|" +
                                    yarn + "|" +
                                    (yarn == "Y001"   ? "精梳棉纱"
                                     : yarn == "Y002" ? "氨纶丝"
                                                      : "涤纶丝") +
                                    "|D2401-001");
        EXPECT_EQ(gridLines(*e, kYarnFields), expectedLines);
        db::Query& q = e->lines();
        int i = 0;
        for (q.first(); !q.eof(); q.next(), ++i) {
            const auto& v = c.reference[i].second;
            // Exactly the floating-point product in the stated order, unrounded.
            EXPECT_EQ(q.field("棉纱数量").asDouble(), c.quantity * v[0] * v[1] / 100);
            // The decimal figures in the table are not exact in binary, so this comparison allows
            // for rounding noise, unlike the one above it.
            EXPECT_NEAR(q.field("棉纱数量").asDouble(), c.expected[i], 1e-9);
            // A new line has no number yet; numbers are given when the bill is saved.
            EXPECT_TRUE(q.field("id").isNull());
        }
        // The boxes are emptied for the next line.
        EXPECT_EQ(e->material.text, "");
        // The four texts joined are empty only if each of them is.
        EXPECT_EQ(e->Width + e->Weight + e->Feature + e->Tubular, "");
        EXPECT_EQ(e->Quantity, 0);
    }
}

TEST_P(BomEditorTest, YarnQuantitiesShowInTheGridFormatAndAreStoredUnrounded) {
    auto e = editor("新增", "D2401-001");
    addReference("F009", "Y001", 1.17, 100);
    addMaterial("F009", "双面布", "", "外协面料");
    addLine(*e, "F009", 0.35);
    const framework::GridSpec& g = e->grid;
    // Looks a column up by its field. ADD_FAILURE records the failure without stopping, so a
    // default column has to be returned after it.
    auto column = [&](const std::string& f) {
        for (const auto& c : g.columns)
            if (c.field == f) return c;
        ADD_FAILURE() << f;
        return framework::GridColumn{};
    };
    std::vector<std::string> captions;
    for (const auto& c : g.columns) captions.push_back(c.caption);
    EXPECT_EQ(captions, (Lines{"对应类型", "材料编码", "材料名称", "材料规格", "面料特征",
                               "是否圆筒", "门幅", "克重", "数量", "对应棉纱", "棉纱名称",
                               "棉纱数量", "名称", "部位", "颜色", "尺寸", "ddh", "id"}));
    // Written with the factors in the editor's order, quantity × msgs × msbl / 100, because the
    // stored value is compared with it exactly further down.
    const double yarn = 0.35 * 1.17 * 100 / 100;
    EXPECT_EQ(framework::FormatNumber(yarn, column("棉纱数量").displayFormat), "0.4095");
    // Quantities read as a person writes them: up to four decimals, no trailing zeros.
    const struct {
        const char* field;
        double value;
        const char* shown;
    } shown[] = {{"数量", 0.35, "0.35"},
                 {"数量", 2, "2"},
                 {"数量", 1234.5, "1,234.5"},
                 {"棉纱数量", 0.29930000000000001, "0.2993"},
                 {"棉纱数量", 10.0004412375, "10.0004"},
                 {"棉纱数量", 0.00004, "0"}};
    for (const auto& c : shown)
        EXPECT_EQ(framework::FormatNumber(c.value, column(c.field).displayFormat), c.shown)
            << c.field << " " << c.value;
    ASSERT_TRUE(save(*e));
    // The grid showed 0.4095, but the table must hold the full product, so rounding stays a matter
    // of display.
    EXPECT_EQ(conn().exec("select mssl from boms").at(0, 0).asDouble(), yarn);
}

TEST_P(BomEditorTest, AddLineRefusals) {
    struct Case {
        std::string code;
        double quantity;
        std::string message;
    };
    // Each case has one thing wrong: no quantity, no code, or a code that is not in the materials.
    for (const Case& c : {Case{"M001", 0, "要输入数量"}, Case{"", 1.5, "请输入料号"},
                          Case{"NOPE", 1.5, "料号不存在，请重新输入！"}}) {
        SCOPED_TRACE(c.message);
        dialogs.clear();
        auto e = editor("新增", "D2401-001");
        addLine(*e, c.code, c.quantity);
        EXPECT_EQ(dialogs.messages(), Lines{c.message});
        EXPECT_EQ(e->lines().recordCount(), 0);
        // After a refusal the boxes keep what was typed, so the person can correct it instead of
        // typing it all again.
        EXPECT_EQ(e->Quantity, c.quantity);
        EXPECT_EQ(e->material.code(), c.code);
    }
    // A plain material is one line without yarn; a negative quantity is the person's business.
    dialogs.clear();
    auto e = editor("新增", "D2401-001");
    addLine(*e, "A001", -2, "", "", "", "");
    EXPECT_EQ(gridLines(*e, {"对应类型", "材料编码", "材料名称", "材料规格", "数量", "对应棉纱",
                             "棉纱数量"}),
              Lines{"辅料|A001|纽扣|18L|-2||"});
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---- the description ----

TEST(LineDescription, EmptyPartsLeaveTheirBlanks) {
    struct Case {
        std::string feature, yarn, width, weight, expected;
    };
    // The three blanks between the four parts stay whatever is missing. With nothing filled in the
    // result is just those three blanks; with a width alone, two stand before it and one after.
    // 有效门幅, 克重 and G/M2 appear only with their number.
    for (const Case& c : {
             Case{"", "", "150", "200", "  有效门幅150 克重200G/M2"},
             Case{"", "", "", "200", "   克重200G/M2"},
             Case{"", "", "150", "", "  有效门幅150 "},
             Case{"", "", "", "", "   "},
             Case{"罗纹", "精梳棉纱", "160", "220", "罗纹 精梳棉纱 有效门幅160 克重220G/M2"},
             Case{"罗纹", "", "", "", "罗纹   "},
             Case{"", "氨纶丝", "", "", " 氨纶丝  "},
         }) {
        EXPECT_EQ(LineDescription(c.feature, c.yarn, c.width, c.weight), c.expected);
    }
}

TEST_P(BomEditorTest, SaveStoresTheDescriptionOfEveryLine) {
    auto e = editor("新增", "D2401-001");
    addLine(*e, "A001", 4, "", "", "", "");            // nothing but blanks
    addLine(*e, "M001", 1.2, "150", "200", "", "否");  // width and weight
    addLine(*e, "M001", 1.2, "", "200", "平纹", "");   // no width
    // F001 is split into two yarns, so four additions give five stored rows, and each of its rows
    // names its own yarn.
    addLine(*e, "F001", 2, "160", "220", "罗纹", "是");
    ASSERT_TRUE(save(*e));
    EXPECT_EQ(
        rows("select mc from boms order by id"),
        (Lines{"   ", "  有效门幅150 克重200G/M2", "平纹   克重200G/M2",
               "罗纹 精梳棉纱 有效门幅160 克重220G/M2", "罗纹 氨纶丝 有效门幅160 克重220G/M2"}));
}

// ---- 保存 ----

TEST_P(BomEditorTest, AddModeSavesHeaderRouteAllowancesAndNumberedLines) {
    // Entered out of order, 2, 0, 1, so the route below proves that the steps are sorted by their
    // number.
    addRouteStep("D2401-001", 2, "整烫");
    addRouteStep("D2401-001", 0, "裁剪");
    addRouteStep("D2401-001", 1, "缝制 车间");
    state.EditMode = "新增";
    // No order is given to the editor; it is picked later in the test, after the first line has
    // been added.
    TFbomlredit e(ctx);
    e.FormShow();
    EXPECT_TRUE(e.orderEnabled);
    EXPECT_EQ(e.focusedControl, TFbomlredit::kOrderBox);
    // The allowance editors show 0.00, not blank.
    for (const auto* v : {&e.fc, &e.rs, &e.zs, &e.zb, &e.lsdx}) EXPECT_EQ(*v, 0.0);
    // A line typed before the order was chosen still goes to that order.
    addLine(e, "M001", 1.2);
    e.OrderBox = "T恤";
    // Plays the order picker: the choice comes back through the shared PickResult, and Close(true)
    // tells the editor that something was picked.
    dialogs.onModal("TFddSel", [](framework::ScreenModel& s) {
        s.state().PickResult = "D2401-001";
        s.Close(true);
    });
    e.RzButtonEdit1ButtonClick();
    EXPECT_EQ(e.OrderBox, "D2401-001");
    EXPECT_EQ(e.OrderLabel, "D2401-001");
    EXPECT_EQ(e.BulkStyleLabel, "DH-2401");
    EXPECT_EQ(e.ProductLabel, "男式T恤");
    // A step name with a blank in it is put in quotes within the comma-separated route.
    EXPECT_EQ(e.RouteLabel, "裁剪,\"缝制 车间\",整烫");

    addLine(e, "F001", 2);
    e.fc = 5;
    e.rs = 3;
    e.zs = std::nullopt;  // an empty editor
    e.zb = 1.1;
    e.lsdx = -0.5;
    ASSERT_TRUE(save(e));
    EXPECT_EQ(dialogs.messages(), Lines{"保存完成"});
    EXPECT_TRUE(e.closed());
    EXPECT_TRUE(e.modalOk());
    EXPECT_EQ(state.PickResult, "男式T恤");

    // The emptied zs is stored as nothing, not as 0, which gives the two adjacent bars after the
    // 3.
    EXPECT_EQ(storedHeader("D2401-001"), Lines{"裁剪,\"缝制 车间\",整烫|5|3||1.1|-0.5"});
    EXPECT_EQ(rows("select fc, rs, zs from xsdd where djh='D2401-001'"), Lines{"5|3|"});
    // The allowances are also copied to the order in xsdd; another order must keep its empty ones.
    EXPECT_EQ(rows("select fc, rs, zs from xsdd where djh='D2401-002'"), Lines{"||"});
    // Numbering follows the order in which the lines were added, and the split fabric takes one
    // number per yarn, here 2 and 3.
    EXPECT_EQ(rows("select id, ddh, clbm, dyms from boms order by id"),
              (Lines{"1|D2401-001|M001|", "2|D2401-001|F001|Y001", "3|D2401-001|F001|Y002"}));
}

TEST_P(BomEditorTest, SaveWithoutAnOrderWritesNothing) {
    addRouteStep("D2401-001", 0, "裁剪");
    auto e = editor("新增", "D2401-001");
    addLine(*e, "M001", 1);
    // The picker closed without a pick: no order is chosen any more, and the box and the labels
    // say so.
    e->OrderBox = "DH";
    dialogs.onModal("TFddSel", [](framework::ScreenModel& s) { s.Close(); });
    e->RzButtonEdit1ButtonClick();
    EXPECT_EQ(e->OrderBox, "");
    EXPECT_EQ(e->OrderLabel, "");
    EXPECT_EQ(e->BulkStyleLabel + e->ProductLabel + e->RouteLabel, "");
    // Cleared first, so that the focus found afterwards can come only from the refused save.
    e->focusedControl.clear();
    ASSERT_TRUE(save(*e));
    EXPECT_EQ(dialogs.messages(), Lines{"请选择订单号"});
    EXPECT_EQ(e->focusedControl, TFbomlredit::kOrderBox);
    EXPECT_FALSE(e->closed());
    EXPECT_EQ(count("bom") + count("boms"), 0);
}

TEST_P(BomEditorTest, ModifyKeepsIdsAndNumbersNewLinesAboveTheGreatest) {
    storeBill("D2401-001", {1, 2, 3, 4});
    conn().exec("update boms set bw='大身', ys='红色', cm='S,M' where id=2");
    auto e = editor("修改", "D2401-001");
    EXPECT_FALSE(e->orderEnabled);
    EXPECT_EQ(e->OrderBox, "D2401-001");
    EXPECT_EQ(e->BulkStyleLabel, "DH-2401");
    EXPECT_EQ(e->ProductLabel, "男式T恤");
    EXPECT_EQ(e->RouteLabel, "裁剪,缝制");
    EXPECT_EQ(*e->fc, 5);
    EXPECT_EQ(*e->lsdx, 0.5);
    EXPECT_EQ(gridLines(*e, {"id", "材料名称", "材料规格", "部位", "颜色", "尺寸"}),
              (Lines{"1|汗布|180cm|||", "2|汗布|180cm|大身|红色|S,M", "3|汗布|180cm|||",
                     "4|汗布|180cm|||"}));
    EXPECT_FALSE(e->lineAllocated(0));
    EXPECT_TRUE(e->lineAllocated(1));

    focusLine(*e, "id", "3");
    e->BitBtn3Click();
    addLine(*e, "A001", 6, "", "");
    addLine(*e, "M001", 1.5);
    e->fc = std::nullopt;
    ASSERT_TRUE(save(*e));
    // Descriptions are made anew for all lines at saving, including those loaded from the table,
    // so none of storeBill's texts such as 旧1 remains.
    EXPECT_EQ(storedLines("D2401-001"),
              (Lines{"1|M001|1||||||平纹  有效门幅180 克重200G/M2",
                     "2|M001|2|||大身|红色|S,M|平纹  有效门幅180 克重200G/M2",
                     "4|M001|4||||||平纹  有效门幅180 克重200G/M2", "5|A001|6||||||   ",
                     "6|M001|1.5||||||  有效门幅150 克重180G/M2"}));
    EXPECT_EQ(storedHeader("D2401-001"), Lines{"裁剪,缝制||3|2|1.1|0.5"});

    // Reopened, the bill reads as saved; saving it unchanged keeps everything.
    dialogs.clear();
    auto again = editor("修改", "D2401-001");
    EXPECT_EQ(gridLines(*again, {"id"}), (Lines{"1", "2", "4", "5", "6"}));
    EXPECT_FALSE(again->fc.has_value());
    ASSERT_TRUE(save(*again));
    EXPECT_EQ(storedLines("D2401-001").size(), 5u);
    EXPECT_EQ(storedLines("D2401-001")[4], "6|M001|1.5||||||  有效门幅150 克重180G/M2");
}

TEST_P(BomEditorTest, AddModeReplacesABillWithoutPlansAndRefusesOneWithPlans) {
    storeBill("D2401-001", {1, 2, 3});
    storeBill("D2401-002", {1, 2});
    addPlanLine("D2401-002", 2);
    addPlanLine("D2401-001", 9);  // a plan line of no stored line does not hold the bill

    auto e = editor("新增", "D2401-001");
    addLine(*e, "A001", 2, "", "");
    ASSERT_TRUE(save(*e));
    // The three old lines are gone and numbering starts again at 1.
    EXPECT_EQ(storedLines("D2401-001"), Lines{"1|A001|2||||||   "});
    // A new bill's allowances start at zero; its route is the order's (none here).
    EXPECT_EQ(storedHeader("D2401-001"), Lines{"|0|0|0|0|0"});

    dialogs.clear();
    auto refused = editor("新增", "D2401-002");
    addLine(*refused, "A001", 2, "", "");
    // save() gives true although nothing is stored: a refusal is a message to the person, while
    // false goes with an error, as in the failure test further down.
    ASSERT_TRUE(save(*refused));
    EXPECT_EQ(dialogs.messages(), Lines{"该订单已经下达计划，不能重新录入BOM！"});
    EXPECT_FALSE(refused->closed());
    // The texts 旧1 and 旧2 show that the stored lines were not even rewritten.
    EXPECT_EQ(storedLines("D2401-002"), (Lines{"1|M001|1||||||旧1", "2|M001|2||||||旧2"}));
    EXPECT_EQ(storedHeader("D2401-002"), Lines{"裁剪,缝制|5|3|2|1.1|0.5"});
}

TEST_P(BomEditorTest, RemoveLineChecksPlansOnlyForStoredLinesInModifyMode) {
    storeBill("D2401-001", {1, 2});
    addPlanLine("D2401-001", 1);
    addPlanLine("D2401-002", 2);  // another order's plan on the same line number

    auto e = editor("修改", "D2401-001");
    // This line exists just in the editor and has no id, so there is no plan it could be tied to.
    addLine(*e, "A001", 1, "", "");
    focusLine(*e, "id", "1");
    e->BitBtn3Click();
    EXPECT_EQ(dialogs.messages(), Lines{"已经下达计划，无法删除！"});
    focusLine(*e, "id", "2");
    e->BitBtn3Click();
    focusLine(*e, "材料编码", "A001");
    e->BitBtn3Click();
    EXPECT_EQ(gridLines(*e, {"id"}), Lines{"1"});
    EXPECT_EQ(dialogs.messages().size(), 1u);

    // Add mode removes without asking the plans, whatever the ids.
    dialogs.clear();
    auto a = editor("新增", "D2401-001");
    addLine(*a, "A001", 1, "", "");
    addLine(*a, "M001", 1);
    a->lines().first();
    a->BitBtn3Click();
    EXPECT_EQ(gridLines(*a, {"材料编码"}), Lines{"M001"});
    EXPECT_TRUE(dialogs.shown.empty());
    // With no line the button does nothing.
    a->BitBtn3Click();
    // The press before this one took the remaining M001 line, so this one finds the list empty.
    a->BitBtn3Click();
    EXPECT_EQ(a->lines().recordCount(), 0);
}

TEST_P(BomEditorTest, SaveRefusesToDropALineThatGotAPlanMeanwhile) {
    storeBill("D2401-001", {1, 2});
    auto e = editor("修改", "D2401-001");
    focusLine(*e, "id", "2");
    e->BitBtn3Click();
    addPlanLine("D2401-001", 2);  // a planner was quicker
    ASSERT_TRUE(save(*e));
    EXPECT_EQ(dialogs.messages(), Lines{"已经下达计划，无法删除！"});
    EXPECT_EQ(storedLines("D2401-001").size(), 2u);
    EXPECT_FALSE(e->closed());
}

// ---- 颜色、尺寸、部位 ----

TEST_P(BomEditorTest, AllocationWritesOnlyTheTickedBoxes) {
    // The dialog is filled in the same way for each case; the three ticks alone decide which of
    // the old values are replaced.
    struct Case {
        std::string name;
        bool colours, sizes, part;
        std::string expected;  // 颜色|尺寸|部位 after the dialog
    };
    const std::vector<Case> cases = {
        {"all", true, true, true, "\"Navy Blue\",红色|XL,S|领口 O'Neil"},
        {"no colours", false, true, true, "旧色|XL,S|领口 O'Neil"},
        {"no sizes", true, false, true, "\"Navy Blue\",红色|旧码|领口 O'Neil"},
        {"no part", true, true, false, "\"Navy Blue\",红色|XL,S|旧部位"},
        {"none", false, false, false, "旧色|旧码|旧部位"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().exec("delete from bom");
        conn().exec("delete from boms");
        storeBill("D2401-001", {1, 2});
        conn().exec("update boms set ys='旧色', cm='旧码', bw='旧部位' where id=2");
        auto e = editor("修改", "D2401-001");
        focusLine(*e, "id", "2");
        onAllocation([&](TFbommxedit& d) {
            EXPECT_EQ(d.caption(), "Fbommxedit");
            EXPECT_EQ(d.OrderLabel, "D2401-001");
            EXPECT_TRUE(d.colours.ticked && d.sizes.ticked && d.partTicked);
            EXPECT_EQ(state.MatrixCategory + state.MatrixColumns + state.MatrixRows,
                      "sundersundersunder");
            d.colours.source = TFbommxedit::kColumns;
            d.SourceChange(d.colours);
            EXPECT_EQ(d.colours.candidates, (Lines{"红色", "Navy Blue", "O'Neil"}));
            // Navy Blue is taken before 红色, and the stored text keeps that order: titles are
            // listed as they were chosen, not as the matrix has them.
            d.colours.candidateIndex = 1;
            d.colours.MoveRight();
            d.colours.candidateIndex = 0;
            d.colours.MoveRight();
            d.sizes.source = TFbommxedit::kRows;
            d.SourceChange(d.sizes);
            d.sizes.candidateIndex = 0;
            d.sizes.MoveRight();  // S
            // Moving S away shifted the rest, leaving M at 0 and XL at 1.
            d.sizes.candidateIndex = 1;
            d.sizes.MoveRight();  // XL
            // XL is second among the chosen. MoveUp puts it before S, and the selection goes with
            // it to position 0.
            d.sizes.chosenIndex = 1;
            d.sizes.MoveUp();
            EXPECT_EQ(d.sizes.chosen, (Lines{"XL", "S"}));
            EXPECT_EQ(d.sizes.chosenIndex, 0);
            d.PartText = "领口 O'Neil";
            d.colours.ticked = c.colours;
            d.sizes.ticked = c.sizes;
            d.partTicked = c.part;
            d.BtnOkClick();
        });
        e->BitBtn4Click();
        // The first line stays empty, so the dialog wrote to the focused line only.
        EXPECT_EQ(gridLines(*e, {"颜色", "尺寸", "部位"}), (Lines{"||", c.expected}));
        EXPECT_TRUE(e->lineAllocated(1));
        EXPECT_EQ(e->lines().field("id").asString(), "2");  // the focus stays on the line
        ASSERT_TRUE(save(*e));
        EXPECT_EQ(rows("select ys, cm, bw from boms where id=2"), Lines{c.expected});
    }
}

TEST_P(BomEditorTest, AllocationWithNothingChosenClearsAndCancelChangesNothing) {
    storeBill("D2401-001", {1});
    conn().exec("update boms set ys='红色', cm='S', bw='大身'");
    auto e = editor("修改", "D2401-001");
    ASSERT_TRUE(e->lineAllocated(0));

    // A colour is moved over before cancelling, so the test shows that a choice already made is
    // dropped too.
    onAllocation([](TFbommxedit& d) {
        d.colours.source = TFbommxedit::kRows;
        d.SourceChange(d.colours);
        d.colours.candidateIndex = 0;
        d.colours.MoveRight();
        d.BtnCancelClick();
    });
    e->BitBtn4Click();
    EXPECT_EQ(gridLines(*e, {"颜色", "尺寸", "部位"}), Lines{"红色|S|大身"});

    // All three ticks are set when the dialog opens, so OK with empty lists and no part writes
    // empty values over the old ones, and the line no longer counts as allocated.
    onAllocation([](TFbommxedit& d) { d.BtnOkClick(); });
    e->BitBtn4Click();
    EXPECT_EQ(gridLines(*e, {"颜色", "尺寸", "部位"}), Lines{"||"});
    EXPECT_FALSE(e->lineAllocated(0));

    // An allocation dialog that fails to show leaves the line alone, whatever another screen
    // left in the shared values.
    e->lines().first();
    state.MatrixCategory = "别的屏幕的";
    {
        struct Failing : TFbommxedit {
            using TFbommxedit::TFbommxedit;
            void FormShow() override { throw db::DbError("打不开"); }
        };
        // The usual dialog is taken out of the registry and one whose FormShow throws is
        // registered under the same name, so the editor opens it without knowing.
        framework::UnregisterScreen("TFbommxedit");
        framework::RegisterScreen(
            "TFbommxedit", [](framework::AppContext& c) { return std::make_unique<Failing>(c); });
        e->BitBtn4Click();
        // Nothing undoes the replacement at the end of the block, so the usual screens are
        // registered again here.
        korvell::test::RegisterAllScreenModels();
    }
    EXPECT_EQ(gridLines(*e, {"颜色", "尺寸", "部位"}), Lines{"||"});
    EXPECT_EQ(dialogs.errors(), Lines{"打不开"});

    // No line: a message, and no dialog opens.
    dialogs.clear();
    auto empty = editor("新增", "D2401-002");
    // Compared again after the click: an unchanged count proves that no modal screen was opened.
    const std::size_t runs = dialogs.modalRuns.size();
    empty->BitBtn4Click();
    EXPECT_EQ(dialogs.messages(), Lines{"请选择记录再操作！"});
    EXPECT_EQ(dialogs.modalRuns.size(), runs);
}

TEST_P(BomEditorTest, AllocationListsMoveAndSwitchingSourceKeepsChosenTitles) {
    auto e = editor("新增", "D2401-001");
    addLine(*e, "M001", 1);
    onAllocation([&](TFbommxedit& d) {
        TitleGroup& g = d.colours;
        // Nothing selected, or an empty list: nothing happens.
        g.MoveRight();
        g.MoveLeft();
        g.MoveUp();
        g.MoveDown();
        EXPECT_EQ(g.candidates, (Lines{"红色", "Navy Blue", "O'Neil"}));
        EXPECT_TRUE(g.chosen.empty());

        g.source = TFbommxedit::kColumns;
        d.SourceChange(g);
        EXPECT_EQ(state.PickResult, "红色,\"Navy Blue\",O'Neil");
        g.candidateIndex = 2;
        g.MoveRight();  // O'Neil
        EXPECT_EQ(g.candidates, (Lines{"红色", "Navy Blue"}));
        g.source = TFbommxedit::kRows;
        d.SourceChange(g);
        EXPECT_EQ(g.candidates, (Lines{"S", "M", "XL"}));
        EXPECT_EQ(g.chosen, Lines{"O'Neil"});
        g.candidateIndex = 0;
        g.MoveRight();  // S
        g.chosenIndex = 1;
        g.MoveDown();  // at the end: nothing
        g.MoveUp();
        EXPECT_EQ(g.chosen, (Lines{"S", "O'Neil"}));
        g.MoveUp();  // at the top: nothing
        EXPECT_EQ(g.chosenIndex, 0);
        g.chosenIndex = 1;
        g.MoveLeft();
        EXPECT_EQ(g.candidates, (Lines{"M", "XL", "O'Neil"}));
        EXPECT_EQ(g.chosenIndex, 0);
        // The size group has lists of its own.
        EXPECT_EQ(d.sizes.candidates, (Lines{"S", "M", "XL"}));
        EXPECT_TRUE(d.sizes.chosen.empty());
        d.sizes.ticked = false;
        d.partTicked = false;
        d.BtnOkClick();
    });
    e->BitBtn4Click();
    EXPECT_EQ(gridLines(*e, {"颜色", "尺寸", "部位"}), Lines{"S||"});
}

// The dialog opens with the order's own colours and sizes offered, in the order's order, from
// whichever axis holds the colours; "全选" chooses the rest of a group after what was chosen.
TEST_P(BomEditorTest, AllocationOffersTheOrdersColoursAndSizesAndChoosesAllOfAGroup) {
    conn().exec(
        "insert into xsdd (djh, dhkh, pm, hbtbt, hbt, lbt) values ('D2401-003', 'DH-3', "
        "'裙', '颜色', '黑,\"Sky Blue\"', 'S,M')");
    struct Case {
        std::string order;
        Lines colours, sizes;
        const char* colourSource;
    };
    const std::vector<Case> cases = {
        {"D2401-001", {"红色", "Navy Blue", "O'Neil"}, {"S", "M", "XL"}, TFbommxedit::kColumns},
        {"D2401-003", {"黑", "Sky Blue"}, {"S", "M"}, TFbommxedit::kRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        auto e = editor("新增", c.order);
        addLine(*e, "M001", 1);
        onAllocation([&](TFbommxedit& d) {
            EXPECT_EQ(d.colours.source, c.colourSource);
            EXPECT_EQ(d.colours.candidates, c.colours);
            EXPECT_EQ(d.sizes.candidates, c.sizes);
            EXPECT_EQ(state.PickResult, c.order);
            // One size chosen by hand, then all the rest after it.
            d.sizes.candidateIndex = 1;
            d.sizes.MoveRight();
            d.sizes.ChooseAll();
            EXPECT_TRUE(d.sizes.candidates.empty());
            EXPECT_EQ(d.sizes.candidateIndex, -1);
            Lines expected{c.sizes[1], c.sizes[0]};
            expected.insert(expected.end(), c.sizes.begin() + 2, c.sizes.end());
            EXPECT_EQ(d.sizes.chosen, expected);
            d.sizes.ChooseAll();  // nothing left: nothing changes
            EXPECT_EQ(d.sizes.chosen, expected);
            d.colours.ChooseAll();
            d.PartText = "大身";
            d.BtnOkClick();
        });
        e->BitBtn4Click();
        EXPECT_EQ(gridLines(*e, {"颜色", "部位"}),
                  Lines{state::writeCommaList(c.colours) + "|大身"});
    }
}

// ---- closing with unsaved edits ----

TEST_P(BomEditorTest, OnlyChangesToTheBillCountAsUnsavedEdits) {
    struct Case {
        const char* what;
        std::function<void(TFbomlredit&)> act;
        bool edited;
    };
    // Returns an action that allocates and then presses OK or Cancel. ok is captured by value,
    // because allocate() has long returned when the action runs.
    auto allocate = [this](bool ok) {
        return [this, ok](TFbomlredit& e) {
            onAllocation([ok](TFbommxedit& d) {
                d.PartText = "袖";
                ok ? d.BtnOkClick() : d.BtnCancelClick();
            });
            e.BitBtn4Click();
        };
    };
    const Case cases[] = {
        {"nothing", [](TFbomlredit&) {}, false},
        {"detail boxes typed",
         [](TFbomlredit& e) {
             e.material.text = "M001";
             e.Width = "150";
             e.Quantity = 2;
         },
         false},
        {"a line refused", [](TFbomlredit& e) { e.BitBtn2Click(); }, false},
        {"a line added", [this](TFbomlredit& e) { addLine(e, "A001", 1); }, true},
        {"a line removed", [](TFbomlredit& e) { e.BitBtn3Click(); }, true},
        {"a line allocated", allocate(true), true},
        {"an allocation cancelled", allocate(false), false},
        {"an allowance changed", [](TFbomlredit& e) { e.zb = 9; }, true},
        {"an allowance emptied", [](TFbomlredit& e) { e.fc.reset(); }, true},
        {"an allowance changed and back",
         [](TFbomlredit& e) {
             e.fc = 9;
             // storeBill() gives fc the value 5, so this returns to what was loaded. An edit is a
             // difference from the loaded value, not the fact that a box was touched.
             e.fc = 5;
         },
         false},
    };
    // One stored bill serves all cases, since none of them saves.
    storeBill("D2401-001", {1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        auto e = editor("修改", "D2401-001");
        EXPECT_FALSE(e->HasUnsavedEdits());
        c.act(*e);
        EXPECT_EQ(e->HasUnsavedEdits(), c.edited);
        // Without edits the editor closes without a question.
        if (!c.edited) {
            dialogs.clear();
            EXPECT_TRUE(e->ConfirmClose());
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

TEST_P(BomEditorTest, ClosingWithUnsavedEditsAsksAndSavesThroughTheChecks) {
    using framework::Answer;
    struct Case {
        const char* what;
        const char* mode;
        Answer answer;
        bool closes;
        Lines shown;   // after the question
        Lines stored;  // "id|clbm"
    };
    const Case cases[] = {
        {"否 closes without saving", "修改", Answer::No, true, {}, {"1|M001"}},
        {"取消 keeps the editor open", "修改", Answer::Cancel, false, {}, {"1|M001"}},
        {"是 saves", "修改", Answer::Yes, true, {"保存完成"}, {"1|M001", "2|A001"}},
        {"是 with no order stays open", "新增", Answer::Yes, false, {"请选择订单号"}, {"1|M001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn().exec("delete from bom");
        conn().exec("delete from boms");
        storeBill("D2401-001", {1});
        dialogs.clear();
        // Comparing with a std::string compares the text; two const char pointers would be
        // compared by address. In add mode the order is left empty, which is what makes the save
        // refuse.
        auto e = editor(c.mode, c.mode == std::string("修改") ? "D2401-001" : "");
        addLine(*e, "A001", 1, "", "");
        // Queued beforehand, because ConfirmClose() asks its question and goes on with the answer
        // in the same call.
        dialogs.answer(c.answer);
        EXPECT_EQ(e->ConfirmClose(), c.closes);
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Question);
        EXPECT_EQ(dialogs.shown[0].text, "数据已修改，是否保存？");
        EXPECT_EQ(dialogs.shown[0].buttons, framework::Buttons::YesNoCancel);
        EXPECT_EQ(dialogs.messages(), c.shown);
        EXPECT_EQ(rows("select id, clbm from boms order by id"), c.stored);
        // The edits are gone only when 是 was answered and the save went through. After 否, 取消 or a
        // refused save they are still counted as unsaved.
        EXPECT_EQ(e->HasUnsavedEdits(), c.answer != Answer::Yes || !c.closes);
    }
}

// ---- all or nothing ----

// A connection that fails its Nth statement once armed; everything else goes to the real one.
class FailingConnection : public db::Connection {
  public:
    explicit FailingConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}
    db::Backend backend() const override { return inner_->backend(); }
    db::ResultSet execNative(std::string_view sql, std::span<const db::Value> params) override {
        // Statements are counted only while armed. With failAt 3 two statements pass and the third
        // throws before it reaches the real connection; the count then moves past 3, so later
        // statements, such as a retry, go through again.
        if (failAt > 0 && ++count == failAt) throw db::DbError("注入的故障");
        return inner_->execNative(sql, params);
    }
    // The SQL is run by the inner connection, so the parameter marks must be the ones of its
    // backend.
    std::string placeholder(int index) const override { return inner_->placeholder(index); }
    int failAt = 0;  // 0: never
    int count = 0;

  protected:
    db::TableInfo describeTable(std::string_view name) override { return inner_->tableInfo(name); }
    void schemaChanged() override { inner_->invalidateSchema(); }

  private:
    std::unique_ptr<db::Connection> inner_;
};

TEST_P(BomEditorTest, AFailureAtAnyStatementOfTheSaveLeavesTheStoredBillAsItWas) {
    dm.close();
    auto owned = std::make_unique<FailingConnection>(ctx.open(server(), kDbPassword));
    // The plain pointer is taken before ownership moves to dm; it stays usable for as long as dm
    // keeps this connection open.
    FailingConnection* faulty = owned.get();
    dm.open(std::move(owned));

    // Runs before each round with the fault disarmed. The order's copy of the allowances is
    // emptied too, so that a save that got only partly through would be visible there.
    auto reset = [&] {
        conn().exec("delete from bom");
        conn().exec("delete from boms");
        conn().exec("update xsdd set fc=NULL, rs=NULL, zs=NULL");
        storeBill("D2401-001", {1, 2, 3});
    };
    const Lines before = {"1|M001|1||||||旧1", "2|M001|2||||||旧2", "3|M001|3||||||旧3"};
    const Lines after = {"1|M001|1||||||平纹  有效门幅180 克重200G/M2",
                         "3|M001|3||||||平纹  有效门幅180 克重200G/M2", "4|A001|2||||||   ",
                         "5|F001|2|Y001|1.44|||| 精梳棉纱 有效门幅150 克重180G/M2",
                         "6|F001|2|Y002|0.88|||| 氨纶丝 有效门幅150 克重180G/M2"};
    int statements = 0;
    // The loop has no limit of its own. If a save takes k statements, rounds 1 to k fail, each one
    // statement later than the last, and round k + 1 succeeds because its failing statement is not
    // reached; the count then stands at k.
    for (int n = 1;; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        reset();
        dialogs.clear();
        auto e = editor("修改", "D2401-001");
        focusLine(*e, "id", "2");
        e->BitBtn3Click();
        addLine(*e, "A001", 2, "", "");
        addLine(*e, "F001", 2);
        e->fc = 7;
        // Reset after the editor is open and the lines are in, so that only the statements of the
        // save itself are counted.
        faulty->count = 0;
        faulty->failAt = n;
        const bool ok = save(*e);
        // Disarmed at once, because the checks below read through the same connection.
        faulty->failAt = 0;
        if (ok) {
            statements = faulty->count;
            EXPECT_EQ(dialogs.messages(), Lines{"保存完成"});
            break;
        }
        EXPECT_EQ(dialogs.errors(), Lines{"注入的故障"});
        EXPECT_FALSE(e->closed());
        // Whatever ran before the fault, deletes included, must have been undone, so lines, header
        // and order all read as they did after reset.
        EXPECT_EQ(storedLines("D2401-001"), before);
        EXPECT_EQ(storedHeader("D2401-001"), Lines{"裁剪,缝制|5|3|2|1.1|0.5"});
        EXPECT_EQ(rows("select fc from xsdd where djh='D2401-001'"), Lines{""});
        // The editor still holds the edit, and a second 保存 completes it.
        EXPECT_EQ(gridLines(*e, {"id"}), (Lines{"1", "3", "", "", ""}));
        dialogs.clear();
        ASSERT_TRUE(save(*e));
        EXPECT_EQ(dialogs.messages(), Lines{"保存完成"});
        Lines stored = storedLines("D2401-001");
        ASSERT_EQ(stored.size(), after.size());
        EXPECT_EQ(stored[0], after[0]);
        EXPECT_EQ(stored[2], after[2]);
        EXPECT_EQ(rows("select fc from xsdd where djh='D2401-001'"), Lines{"7"});
        // Ends the test if the save keeps failing, which would otherwise leave the loop running
        // for good.
        ASSERT_LT(n, 200) << "the save never succeeded";
    }
    // Every statement of the save was made to fail once (the lock, the check, the deletes, the
    // header, the allowances, the numbering, the copy and the commit).
    EXPECT_GE(statements, 9);
    Lines stored = storedLines("D2401-001");
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[2], after[2]);
    EXPECT_EQ(rows("select id, dyms from boms where ddh='D2401-001' and id > 4 order by id"),
              (Lines{"5|Y001", "6|Y002"}));
}

// ---- odd input ----

TEST_P(BomEditorTest, OddWorkstationAndOrderNamesAndQuotesGoThroughUnchanged) {
    // Apostrophes and brackets in the workstation, order, material and texts must survive saving
    // and loading, so they are used in all these places at once.
    state.WorkstationName = "财务-O'Neil]";
    addOrder("D'24[01]", "DH'1", "O'Neil 衫", "S", "红");
    addMaterial("M'1", "O'Neil 布", "1'1", "经销面料");
    auto e = editor("新增", "D'24[01]");
    addLine(*e, "M'1", 1, "15'0", "2'0", "O'特征", "是");
    ASSERT_TRUE(save(*e));
    EXPECT_EQ(storedLines("D'24[01]"), Lines{"1|M'1|1||||||O'特征  有效门幅15'0 克重2'0G/M2"});
    // Reading back in modify mode finds the order and its material by these same odd codes.
    auto again = editor("修改", "D'24[01]");
    EXPECT_EQ(again->ProductLabel, "O'Neil 衫");
    EXPECT_EQ(gridLines(*again, {"材料名称", "材料规格"}), Lines{"O'Neil 布|1'1"});
}

KORVELL_ON_EACH_BACKEND(BomEditorTest);

}  // namespace
}  // namespace korvell::bom::test
