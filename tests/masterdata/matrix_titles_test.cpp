/*
 * Runs the title list screen and its edit dialog against the `ewbda` table and checks what ends up
 * stored, shown and focused. Rows are put in by direct SQL or by saving through the dialog, then
 * read back as `|`-joined text in id order. List and dialog share `state`: `EditMode` tells adding
 * from changing, and `PickResult` carries the id of the row to change. A dialog opened from the
 * list runs inside the click handler, so its script and any queued answers must be set up before
 * the click.
 */
#include "masterdata/matrix_titles.h"

#include <gtest/gtest.h>

#include "masterdata/archive_test_support.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;
using framework::ScreenModel;

// ewbfl|ewbda|sh|yin|ri|sfys of every row, in the order added.
constexpr const char* kAllRows = "select ewbfl, ewbda, sh, yin, ri, sfys from ewbda order by id";

class MatrixTitlesTest : public test::ArchiveTest {
  protected:
    // Fills `yin` and `ri` with the fixed texts 'en' and 'ja', which the modify test expects to
    // see again. Bypasses the dialog, so none of its checks apply to these rows.
    void addRow(const std::string& category, const std::string& title, bool colour,
                const std::string& number = "") {
        conn().exec("insert into ewbda (ewbfl, ewbda, sh, yin, ri, sfys) values (" +
                    db::quoteLiteral(category) + ", " + db::quoteLiteral(title) + ", " +
                    db::quoteLiteral(number) + ", 'en', 'ja', " + (colour ? "1" : "0") + ")");
    }

    // An editor in add mode, shown.
    std::unique_ptr<TFewbEdit> adding() {
        // Does by hand what 增加 does before it opens the dialog. Both values are set before the
        // editor is built and shown, so nothing left in the shared state can turn it into a
        // change.
        state.EditMode = "新增";
        state.PickResult.clear();
        auto e = std::make_unique<TFewbEdit>(ctx);
        e->FormShow();
        return e;
    }

    // Registers the script for the next editor the list opens; it runs during `AddClick` or
    // `ModifyClick`, not here. The script has to close the editor itself, by `BtnCancelClick`
    // after adding or by a successful save when changing. The reference cast throws if the model
    // is of another type.
    void onEditor(std::function<void(TFewbEdit&)> script) {
        dialogs.onModal("TFewbEdit",
                        [script](ScreenModel& s) { script(dynamic_cast<TFewbEdit&>(s)); });
    }

    // Built together with the fixture, before `SetUp` runs. Tests that seed rows call `FormShow`
    // afterwards, so the list loads them.
    TFewbEditlb list{ctx};
};

TEST_P(MatrixTitlesTest, ColoursAreSavedOneAfterTheOtherWithTheTickKept) {
    list.FormShow();
    EXPECT_EQ(list.caption(), "FewbEditlb");
    ASSERT_FALSE(list.grid.columns.empty());
    EXPECT_EQ(list.grid.columns[0].caption, "id");
    EXPECT_TRUE(list.grid.columns[0].hidden);

    state.PickResult = "stale";  // 增加 clears it: the dialog adds
    onEditor([&](TFewbEdit& e) {
        EXPECT_EQ(e.caption(), "FewbEdit");
        EXPECT_EQ(e.focusedControl, TFewbEdit::kCategory);
        EXPECT_FALSE(e.IsColour);
        EXPECT_FALSE(e.colourGroupVisible);
        EXPECT_TRUE(e.categoryEnabled);

        // A real click changes the tick and fires the handler; the test has to do both, in this
        // order, because the handler acts on the new value.
        e.IsColour = true;
        e.CheckBoxColourClick();
        EXPECT_EQ(e.Category, "颜色");
        EXPECT_FALSE(e.categoryEnabled);
        EXPECT_TRUE(e.colourGroupVisible);

        struct Colour {
            std::string title, number, english, japanese;
        };
        for (const Colour& c :
             {Colour{"大红", "R01", "Red", "赤"}, Colour{"藏青", "N02", "Navy", "紺"}}) {
            e.Title = c.title;
            e.ColourNumber = c.number;
            e.English = c.english;
            e.Japanese = c.japanese;
            // A failed `ASSERT` leaves only this lambda, not the whole test: the cancel below is
            // then skipped and control returns to `AddClick`.
            ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
            EXPECT_FALSE(e.closed());
            // Emptied, the tick kept and "颜色" shown again: the next colour saves at once.
            EXPECT_TRUE(e.IsColour);
            EXPECT_EQ(e.Category, "颜色");
            EXPECT_FALSE(e.categoryEnabled);
            EXPECT_TRUE(e.colourGroupVisible);
            // The joined text is empty only if all four boxes are.
            EXPECT_EQ(e.Title + e.ColourNumber + e.English + e.Japanese, "");
        }
        e.BtnCancelClick();
    });
    list.AddClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rows(kAllRows),
              (std::vector<std::string>{"颜色|大红|R01|Red|赤|1", "颜色|藏青|N02|Navy|紺|1"}));
    // Nothing here refreshes the list, so the count of 2 shows that `AddClick` reloads it after
    // the dialog closes.
    EXPECT_EQ(list.QEdit().recordCount(), 2);
}

TEST_P(MatrixTitlesTest, ClearingTheTickUnlocksTheCategoryAndKeepsTheColourTexts) {
    auto e = adding();
    e->IsColour = true;
    e->CheckBoxColourClick();
    e->ColourNumber = "R01";
    e->English = "Red";
    e->Japanese = "赤";
    e->IsColour = false;
    e->CheckBoxColourClick();
    // Unticking takes "颜色" out again, while the three colour texts are merely hidden with their
    // group.
    EXPECT_EQ(e->Category, "");
    EXPECT_TRUE(e->categoryEnabled);
    EXPECT_FALSE(e->colourGroupVisible);
    EXPECT_EQ(e->ColourNumber + e->English + e->Japanese, "R01Red赤");

    // A later save writes them, with the flag clear; after it the category stays open.
    e->Category = "尺码";
    e->Title = "XL";
    e->BtnSaveClick();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rows(kAllRows), std::vector<std::string>{"尺码|XL|R01|Red|赤|0"});
    EXPECT_EQ(e->Category, "");
    EXPECT_TRUE(e->categoryEnabled);
    EXPECT_EQ(e->focusedControl, TFewbEdit::kCategory);
}

TEST_P(MatrixTitlesTest, EveryRefusalNamesItsBoxAndWritesNothing) {
    addRow("尺码", "XL", false);
    addRow("颜色", "大红", true, "R01");
    struct Case {
        const char* what;
        bool colour;
        std::string category, title, number;
        std::string message;
        std::string focus;
    };
    // Every case has a single thing wrong. "colour exists" types number R99 against the stored R01
    // and is still refused: category and title alone make a duplicate, the number does not count.
    const Case cases[] = {
        {"no category", false, "", "XL", "", "二维表分类不能为空！！", TFewbEdit::kCategory},
        {"no title", false, "尺码", "", "", "二维表档案不能为空！！", TFewbEdit::kTitle},
        {"no title, colour", true, "", "", "R09", "二维表档案不能为空！！", TFewbEdit::kTitle},
        {"colour without number", true, "", "白", "", "色号不能为空！！", TFewbEdit::kColourNumber},
        {"pair exists", false, "尺码", "XL", "", "该记录已经存在！！", TFewbEdit::kCategory},
        // The category box is locked: the title box takes the focus instead.
        {"colour exists", true, "", "大红", "R99", "该记录已经存在！！", TFewbEdit::kTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        auto e = adding();
        // Colour cases leave `c.category` unused, since the handler fills in "颜色" and locks the
        // box.
        if (c.colour) {
            e->IsColour = true;
            e->CheckBoxColourClick();
        } else {
            e->Category = c.category;
        }
        e->Title = c.title;
        e->ColourNumber = c.number;
        // Showing the editor already focuses the category box. Without this reset, the cases
        // expecting `kCategory` would pass even if the refusal set no focus.
        e->focusedControl.clear();
        e->BtnSaveClick();
        expectRefusal(c.message);
        EXPECT_EQ(e->focusedControl, c.focus);
        EXPECT_FALSE(e->closed());
        EXPECT_EQ(e->Title, c.title);
    }
    EXPECT_EQ(count("ewbda"), 2);
}

TEST_P(MatrixTitlesTest, TheSameTitleUnderAnotherCategoryAndOddTextsAreAccepted) {
    addRow("尺码", "XL", false);
    struct Case {
        std::string category, title;
    };
    // Quotes, brackets, wildcards, blanks at both ends, a long text: stored whole, as typed,
    // and each one only equal to itself in the duplicate test.
    const std::string longText(5000, 'L');
    // "XL" is already stored under "尺码", so " XL " and "xl" show that blanks and letter case count
    // as differences, and "号型" that the category does.
    const Case cases[] = {{"号型", "XL"}, {"尺码", " XL "},
                          {"尺码", "xl"}, {"O'Neil [码]", "a'b]c["},
                          {"100%", "_%"}, {"尺码", longText}};
    for (const Case& c : cases) {
        auto e = adding();
        e->Category = c.category;
        e->Title = c.title;
        e->BtnSaveClick();
    }
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(rows("select ewbfl, ewbda from ewbda order by id"),
              (std::vector<std::string>{"尺码|XL", "号型|XL", "尺码| XL ", "尺码|xl",
                                        "O'Neil [码]|a'b]c[", "100%|_%", "尺码|" + longText}));

    // The wildcard titles do not hide a real duplicate either.
    auto e = adding();
    // The loop above stored exactly this pair, so saving it again must be refused.
    e->Category = "100%";
    e->Title = "_%";
    e->BtnSaveClick();
    expectRefusal("该记录已经存在！！");

    // The axis picker reads a category's entries by its quoted name.
    EXPECT_EQ(rows("select ewbda from ewbda where ewbfl=" + db::quoteLiteral("O'Neil [码]") +
                   " order by ewbda"),
              std::vector<std::string>{"a'b]c["});
}

TEST_P(MatrixTitlesTest, ModifyLoadsTheRowAndMayCollideWithAnother) {
    addRow("尺码", "XL", false);
    addRow("颜色", "大红", true, "R01");
    list.FormShow();
    focusRow(list.QEdit(), "二维表档案", "大红");
    // Read before the click, because the reload after the dialog may move the focused row.
    const std::string id = list.QEdit().field("id").asString();
    onEditor([&](TFewbEdit& e) {
        // Loading a colour runs the switch.
        EXPECT_EQ(e.Category, "颜色");
        EXPECT_EQ(e.Title, "大红");
        EXPECT_EQ(e.ColourNumber, "R01");
        EXPECT_EQ(e.English, "en");
        EXPECT_EQ(e.Japanese, "ja");
        EXPECT_TRUE(e.IsColour);
        EXPECT_FALSE(e.categoryEnabled);
        EXPECT_TRUE(e.colourGroupVisible);
        // Turned into the other row's category and title: changes are not tested.
        e.IsColour = false;
        e.CheckBoxColourClick();
        e.Category = "尺码";
        e.Title = "XL";
        ASSERT_TRUE(dialogs.call([&] { e.BtnSaveClick(); }));
        // Saving a change closes the dialog, whereas saving a new row leaves it open for the next
        // one.
        EXPECT_TRUE(e.closed());
    });
    list.ModifyClick();
    EXPECT_EQ(state.PickResult, id);
    EXPECT_TRUE(dialogs.shown.empty());
    // Both rows now read "尺码|XL", a pair that adding would refuse. The second keeps R01, en and ja
    // although its flag went to 0.
    EXPECT_EQ(rows(kAllRows),
              (std::vector<std::string>{"尺码|XL||en|ja|0", "尺码|XL|R01|en|ja|0"}));

    // 增加 right after 修改 adds a row and leaves the changed one alone.
    onEditor([&](TFewbEdit& e) {
        e.Category = "尺码";
        e.Title = "L";
        e.BtnSaveClick();
        e.BtnCancelClick();
    });
    // `PickResult` still holds the changed row's id here. The third row's empty number and
    // language texts show that the editor started blank.
    list.AddClick();
    EXPECT_EQ(rows(kAllRows),
              (std::vector<std::string>{"尺码|XL||en|ja|0", "尺码|XL|R01|en|ja|0", "尺码|L||||0"}));
}

TEST_P(MatrixTitlesTest, DeleteAsksAndTouchesNothingElse) {
    addRow("尺码", "XL", false);
    addRow("颜色", "大红", true, "R01");
    // An order line using both titles as plain text, with no link to `ewbda`; it must neither
    // block the delete nor change with it.
    conn().exec("insert into xsdds (djh, hbt, lbt, sl) values ('D001', '大红', 'XL', 10)");
    list.FormShow();
    focusRow(list.QEdit(), "二维表档案", "大红");

    // Queued first, because the question is asked inside `DeleteClick`.
    dialogs.answer(Answer::Cancel);
    list.DeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    expectQuestion(dialogs.shown[0], "您是否确认删除这条记录？");
    EXPECT_EQ(count("ewbda"), 2);

    dialogs.clear();
    // Focused again so that the second try does not depend on where the cancelled one left the
    // list.
    focusRow(list.QEdit(), "二维表档案", "大红");
    dialogs.answer(Answer::Ok);
    list.DeleteClick();
    EXPECT_EQ(dialogs.texts(), (std::vector<std::string>{"您是否确认删除这条记录？", "删除完成"}));
    EXPECT_EQ(rows("select ewbda from ewbda"), std::vector<std::string>{"XL"});
    EXPECT_EQ(list.QEdit().recordCount(), 1);
    // Orders keep their titles as text.
    EXPECT_EQ(rows("select hbt, lbt from xsdds"), std::vector<std::string>{"大红|XL"});
}

TEST_P(MatrixTitlesTest, ModifyAndDeleteOnAnEmptyListOnlySayWhy) {
    list.FormShow();
    // Preset to the other mode, so that "修改" below can only come from `ModifyClick`, which sets it
    // even when there is no row to change.
    state.EditMode = "新增";
    list.ModifyClick();
    EXPECT_EQ(state.EditMode, "修改");
    list.DeleteClick();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"请选择记录再修改！", "请选择记录！"}));
    // No editor was opened: the refusal comes before the dialog.
    EXPECT_TRUE(dialogs.modalRuns.empty());
}

// `TEST_P` bodies run only once the suite is instantiated, here with the backends as parameters.
KORVELL_ON_EACH_BACKEND(MatrixTitlesTest);

}  // namespace
}  // namespace korvell::masterdata
