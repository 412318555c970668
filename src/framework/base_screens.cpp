#include "framework/base_screens.h"

#include <algorithm>

#include "db/fold.h"
#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/export/workbook.h"
#include "framework/lookup_field.h"

namespace korvell::framework {

namespace {

// The rows a grid shows while it sorts or filters, held for one printout; null: every row in
// the dataset's order.
struct ShownRows {
    explicit ShownRows(const std::function<std::optional<std::vector<int>>()>& hook) {
        if (hook) rows = hook();
    }
    const std::vector<int>* get() const { return rows ? &*rows : nullptr; }
    std::optional<std::vector<int>> rows;
};

// A query bound to the data module's connection, made when first needed.
db::Query& lazyQuery(std::unique_ptr<db::Query>& q, state::DataModule& dm) {
    // Later calls return the same object, so its statement, rows and cursor carry over between
    // callers.
    if (!q) q = std::make_unique<db::Query>(dm.conn());
    return *q;
}

// A number goes out as the grid shows it, so that sums in the workbook agree with the screen.
WorkbookCell toCell(const db::Value& v, const std::string& format) {
    switch (v.kind()) {
        case db::Value::Kind::Null:
            return std::monostate{};
        case db::Value::Kind::Int:
        case db::Value::Kind::Float:
            return format.empty() ? v.asDouble() : ShownValue(v.asDouble(), format);
        default:
            return v.asString();
    }
}

// Ends the progress display however the export ends.
class ProgressGuard {
  public:
    ProgressGuard(Dialogs& dialogs, std::size_t total, bool show) : dialogs_(dialogs) {
        if (show) progress_ = dialogs_.beginProgress("正在输出…", total);
    }
    // The destructor also runs when the workbook writer throws. The pointer check keeps
    // endProgress from being called without a display that was begun.
    ~ProgressGuard() {
        if (progress_) dialogs_.endProgress();
    }
    // A copy would end the same display a second time.
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
    Progress* get() const { return progress_; }

  private:
    Dialogs& dialogs_;
    Progress* progress_ = nullptr;
};

}  // namespace

void OpenWith(db::Query& q, const std::string& sql) {
    // The old statement is cleared before the new one is added, so that no text of an earlier use
    // stays in front of it.
    q.close();
    q.clearSql();
    q.addSql(sql);
    q.open();
}

// The returned count matters to DeleteUnlessUsed, which tells from it whether its conditional
// delete removed the row.
std::int64_t ExecWith(db::Query& q, const std::string& sql) {
    q.close();
    q.clearSql();
    q.addSql(sql);
    return q.execSql();
}

bool MoveToValue(db::Query& q, std::string_view field, std::string_view value) {
    if (!q.active() || !q.hasField(field)) return false;
    // The field name is resolved once, with letter case folded; the values below are compared
    // exactly, as text.
    int column = -1;
    for (int i = 0; i < q.fieldCount() && column < 0; ++i)
        if (db::equalsFolded(q.fieldName(i), field)) column = i;
    if (column < 0) return false;
    // Row by row as the dataset reads them: a long list is read only as far as the row.
    for (int r = 0;; ++r) {
        while (r >= q.fetchedCount() && !q.allFetched()) q.fetchMore(256);
        // After the fetch loop either row r has been read or there are no more rows, so this is
        // the end of the list. With 256 rows read and more to come, r = 256 causes the next fetch;
        // a match at row 300 then leaves the later batches unread.
        if (r >= q.fetchedCount()) return false;
        if (q.cell(r, column).asString() == value) {
            q.moveTo(r);
            return true;
        }
    }
}

// ---- TFBase ----

std::string TFBase::LookupField(std::string_view table, std::string_view keyValue,
                                std::string_view keyField, std::string_view resultField) {
    return framework::LookupField(DM(), table, keyValue, keyField, resultField);
}

// The pointer goes into toolButtons and is valid only until the list is changed, for example by
// AddButtonAfterPrint. Separators are skipped, so an empty name finds nothing.
ToolButton* TFBase::findButton(std::string_view name) {
    for (ToolButton& b : toolButtons)
        if (!b.separator() && b.name == name) return &b;
    return nullptr;
}

bool TFBase::ToolButtonClick(const std::string&) {
    return false;
}

// ---- TFBaseEditlb ----

TFBaseEditlb::TFBaseEditlb(AppContext& ctx) : TFBase(ctx) {
    // The empty entries are separators. Clicks are matched by name, so captions, pictures and
    // order can change without touching ToolButtonClick.
    toolButtons = {
        {kAdd, "增加", 0},     {kModify, "修改", 1}, {kDelete, "删除", 2}, {},
        {kRefresh, "刷新", 4}, {kExport, "输出", 6}, {kPrint, "打印", 7},  {},
        {kExit, "退出", 5},
    };
}

db::Query& TFBaseEditlb::QEdit() {
    return lazyQuery(qEdit_, DM());
}
db::Query& TFBaseEditlb::ADOQuery1() {
    return lazyQuery(adoQuery1_, DM());
}

void TFBaseEditlb::FormShow() {
    FormShowBase();
}

void TFBaseEditlb::FormShowBase() {
    grid = GridSpec{};
    grid.multiSelect = true;
    grid.fitToContents = true;
    // qEdit_ is tested directly, because QEdit() would create a query just to find it closed. For
    // an open query the spec from ListGridColumns replaces the one above as a whole, its flags
    // included.
    if (qEdit_ && qEdit_->active()) grid = ListGridColumns(*qEdit_);
}

void TFBaseEditlb::RefreshClick() {
    db::Query& q = QEdit();
    // The focused row stays focused (found by its id) when it is still there: a 删除 pressed
    // after a refresh must not hit a row the person did not choose. A row that went leaves
    // the focus where it stood, on the row that took its place.
    const bool hadRow = q.active() && q.fetchedCount() > 0;
    // Row number and id must be read before the close below. The row number is the fallback when
    // the id is gone, reads as empty, or the list has no such field.
    const int row = hadRow ? q.recNo() : 0;
    const std::string id = hadRow && q.hasField("id") ? q.field("id").asString() : std::string();
    q.close();
    q.open();
    if (!id.empty() && MoveToValue(q, "id", id)) return;
    if (row > 0) q.moveTo(row);
}

void TFBaseEditlb::ExportClick() {
    ExportListToWorkbook();
}

void TFBaseEditlb::ExitClick() {
    Close();
}

// The handlers are virtual, so a derived list that overrides AddClick needs no change here. An
// override for added buttons should pass other names on to this method.
bool TFBaseEditlb::ToolButtonClick(const std::string& name) {
    if (name == kAdd) {
        AddClick();
    } else if (name == kModify) {
        ModifyClick();
    } else if (name == kDelete) {
        DeleteClick();
    } else if (name == kRefresh) {
        RefreshClick();
    } else if (name == kExport) {
        ExportClick();
    } else if (name == kExit) {
        ExitClick();
    } else if (name == kPrint) {
        PrintClick();
    } else {
        return TFBase::ToolButtonClick(name);
    }
    return true;
}

void TFBaseEditlb::PrintClick() {
    PrintOrSay(dialogs(), GridPrintDocument(), PrintTarget::Printer);
}

PrintDocument TFBaseEditlb::GridPrintDocument() {
    return GridDocument(DM().conn(), PrintTitle(), grid, QEdit(),
                        WithSearchText(PrintFilter(), searchText ? searchText() : std::string()),
                        ShownRows(shownRows).get());
}

// ---- TFBaseSel ----

void TFBaseSel::PrintClick() {
    PrintOrSay(dialogs(), GridPrintDocument(), PrintTarget::Printer);
}

PrintDocument TFBaseSel::GridPrintDocument() {
    PrintDocument doc;
    doc.title = ScreenPrintTitle(screenClass(), caption());
    doc.noData = true;
    return doc;
}

PrintDocument TFBaseSel::ShownGridDocument(const GridSpec& grid, const db::Query& query,
                                           const std::vector<PrintField>& conditions) {
    return GridDocument(
        DM().conn(), ScreenPrintTitle(screenClass(), caption()), grid, query,
        WithSearchText(PrintCondition(conditions), searchText ? searchText() : std::string()),
        ShownRows(shownRows).get());
}

void TFBaseEditlb::AddButtonAfterPrint(ToolButton button) {
    auto at = std::find_if(toolButtons.begin(), toolButtons.end(),
                           [](const ToolButton& b) { return b.name == kPrint; });
    // Without a print button the new one goes to the end. Each call inserts directly after print,
    // so adding A and then B gives print, B, A.
    toolButtons.insert(at == toolButtons.end() ? at : at + 1, std::move(button));
}

void TFBaseEditlb::ExportListToWorkbook() {
    const std::vector<FileFilter> filters = {
        {std::string(kXlsFilterCaption), std::string(WorkbookExtension(WorkbookFormat::Xls))},
        {std::string(kXlsxFilterCaption), std::string(WorkbookExtension(WorkbookFormat::Xlsx))},
    };
    int chosen = 0;
    std::optional<std::string> typed = dialogs().saveFileName(filters, &chosen);
    if (!typed || typed->empty()) return;
    const WorkbookFormat format = chosen == 1 ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;
    const std::string path = ExportFileName(*typed, WorkbookExtension(format));

    // The grid's visible columns, in grid order, by their dataset column.
    std::vector<WorkbookColumn> columns;
    std::vector<int> sourceColumns;
    std::vector<std::string> formats;
    const bool open = qEdit_ && qEdit_->active();
    for (const GridColumn& c : grid.columns) {
        if (c.hidden) continue;
        int source = -1;
        if (open) {
            for (int i = 0; i < qEdit_->fieldCount(); ++i)
                if (qEdit_->fieldName(i) == c.field) source = i;
        }
        columns.push_back({c.caption});
        sourceColumns.push_back(source);
        formats.push_back(ShownFormat(c));
    }

    const std::size_t rowCount = open ? static_cast<std::size_t>(qEdit_->recordCount()) : 0;
    db::Query* q = open ? qEdit_.get() : nullptr;
    WorkbookRowsFromFunction rows(rowCount, [&](std::size_t row, std::vector<WorkbookCell>& cells) {
        for (std::size_t c = 0; c < sourceColumns.size(); ++c) {
            if (sourceColumns[c] < 0) continue;
            cells[c] = toCell(q->cell(static_cast<int>(row), sourceColumns[c]), formats[c]);
        }
    });

    ProgressGuard guard(dialogs(), rowCount, rowCount > kProgressThreshold);
    WorkbookProgress progress;
    if (Progress* p = guard.get())
        progress = [p](std::size_t done, std::size_t total) { return p->step(done, total); };
    if (WriteWorkbook(format, path, columns, rows, progress)) lastExportFile_ = path;
}

void TFBaseEditlb::RunEditor() {
    std::unique_ptr<ScreenModel> editor = NewEditor();
    if (editor) dialogs().runModal(*editor);
    // Runs whatever the editor's outcome, and also when there was no editor.
    RefreshClick();
}

void TFBaseEditlb::AddThroughEditor() {
    // Set before RunEditor creates the editor, so that the editor can read the mode from its
    // constructor on.
    state().EditMode = kAddMode;
    RunEditor();
}

void TFBaseEditlb::ModifyThroughEditor(const std::string& noRow, std::string_view keyField) {
    state().EditMode = kModifyMode;
    const std::string key = FocusedOrSay(noRow, keyField);
    if (key.empty()) return;
    // The key must be in place before RunEditor, whose editor takes it from here.
    state().PickResult = key;
    RunEditor();
}

std::string TFBaseEditlb::FocusedValue(std::string_view field) {
    db::Query& q = QEdit();
    if (!q.active() || q.isEmpty()) return {};
    return q.field(field).asString();
}

// Empty text stands for "no row", so a focused row whose field reads as empty gets the same
// message and callers stop there too.
std::string TFBaseEditlb::FocusedOrSay(const std::string& noRow, std::string_view field) {
    std::string value = FocusedValue(field);
    if (value.empty()) dialogs().message(noRow);
    return value;
}

void TFBaseEditlb::DeleteAfterAsking(const std::string& question, const std::string& table,
                                     std::string_view column, const std::string& value,
                                     bool sayDone) {
    if (dialogs().ask(question, "友情提示", Icon::Question, Buttons::OkCancel) == Answer::Ok) {
        // Only the value is quoted; table and column enter the statement as written, so callers
        // must pass plain names. The second query is used because RefreshClick still needs the
        // focused row of QEdit.
        ExecWith(ADOQuery1(), "delete from " + table + " where " + std::string(column) + "=" +
                                  db::quoteLiteral(value));
        if (sayDone) dialogs().message("删除完成");
    }
    RefreshClick();
}

void TFBaseEditlb::DeleteUnlessUsed(const GuardedDelete& d) {
    // This is the data module's shared read query, so whatever it held before is replaced.
    db::Query& guard = DM().QRead();
    OpenWith(guard, d.inUse);
    if (!guard.isEmpty()) {
        // Refused: the list stays as it is.
        dialogs().message(d.usedText, "提示", Icon::Information);
        return;
    }
    // The first check spares the person a pointless question. No lock is held while the question
    // is open, so its result may be outdated by the time of the answer.
    if (dialogs().ask(d.question, "友情提示", Icon::Question, Buttons::OkCancel) == Answer::Ok) {
        // The check again, in the delete itself and under the row's key.
        db::KeyLock lock(DM().conn(), d.table, d.lockKey);
        const bool deleted = ExecWith(ADOQuery1(), "delete from " + d.table + " where " + d.column +
                                                       "=" + db::quoteLiteral(d.value) +
                                                       " and not exists (" + d.inUse + ")") > 0;
        OpenWith(guard, d.inUse);
        // A count of 0 has two causes, told apart by the second read: if inUse finds a row, the
        // delete was held back; if not, the row was already gone, which is reported as done. The
        // read stays under the lock so that it matches the delete.
        const bool used = !deleted && !guard.isEmpty();
        // Committed before the message, so that the delete does not wait for the person to close a
        // box.
        lock.commit();
        if (used)
            dialogs().message(d.usedText, "提示", Icon::Information);
        else
            dialogs().message("删除完成");
    }
    RefreshClick();
}

void TFBaseEditlb::DeleteFocused(const std::string& noRow, const std::string& question,
                                 const std::string& table, bool sayDone) {
    const std::string id = FocusedOrSay(noRow);
    if (id.empty()) return;
    DeleteAfterAsking(question, table, "id", id, sayDone);
}

// ---- TFBaseEdit ----

db::Query& TFBaseEdit::ADOQuery1() {
    return lazyQuery(adoQuery1_, DM());
}

std::string TFBaseEdit::LookupField(std::string_view table, std::string_view keyValue,
                                    std::string_view keyField, std::string_view resultField) {
    return framework::LookupField(DM(), table, keyValue, keyField, resultField);
}

void TFBaseEdit::BtnCancelClick() {
    Close(false);
}

void TFBaseEdit::Refuse(const std::string& text) {
    dialogs().message(text, "注意", Icon::Information);
}

// ---- TFBaseOperation ----

TFBaseOperation::TFBaseOperation(AppContext& ctx) : TFBase(ctx) {
    // The picture shown while a button is disabled is the next index.
    toolButtons = {
        {"BtnPrint", "打印", 34},
        {"BtnPrintPreview", "预览", 36},
        {},
        {"BtnInsertRecord", "新单", 38},
        {"BtnDelete", "删除", 48},
        {"BtnEdit", "修改", 42},
        {"BtnSave", "保存", 44},
        {"BtnUndo", "放弃", 46},
        {"BtnDeleteRecord", "删行", 40},
        {},
        {"BtnFirstRecord", "首张", 50},
        {"BtnPreviousRecord", "上张", 52},
        {"BtnNextRecord", "下张", 54},
        {"BtnLastRecord", "末张", 56},
        {},
        {"BtnExit", "退出", 58},
    };
}

db::Query& TFBaseOperation::Qdj() {
    return lazyQuery(qdj_, DM());
}

void TFBaseOperation::BtnDeleteRecordClick() {
    // Any answer but Yes, such as closing the box, leaves the row.
    if (dialogs().ask("是否真要删除此行？", "", Icon::Warning, Buttons::YesCancel) != Answer::Yes)
        return;
    try {
        Qdj().deleteCurrent();
    } catch (const std::exception&) {
        // The one place of the document screen that catches: its own text instead of the
        // database's.
        dialogs().message("删除此行时出错！", "", Icon::Error);
    }
}

void TFBaseOperation::BtnPrintClick() {
    PrintOrSay(dialogs(), DocumentToPrint(), PrintTarget::Printer);
}

void TFBaseOperation::BtnPrintPreviewClick() {
    PrintOrSay(dialogs(), DocumentToPrint(), PrintTarget::Preview);
}

void TFBaseOperation::BtnPrintPdfClick() {
    PrintOrSay(dialogs(), DocumentToPrint(), PrintTarget::Pdf);
}

// All three print commands go through this method, so one override serves printer, preview and
// PDF. The base marks its document as having no data.
PrintDocument TFBaseOperation::DocumentToPrint() {
    PrintDocument doc;
    doc.noData = true;
    return doc;
}

void TFBaseOperation::BtnExitClick() {
    Close();
}

bool TFBaseOperation::ToolButtonClick(const std::string& name) {
    // Built once and shared by all document screens. The member pointers name virtual methods, so
    // the call below reaches the derived override. "BtnPrintPdf" is bound although the constructor
    // lists no such button; a screen that adds one under that name needs no handler of its own.
    static const std::vector<std::pair<const char*, void (TFBaseOperation::*)()>> handlers = {
        {"BtnPrint", &TFBaseOperation::BtnPrintClick},
        {"BtnPrintPreview", &TFBaseOperation::BtnPrintPreviewClick},
        {"BtnPrintPdf", &TFBaseOperation::BtnPrintPdfClick},
        {"BtnInsertRecord", &TFBaseOperation::BtnInsertRecordClick},
        {"BtnDelete", &TFBaseOperation::BtnDeleteClick},
        {"BtnEdit", &TFBaseOperation::BtnEditClick},
        {"BtnSave", &TFBaseOperation::BtnSaveClick},
        {"BtnUndo", &TFBaseOperation::BtnUndoClick},
        {"BtnDeleteRecord", &TFBaseOperation::BtnDeleteRecordClick},
        {"BtnFirstRecord", &TFBaseOperation::BtnFirstRecordClick},
        {"BtnPreviousRecord", &TFBaseOperation::BtnPreviousRecordClick},
        {"BtnNextRecord", &TFBaseOperation::BtnNextRecordClick},
        {"BtnLastRecord", &TFBaseOperation::BtnLastRecordClick},
        {"BtnExit", &TFBaseOperation::BtnExitClick},
    };
    for (const auto& [n, fn] : handlers) {
        if (name == n) {
            (this->*fn)();
            return true;
        }
    }
    return TFBase::ToolButtonClick(name);
}

}  // namespace korvell::framework
