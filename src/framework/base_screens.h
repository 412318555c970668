#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/grid_spec.h"
#include "framework/print/print_document.h"
#include "framework/screen.h"

namespace korvell::framework {

// The modes a list's 增加 and 修改 hand to the editor in the shared state's EditMode.
inline constexpr const char* kAddMode = "新增";
inline constexpr const char* kModifyMode = "修改";

// Closes `q`, gives it the statement `sql` alone and opens it.
void OpenWith(db::Query& q, const std::string& sql);
// The same for a statement without rows: closes `q` and runs `sql` on it; the rows it changed.
std::int64_t ExecWith(db::Query& q, const std::string& sql);

// One button of a screen's tool bar, in tool-bar order. The window builds the bar from the
// list and forwards a click to ToolButtonClick(name); a derived screen hides, disables or adds
// buttons by changing the list.
struct ToolButton {
    std::string name;     // the control's name, e.g. "BtnSave"; empty for a separator
    std::string caption;  // "保存"
    int picture = -1;     // index into the screen's picture list; -1: none
    bool visible = true;
    bool enabled = true;
    bool separator() const { return name.empty(); }
};

// TFBase, the child screen: a window inside the main frame, opened by ShowScreen, freed when
// closed. Enter is passed to the focused control.
class TFBase : public ScreenModel {
  public:
    using ScreenModel::ScreenModel;

    // The field lookup on DM.QRead (see framework/lookup_field.h).
    std::string LookupField(std::string_view table, std::string_view keyValue,
                            std::string_view keyField, std::string_view resultField);

    std::vector<ToolButton> toolButtons;
    ToolButton* findButton(std::string_view name);
    // A click on the tool button of that name; false when the screen has no such button.
    // A derived screen overrides this to bind buttons it added, calling the base for the rest.
    virtual bool ToolButtonClick(const std::string& name);
};

// Moves the dataset's cursor to the first row whose field reads value (as text); false, and the
// cursor where it was, when no row does.
bool MoveToValue(db::Query& q, std::string_view field, std::string_view value);

// TFBaseEditlb, the list screen: a tool bar over a read-only grid of QEdit.
// A derived list sets QEdit's statement and opens it in its FormShow, then calls FormShowBase().
class TFBaseEditlb : public TFBase {
  public:
    explicit TFBaseEditlb(AppContext& ctx);

    // The list query and a second query for the derived list's own statements. Both are bound
    // to the data module's connection when first asked for.
    db::Query& QEdit();
    db::Query& ADOQuery1();

    // The grid's columns: rebuilt by FormShowBase, kept by RefreshClick.
    GridSpec grid;
    // The dataset rows the grid shows, in its order, while it sorts or filters them (the
    // window sets this); 打印 prints those. Unset, or no value: every row in the dataset's order.
    std::function<std::optional<std::vector<int>>()> shownRows;
    // The words typed into the grid's 查找 box (the window sets this); 打印 says them on 条件.
    std::function<std::string()> searchText;

    // Without an override: FormShowBase() on whatever QEdit holds.
    void FormShow() override;
    // One column per field of QEdit titled with its name, fitted to contents, "id" hidden
    // (exactly that spelling). No columns when QEdit is not open.
    void FormShowBase();

    // Tool bar. 增加/修改/删除 have no base operation; a derived list overrides them, as a
    // simple list with the steps below.
    virtual void AddClick() {}
    virtual void ModifyClick() {}
    virtual void DeleteClick() {}
    // 刷新: close QEdit and open it again with the same statement; columns stay, and so does
    // the focused row (by its id) when it is still there.
    virtual void RefreshClick();
    // 输出: ExportListToWorkbook.
    virtual void ExportClick();
    // 退出: closes the screen.
    virtual void ExitClick();
    // 打印: the grid as it shows (visible columns, formats, footer sums) under the list's
    // title, on the printer the person picks; an empty list says so instead.
    virtual void PrintClick();
    // The grid's document (what 打印 prints).
    PrintDocument GridPrintDocument();
    // The title 打印 prints the grid under.
    virtual std::string PrintTitle() const { return ScreenPrintTitle(screenClass(), caption()); }
    // The condition the list's rows were chosen by, as its printout's 条件 line reads
    // ("分类：01/面料"); empty: the list shows every row.
    virtual std::string PrintFilter() const { return {}; }
    // Puts a button of the derived list right after 打印.
    void AddButtonAfterPrint(ToolButton button);
    bool ToolButtonClick(const std::string& name) override;

    // Asks for a file name (.xls, or .xlsx when that type is picked); nothing on cancel.
    // Writes every row of QEdit in the grid's visible columns, a header row of their captions
    // first. The extension is added unless the name already ends with it (letter case
    // ignored). A file that cannot be written raises (the error box shows the reason).
    void ExportListToWorkbook();
    // The file the last export wrote (empty before any).
    const std::string& lastExportFile() const { return lastExportFile_; }

    // Exports of more rows than this show progress.
    static constexpr std::size_t kProgressThreshold = 2000;

    // Names of the base tool buttons.
    static constexpr const char* kAdd = "BtnAdd";
    static constexpr const char* kModify = "BtnModify";
    static constexpr const char* kDelete = "BtnDelete";
    static constexpr const char* kRefresh = "BtnRefresh";
    static constexpr const char* kExport = "BtnExport";
    static constexpr const char* kPrint = "BtnPrint";
    static constexpr const char* kExit = "BtnExit";

  protected:
    // The steps of a simple list's 增加/修改/删除.
    // The editor 增加 and 修改 run; null (the default): they open nothing.
    virtual std::unique_ptr<ScreenModel> NewEditor() { return nullptr; }
    // Runs NewEditor() modally, then 刷新.
    void RunEditor();
    // 增加: EditMode 新增, then RunEditor().
    void AddThroughEditor();
    // 修改: EditMode 修改; the focused row's `keyField` goes to the editor in PickResult, then
    // RunEditor(). Without a focused row only `noRow` shows.
    void ModifyThroughEditor(const std::string& noRow = "请选择记录再修改！",
                             std::string_view keyField = "id");
    // The value of `field` in QEdit's focused row; empty when the list shows no row.
    std::string FocusedValue(std::string_view field = "id");
    // FocusedValue(field), showing `noRow` when it is empty.
    std::string FocusedOrSay(const std::string& noRow, std::string_view field = "id");
    // Asks `question` under "友情提示" (OK/Cancel); on OK deletes the rows of `table` whose
    // `column` is `value` and, with `sayDone`, shows "删除完成". 刷新 follows either way.
    void DeleteAfterAsking(const std::string& question, const std::string& table,
                           std::string_view column, const std::string& value, bool sayDone);
    // 删除 of a row other rows may still name (a partner, a material).
    struct GuardedDelete {
        std::string question;  // asked under "友情提示" (OK/Cancel)
        std::string table;     // the row: in `table` where `column` is `value`
        std::string column;
        std::string value;
        std::string inUse;     // a statement that finds what still names the row
        std::string usedText;  // shown under "提示" when it finds something
        std::string lockKey;   // the key under `table` that every writer naming the row takes
    };
    // Refuses with usedText when inUse finds a row; else asks, and on OK deletes the row unless
    // inUse finds one now, under the key lock, so that a row written meanwhile on another
    // workstation keeps it (then usedText, else "删除完成"). 刷新 follows the question either way.
    void DeleteUnlessUsed(const GuardedDelete& d);
    // 删除 of the focused row by its id: `noRow` without one, else DeleteAfterAsking.
    void DeleteFocused(const std::string& noRow, const std::string& question,
                       const std::string& table, bool sayDone);

  private:
    std::unique_ptr<db::Query> qEdit_;
    std::unique_ptr<db::Query> adoQuery1_;
    std::string lastExportFile_;
};

// TFBaseEdit, the editor: a modal dialog with the page "基本信息" and the buttons 保存/取消.
// Enter moves to the next field, Esc presses 取消 (the window's part).
class TFBaseEdit : public ScreenModel {
  public:
    using ScreenModel::ScreenModel;

    db::Query& ADOQuery1();
    std::string LookupField(std::string_view table, std::string_view keyValue,
                            std::string_view keyField, std::string_view resultField);

    // 保存: no base operation; each editor binds its own.
    virtual void BtnSaveClick() {}
    // 取消: closes without OK, saving nothing.
    virtual void BtnCancelClick();

  protected:
    // A save refused: `text` under "注意"; the editor stays open.
    void Refuse(const std::string& text);

  private:
    std::unique_ptr<db::Query> adoQuery1_;
};

// TFBaseSel, the picker: a fixed-size modal dialog with nothing of its own.
class TFBaseSel : public ScreenModel {
  public:
    using ScreenModel::ScreenModel;

    // 打印 in a picker that shows a grid: the grid as it shows (visible columns, formats,
    // sums) under the picker's title, with the condition its rows were chosen by, on the
    // printer the person picks; an empty grid says so instead.
    void PrintClick();
    // What 打印 prints; a picker without a grid has nothing to print.
    virtual PrintDocument GridPrintDocument();

    // The rows the picker's grid shows and the words typed into its 查找 box, as for a list
    // (the window sets these).
    std::function<std::optional<std::vector<int>>()> shownRows;
    std::function<std::string()> searchText;

  protected:
    // The document of the picker's grid: its title, the condition its rows were chosen by and
    // the 查找 words on 条件, the rows as the grid shows them.
    PrintDocument ShownGridDocument(const GridSpec& grid, const db::Query& query,
                                    const std::vector<PrintField>& conditions);
};

// TFBaseOperation, the document screen: a child screen with a two-row tool bar, a header with
// the document number (Edit1) and date (Date), and the document query Qdj.
class TFBaseOperation : public TFBase {
  public:
    explicit TFBaseOperation(AppContext& ctx);

    db::Query& Qdj();

    std::string Edit1;  // 单据号
    db::DateTime Date;  // 日  期

    // 删行: asks "是否真要删除此行？" (Yes/Cancel); on Yes deletes the current row of Qdj. A
    // refused delete shows "删除此行时出错！" instead of the database message; the row stays.
    virtual void BtnDeleteRecordClick();
    // 退出: closes the screen without asking.
    virtual void BtnExitClick();
    // 打印, 预览 and 输出PDF print DocumentToPrint(): on the printer the person picks, in the
    // preview, or as a PDF through the shared save dialog. A document without data says so.
    virtual void BtnPrintClick();
    virtual void BtnPrintPreviewClick();
    virtual void BtnPrintPdfClick();
    // The document the screen prints; the base has none.
    virtual PrintDocument DocumentToPrint();
    // The other commands do nothing here; the document screen binds its own.
    virtual void BtnInsertRecordClick() {}
    virtual void BtnDeleteClick() {}
    virtual void BtnEditClick() {}
    virtual void BtnSaveClick() {}
    virtual void BtnUndoClick() {}
    virtual void BtnFirstRecordClick() {}
    virtual void BtnPreviousRecordClick() {}
    virtual void BtnNextRecordClick() {}
    virtual void BtnLastRecordClick() {}
    bool ToolButtonClick(const std::string& name) override;

  private:
    std::unique_ptr<db::Query> qdj_;
};

}  // namespace korvell::framework
