/*
 * Drives the base list, editor and document screens through small derived screens, on each
 * database backend. The fixtures create the tables tlist and tdoc, a screen opens its query in
 * FormShow, and the tests press its buttons by name or by method. Answers to questions and file
 * dialogs are queued on dialogs beforehand, and what the screen showed is read from there
 * afterwards. Results are checked outside the screen as well: exported files are read back with
 * libfreexl, and deletions are looked up in the table itself.
 */
#include "framework/base_screens.h"

#include <freexl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/error.h"
#include "framework/grid_spec.h"
#include "framework/lookup_field.h"
#include "shell/shell_fixture.h"

namespace korvell::framework {
namespace {

using test::Shown;

// A list over a statement, as the derived lists are built.
class TestList : public TFBaseEditlb {
  public:
    TestList(AppContext& ctx, std::string sql) : TFBaseEditlb(ctx), sql_(std::move(sql)) {}
    std::string screenClass() const override { return "TTestList"; }
    // The query must be open before FormShowBase, which builds the grid's columns from its fields;
    // with a closed query the grid stays without columns, as ListWithoutAnOpenQueryShowsNoColumns
    // checks.
    void FormShow() override {
        QEdit().close();
        QEdit().clearSql();
        QEdit().addSql(sql_);
        QEdit().open();
        FormShowBase();
    }

  private:
    std::string sql_;
};

class TestDocument : public TFBaseOperation {
  public:
    using TFBaseOperation::TFBaseOperation;
    std::string screenClass() const override { return "TTestDocument"; }
    void FormShow() override {
        Qdj().close();
        Qdj().clearSql();
        Qdj().addSql("select * from tdoc");
        Qdj().open();
    }
};

// The part of a GridColumn that the column tests compare; widths and formats are left out on
// purpose, so a changed width does not make two lists of columns differ.
struct ColumnView {
    std::string caption;
    bool hidden;
    bool operator==(const ColumnView&) const = default;
};

std::vector<ColumnView> columnsOf(const GridSpec& grid) {
    std::vector<ColumnView> out;
    for (const GridColumn& c : grid.columns) out.push_back({c.caption, c.hidden});
    return out;
}

// Every cell of the first sheet of an .xls file, numbers in their shortest text.
std::vector<std::vector<std::string>> readXls(const std::string& path) {
    std::vector<std::vector<std::string>> out;
    const void* h = nullptr;
    // A file that cannot be opened fails the test but gives back an empty table, so the caller's
    // own comparison still runs and no handle is left to close.
    if (freexl_open(path.c_str(), &h) != FREEXL_OK) {
        ADD_FAILURE() << "freexl cannot open " << path;
        return out;
    }
    unsigned int rows = 0;
    unsigned short cols = 0;
    EXPECT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
    EXPECT_EQ(freexl_worksheet_dimensions(h, &rows, &cols), FREEXL_OK);
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            EXPECT_EQ(freexl_get_cell_value(h, r, c, &v), FREEXL_OK);
            switch (v.type) {
                case FREEXL_CELL_INT:
                    row.push_back(std::to_string(v.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    // Whole numbers may be stored as integer or as double cells; both come out
                    // alike here, 3 as "3" and 1.5 as "1.5", so the tests need not know which the
                    // writer chose.
                    row.push_back(db::formatNumber(v.value.double_value));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    row.push_back(v.value.text_value);
                    break;
                default:
                    // An empty cell still takes its place in the row, otherwise the cells to its
                    // right would move one column to the left.
                    row.push_back("");
            }
        }
        out.push_back(std::move(row));
    }
    freexl_close(h);
    return out;
}

class BaseScreensTest : public test::ShellTest {
  protected:
    // Three rows with ids 1 to 3: a fraction, a name with a quote in it, and a row whose quantity
    // is null. Later tests count on this order and on these numbers.
    void SetUp() override {
        ShellTest::SetUp();
        conn().exec(
            "create table tlist (id int identity(1,1) primary key, [名称] varchar(40), "
            "[数量] float)");
        conn().exec("insert into tlist ([名称], [数量]) values ('甲', 1.5)");
        conn().exec("insert into tlist ([名称], [数量]) values ('O''Neil', 3)");
        conn().exec("insert into tlist ([名称]) values ('丙')");
        connect();
    }
};

// The name is compared with its letter case: "id" is hidden, while a column called "ID" stays
// visible.
TEST_P(BaseScreensTest, ListShowsTheFieldsAndHidesExactlyId) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    EXPECT_EQ(columnsOf(list.grid),
              (std::vector<ColumnView>{{"id", true}, {"名称", false}, {"数量", false}}));
    EXPECT_TRUE(list.grid.multiSelect);
    EXPECT_TRUE(list.grid.fitToContents);
    EXPECT_EQ(list.QEdit().recordCount(), 3);

    TestList upper(ctx, "select id as ID, [名称] from tlist");
    upper.FormShow();
    EXPECT_EQ(columnsOf(upper.grid), (std::vector<ColumnView>{{"ID", false}, {"名称", false}}));
}

TEST_P(BaseScreensTest, ListWithoutAnOpenQueryShowsNoColumns) {
    class Unopened : public TFBaseEditlb {
      public:
        using TFBaseEditlb::TFBaseEditlb;
        std::string screenClass() const override { return "TTestUnopened"; }
    } list(ctx);
    list.FormShow();
    EXPECT_TRUE(list.grid.columns.empty());
}

// Refreshing has to reopen the same statement without building the grid again: the fourth row
// appears, while the width of 123 set by hand is still there.
TEST_P(BaseScreensTest, RefreshShowsNewRowsAndKeepsTheColumns) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    list.grid.columns[1].width = 123;  // as the person left it
    const auto before = columnsOf(list.grid);

    conn().exec("insert into tlist ([名称], [数量]) values ('丁', 4)");
    EXPECT_TRUE(list.ToolButtonClick(TFBaseEditlb::kRefresh));
    EXPECT_EQ(list.QEdit().recordCount(), 4);
    EXPECT_EQ(list.QEdit().sql(), "select * from tlist");
    list.QEdit().last();
    EXPECT_EQ(list.QEdit().field("名称").asString(), "丁");
    EXPECT_EQ(columnsOf(list.grid), before);
    EXPECT_EQ(list.grid.columns[1].width, 123);
}

// The base list knows the names of the add, modify and delete buttons and answers true, but leaves
// the work to derived screens. An unknown name answers false, which is how a caller can tell the
// two apart. Exit closes without OK.
TEST_P(BaseScreensTest, BaseToolButtonsOnlyCloseAndRefresh) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    for (const char* name : {TFBaseEditlb::kAdd, TFBaseEditlb::kModify, TFBaseEditlb::kDelete})
        EXPECT_TRUE(list.ToolButtonClick(name));
    EXPECT_FALSE(list.ToolButtonClick("BtnNoSuchButton"));
    EXPECT_FALSE(list.closed());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(list.QEdit().recordCount(), 3);
    list.ToolButtonClick(TFBaseEditlb::kExit);
    EXPECT_TRUE(list.closed());
    EXPECT_FALSE(list.modalOk());
}

// The hidden id column is left out, the captions form the first row, and the null quantity of the
// third row becomes an empty cell. Three rows are too few for a progress display.
TEST_P(BaseScreensTest, ExportWritesTheVisibleColumnsOfEveryRow) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    const std::string typed = (dir_ / "清单").string();
    // The second argument is the index of the chosen filter: 0 for .xls, 1 for .xlsx. The name is
    // typed without an extension, which the export has to add.
    dialogs.saveAs(typed, 0);
    list.ToolButtonClick(TFBaseEditlb::kExport);
    ASSERT_EQ(dialogs.lastFilters.size(), 2u);
    EXPECT_EQ(dialogs.lastFilters[0].caption, "Excel 97-2003 工作簿 (*.xls)");
    EXPECT_EQ(dialogs.lastFilters[1].caption, "Excel 工作簿 (*.xlsx)");
    EXPECT_EQ(list.lastExportFile(), typed + ".xls");
    EXPECT_EQ(readXls(typed + ".xls"), (std::vector<std::vector<std::string>>{
                                           {"名称", "数量"},
                                           {"甲", "1.5"},
                                           {"O'Neil", "3"},
                                           {"丙", ""},
                                       }));
    EXPECT_EQ(dialogs.progressBegun, 0u);
}

// The chosen filter decides both the format and the extension. An extension that already matches
// is kept in whatever letter case it was typed; another one counts as part of the name, so
// "d.xlsx" with the .xls filter becomes "d.xlsx.xls".
TEST_P(BaseScreensTest, ExportFileNameGetsItsExtensionOnce) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    struct Case {
        std::string typed;
        int filter;
        std::string written;
    } cases[] = {
        {"a.xls", 0, "a.xls"},       {"b.XLS", 0, "b.XLS"}, {"c", 0, "c.xls"},
        {"d.xlsx", 0, "d.xlsx.xls"}, {"e", 1, "e.xlsx"},    {"f.XLSX", 1, "f.XLSX"},
        {"g.xls", 1, "g.xls.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.saveAs((dir_ / c.typed).string(), c.filter);
        list.ExportListToWorkbook();
        EXPECT_EQ(list.lastExportFile(), (dir_ / c.written).string());
        std::ifstream in(dir_ / c.written, std::ios::binary);
        // Shows that the file exists under the expected name, and not only that the screen reports
        // that name; the first two bytes then tell its real format.
        ASSERT_TRUE(in.good());
        char magic[2] = {};
        in.read(magic, 2);
        // A compound file for .xls, a zip package for .xlsx.
        if (c.filter == 0)
            EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xD0);
        else
            EXPECT_EQ(std::string(magic, 2), "PK");
    }
}

TEST_P(BaseScreensTest, CancelledExportWritesNothing) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    // No value stands for a file dialog closed without a choice.
    dialogs.saveAs(std::nullopt);
    list.ExportListToWorkbook();
    EXPECT_TRUE(list.lastExportFile().empty());
    // Only path.ini in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(BaseScreensTest, ExportToAFolderThatDoesNotExistRaises) {
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    dialogs.saveAs((dir_ / "no-such-folder" / "x").string());
    // The error must leave the export rather than be swallowed, and the export must not create the
    // missing folder to get round it.
    EXPECT_FALSE(dialogs.call([&] { list.ExportListToWorkbook(); }));
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

TEST_P(BaseScreensTest, LongExportShowsProgress) {
    for (int i = 0; i < 10; ++i)  // 3 rows doubled ten times: 3072
        conn().exec("insert into tlist ([名称], [数量]) select [名称], [数量] from tlist");
    TestList list(ctx, "select * from tlist");
    list.FormShow();
    // Guards the test itself: if the threshold were raised above 3072 rows, the progress checks
    // below would no longer test a long export.
    ASSERT_GT(static_cast<std::size_t>(list.QEdit().recordCount()),
              TFBaseEditlb::kProgressThreshold);
    dialogs.saveAs((dir_ / "long").string());
    list.ExportListToWorkbook();
    EXPECT_EQ(dialogs.progressBegun, 1u);
    EXPECT_EQ(dialogs.progressEnded, 1u);
    // The 3072 data rows and the row of captions.
    EXPECT_EQ(readXls((dir_ / "long.xls").string()).size(), 3073u);
}

// A second row named 甲 with quantity 7 is added, yet the first row's 1.5 must come back. The quote
// in O'Neil has to be escaped on the way into the statement. A value that is not found gives an
// empty text, whereas a missing table raises.
TEST_P(BaseScreensTest, LookupFieldTakesTheFirstRow) {
    conn().exec("insert into tlist ([名称], [数量]) values ('甲', 7)");
    EXPECT_EQ(LookupField(dm, "tlist", "甲", "名称", "数量"), "1.5");
    EXPECT_EQ(LookupField(dm, "tlist", "O'Neil", "名称", "数量"), "3");
    EXPECT_EQ(LookupField(dm, "tlist", "无", "名称", "数量"), "");
    EXPECT_EQ(LookupField(dm, "V_khda", "x", "客户编码", "客户名称"), "");
    // On the general query: whatever it held is gone. A customer code matches in any case.
    EXPECT_EQ(dm.QRead().sql(), "select 客户名称 from V_khda where lower(客户编码) = lower('x')");

    TestList list(ctx, "select * from tlist");
    EXPECT_EQ(list.LookupField("tlist", "丙", "名称", "id"), "3");
    EXPECT_THROW(LookupField(dm, "no_such_table", "1", "id", "id"), db::DbError);
}

TEST_P(BaseScreensTest, EditorCancelClosesWithoutOk) {
    class Editor : public TFBaseEdit {
      public:
        using TFBaseEdit::TFBaseEdit;
        std::string screenClass() const override { return "TTestEdit"; }
    } editor(ctx);
    // The base editor has nothing to save, so the button leaves it open; closing after a save is
    // up to the derived editor.
    editor.BtnSaveClick();
    EXPECT_FALSE(editor.closed());
    editor.BtnCancelClick();
    EXPECT_TRUE(editor.closed());
    EXPECT_FALSE(editor.modalOk());
}

// Text columns are 100 wide and not summed; numbers, whole or not, are 80 wide, shown with two
// decimals and summed; dates are 80 wide with neither format nor sum. The decision comes from the
// column's type, not from the values in it.
TEST_P(BaseScreensTest, DetailGridRule) {
    // Created natively: the declared types are what the rule reads.
    conn().execNative(
        "create table tdet (id integer primary key, 名称 varchar(20), 数量 double precision, "
        "件数 integer, 日期 date)");
    conn().execNative("insert into tdet values (1, '甲', 1234.5, 3, '2024-05-06')");
    conn().execNative("insert into tdet values (2, '乙', 0.25, 4, '2024-05-07')");
    db::Query q(dm.conn());
    q.setSql("select [名称], [数量], [件数], [日期] from tdet");
    q.open();
    GridSpec gridSpec = DetailGridColumns(q);
    struct Expect {
        const char* caption;
        const char* format;
        int width;
        bool sum;
    } expected[] = {
        {"名称", "", 100, false},
        {"数量", "#,##0.00", 80, true},
        {"件数", "#,##0.00", 80, true},
        {"日期", "", 80, false},
    };
    ASSERT_EQ(gridSpec.columns.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].caption);
        const GridColumn& c = gridSpec.columns[i];
        EXPECT_EQ(c.caption, expected[i].caption);
        EXPECT_EQ(c.field, expected[i].caption);
        EXPECT_EQ(c.displayFormat, expected[i].format);
        EXPECT_EQ(c.width, expected[i].width);
        EXPECT_EQ(c.footerSum, expected[i].sum);
        EXPECT_EQ(c.headerAlign, Align::Center);
        EXPECT_FALSE(c.hidden);
    }
    // 1234.5 + 0.25 gives 1234.75 and 3 + 4 gives 7, then the format adds the thousands separator
    // and fills up to two decimals.
    EXPECT_EQ(FormatNumber(ColumnSum(q, "数量"), "#,##0.00"), "1,234.75");
    EXPECT_EQ(FormatNumber(ColumnSum(q, "件数"), "#,##0.00"), "7.00");
}

// ---- document screen ----

class DocumentTest : public BaseScreensTest {
  protected:
    // The order matters: the rows go in first, then the trigger that protects "keep", and the
    // screen opens its query last, when the table it reads exists and is filled.
    void SetUp() override {
        BaseScreensTest::SetUp();
        conn().exec("create table tdoc (id int identity(1,1) primary key, mc varchar(20))");
        for (const char* mc : {"a", "keep", "c"})
            conn().exec(std::string("insert into tdoc (mc) values ('") + mc + "')");
        // The database refuses to delete the row "keep".
        if (backend() == db::Backend::SQLite) {
            // ABORT undoes the deleting statement and reports the text as an error, so the row
            // stays.
            conn().execNative(
                "CREATE TRIGGER tdoc_keep BEFORE DELETE ON tdoc WHEN OLD.mc = 'keep' "
                "BEGIN SELECT RAISE(ABORT, 'row is locked'); END");
        } else {
            // A BEFORE DELETE trigger must return OLD to let a deletion go on; returning null
            // would skip the other rows silently instead of deleting them.
            conn().execNative(
                "CREATE FUNCTION tdoc_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF OLD.mc = 'keep' THEN RAISE EXCEPTION 'row is locked'; END IF; "
                "RETURN OLD; END $$");
            conn().execNative(
                "CREATE TRIGGER tdoc_keep BEFORE DELETE ON tdoc FOR EACH ROW "
                "EXECUTE FUNCTION tdoc_keep()");
        }
        doc.FormShow();
    }

    // Reads the table with a statement of its own, so it shows what the database holds and not
    // what the screen's dataset still displays.
    std::vector<std::string> stored() {
        db::ResultSet r = conn().exec("select mc from tdoc order by id");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < r.rowCount(); ++i) out.push_back(r.at(i, 0).asString());
        return out;
    }

    // Built together with the fixture, before SetUp has created tdoc; that is why FormShow is
    // called at the end of SetUp and not here.
    TestDocument doc{ctx};
};

// The first round answers Cancel and must change neither the dataset nor the table; the second
// answers Yes and removes row "a" from both. The button's name and the method behind it are each
// used once.
TEST_P(DocumentTest, DeleteRowAsksFirst) {
    doc.Qdj().moveTo(0);
    dialogs.answer(Answer::Cancel);
    doc.ToolButtonClick("BtnDeleteRecord");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "是否真要删除此行？");
    EXPECT_EQ(dialogs.shown[0].icon, Icon::Warning);
    EXPECT_EQ(dialogs.shown[0].buttons, Buttons::YesCancel);
    EXPECT_EQ(doc.Qdj().recordCount(), 3);
    EXPECT_EQ(stored(), (std::vector<std::string>{"a", "keep", "c"}));

    dialogs.clear();
    dialogs.answer(Answer::Yes);
    doc.BtnDeleteRecordClick();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"是否真要删除此行？"});
    EXPECT_EQ(doc.Qdj().recordCount(), 2);
    EXPECT_EQ(stored(), (std::vector<std::string>{"keep", "c"}));
}

TEST_P(DocumentTest, RefusedDeleteShowsItsOwnMessageAndKeepsTheRow) {
    doc.Qdj().moveTo(1);
    ASSERT_EQ(doc.Qdj().field("mc").asString(), "keep");
    dialogs.answer(Answer::Yes);
    // True means that no error left the click: the screen catches the database's refusal itself
    // and shows its own message after the question.
    EXPECT_TRUE(dialogs.call([&] { doc.BtnDeleteRecordClick(); }));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, Shown::Kind::Message);
    EXPECT_EQ(dialogs.shown[1].text, "删除此行时出错！");
    EXPECT_EQ(dialogs.shown[1].icon, Icon::Error);
    EXPECT_EQ(doc.Qdj().recordCount(), 3);
    // The cursor is still on the refused row, so the person sees which one was meant.
    EXPECT_EQ(doc.Qdj().field("mc").asString(), "keep");
    EXPECT_EQ(stored(), (std::vector<std::string>{"a", "keep", "c"}));
}

TEST_P(DocumentTest, ToolBarAndExit) {
    std::vector<std::string> captions;
    // Separators are written as a bar, so the comparison covers the grouping of the buttons as
    // well as their order.
    for (const ToolButton& b : doc.toolButtons) captions.push_back(b.separator() ? "|" : b.caption);
    EXPECT_EQ(captions,
              (std::vector<std::string>{"打印", "预览", "|", "新单", "删除", "修改", "保存", "放弃",
                                        "删行", "|", "首张", "上张", "下张", "末张", "|", "退出"}));
    // Commands the document screen has not bound do nothing.
    for (const char* name : {"BtnInsertRecord", "BtnSave", "BtnUndo", "BtnNextRecord"})
        EXPECT_TRUE(doc.ToolButtonClick(name)) << name;
    EXPECT_FALSE(doc.closed());
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_TRUE(dialogs.shown.empty());
    // A document screen that describes no printout says so instead of printing an empty page.
    EXPECT_TRUE(doc.ToolButtonClick("BtnPrint"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "没有可打印的数据！");
    doc.ToolButtonClick("BtnExit");
    EXPECT_TRUE(doc.closed());
}

KORVELL_ON_EACH_BACKEND(BaseScreensTest);
KORVELL_ON_EACH_BACKEND(DocumentTest);

}  // namespace
}  // namespace korvell::framework
