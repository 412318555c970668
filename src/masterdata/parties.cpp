#include "masterdata/parties.h"

#include <stdexcept>

#include "db/key_lock.h"
#include "db/quoting.h"

namespace korvell::masterdata {

using framework::kAddMode;
using framework::kModifyMode;
using framework::OpenWith;

framework::Form PartyConfig::editForm() const {
    framework::Form form;
    for (const PartyField& f : fields)
        form.fields.push_back({framework::FormKind::Text,
                               f.caption,
                               {},
                               f.column,
                               f.wide ? framework::FormWidth::Wide : framework::FormWidth::Normal});
    form.fields.push_back({framework::FormKind::Check, stoppedCaption, {}, stoppedColumn});
    return form;
}

// Built on the first call and kept until the program ends, which the screens need because they
// store only a reference. The code and the name must stay the first two fields, since code() and
// name() pick them by position. The initializers have to follow the order of PartyConfig's
// members.
const PartyConfig& CustomerParty() {
    static const PartyConfig config{
        .table = "khda",
        .view = "V_khda",
        .fields = {{"khbm", "客户编码"},
                   {"khmc", "客户名称"},
                   {"khdz", "客户地址", true},
                   {"khdybm", "客户对应部门"},
                   {"khdyywy", "客户对应业务员"}},
        .stoppedColumn = "sfty",
        .stoppedCaption = "是否停用",
        .viewCode = "客户编码",
        .viewName = "客户名称",
        .references = {{"xsdd", "kh"}},
        .listClass = "TFkhEditlb",
        .listTitle = "FkhEditlb",
        .editClass = "TFkhEdit",
        .editTitle = "FkhEdit",
        .pickerClass = "TFkhdasel",
        .pickerTitle = "Fkhdasel",
        .selectToDelete = "请选择客户！",
        .inUse = "该客户已经使用，不可删除!!",
        .confirmDelete = "您是否确认删除这个客户？",
        .codeRequired = "客户编码不能为空！！",
        .nameRequired = "客户名称不能为空！！",
        .codeExists = "客户编码已经存在！！",
    };
    return config;
}

// Table and view name the same value differently: the edit dialog and the deletion use "gysbm",
// while the list's focused row and the picker use "供应商编码". Mixing them up gives a column the query
// lacks.
const PartyConfig& SupplierParty() {
    static const PartyConfig config{
        .table = "gysda",
        .view = "V_gysda",
        .fields = {{"gysbm", "供应商编码"},
                   {"gysmc", "供应商名称"},
                   {"gysjm", "供应商简码"},
                   {"gysdz", "供应商地址", true},
                   {"gyslxr", "供应商联系人"},
                   {"gysdh", "供应商电话"}},
        .stoppedColumn = "sfty",
        .stoppedCaption = "是否停用",
        .viewCode = "供应商编码",
        .viewName = "供应商名称",
        // The purchase plan's entries and the outsourced process reports both name suppliers.
        .references = {{"mfljh", "gysbm"}, {"wxlc", "gysbm"}},
        .listClass = "TFgysEditlb",
        .listTitle = "FgysEditlb",
        .editClass = "TFgysEdit",
        .editTitle = "FgysEdit",
        .pickerClass = "TFgysdasel",
        .pickerTitle = "Fgysdasel",
        .selectToDelete = "请选择供应商！",
        .inUse = "该供应商已经使用，不可删除!!",
        .confirmDelete = "您是否确认删除这个供应商？",
        .codeRequired = "供应商编码不能为空！！",
        .nameRequired = "供应商名称不能为空！！",
        .codeExists = "供应商编码已经存在！！",
    };
    return config;
}

// ---- list ----

PartyList::PartyList(framework::AppContext& ctx, const PartyConfig& config)
    : TFBaseEditlb(ctx), config_(config) {}

void PartyList::FormShow() {
    OpenWith(QEdit(), "select * from " + config_.view);
    FormShowBase();
}

std::unique_ptr<framework::ScreenModel> PartyList::NewEditor() {
    std::unique_ptr<framework::ScreenModel> editor =
        framework::CreateScreen(config_.editClass, ctx());
    // With no screen created for the configured class name, the plain dialog takes over with the
    // same config.
    if (!editor) editor = std::make_unique<PartyEdit>(ctx(), config_);
    return editor;
}

void PartyList::AddClick() {
    AddThroughEditor();
}

void PartyList::ModifyClick() {
    // The code column is passed, not the id, because PartyEdit::FormShow looks the row up by its
    // code.
    ModifyThroughEditor("请选择记录再修改！", config_.viewCode);
}

void PartyList::DeleteClick() {
    // The result only tells whether a row is focused; the code the deletion needs is read
    // separately below.
    if (FocusedOrSay(config_.selectToDelete).empty()) return;
    const std::string code = FocusedValue(config_.viewCode);
    // The lock key is the bare code, the same text BtnSaveClick locks when it saves that partner.
    // For a customer, the references checked are the rows of xsdd whose kh names the code.
    DeleteUnlessUsed({.question = config_.confirmDelete,
                      .table = config_.table,
                      .column = config_.code().column,
                      .value = code,
                      .inUse = ReferencesTo(code, config_.references),
                      .usedText = config_.inUse,
                      .lockKey = code});
}

// ---- edit dialog ----

PartyEdit::PartyEdit(framework::AppContext& ctx, const PartyConfig& config)
    : TFBaseEdit(ctx), texts(config.fields.size()), config_(config) {}

// Entry i of texts belongs to field i of the config, so the two must keep the same order and
// length.
std::string& PartyEdit::text(std::string_view column) {
    for (std::size_t i = 0; i < config_.fields.size(); ++i)
        if (config_.fields[i].column == column) return texts.at(i);
    throw std::out_of_range("no box for column " + std::string(column));
}

const std::string& PartyEdit::text(std::string_view column) const {
    // The cast lets both versions share one search; the search changes nothing, and the result
    // goes out as const again.
    return const_cast<PartyEdit*>(this)->text(column);
}

// assign also restores one entry per field, whatever length texts had. Setting codeEnabled makes
// the next save an insert.
void PartyEdit::clearForNext() {
    texts.assign(config_.fields.size(), std::string());
    stopped = false;
    codeEnabled = true;
    focusedControl = config_.code().column;
}

void PartyEdit::FormShow() {
    const std::string& mode = state().EditMode;
    if (mode == kAddMode) {
        clearForNext();
    } else if (mode == kModifyMode) {
        // BtnSaveClick finds the row by the code in the box, so a changed code would miss the row
        // or hit another partner. The flag also makes the save an update.
        codeEnabled = false;
        focusedControl = config_.name().column;
        db::Query& q = DM().QRead();
        OpenWith(q, "select * from " + config_.table + " where " + config_.code().column + "=" +
                        db::quoteLiteral(state().PickResult));
        for (std::size_t i = 0; i < config_.fields.size(); ++i)
            texts[i] = q.field(config_.fields[i].column).asString();
        stopped = q.field(config_.stoppedColumn).asBool();
    }
}

// Only records where the focus should go; the boxes keep their text so the entry can be corrected.
void PartyEdit::refuse(const std::string& message, const std::string& focusColumn) {
    Refuse(message);
    focusedControl = focusColumn;
}

void PartyEdit::BtnSaveClick() {
    const std::string& codeColumn = config_.code().column;
    // Only an empty box is refused: blanks are a code like any other, stored as typed.
    if (text(codeColumn).empty()) return refuse(config_.codeRequired, codeColumn);
    if (text(config_.name().column).empty())
        return refuse(config_.nameRequired, config_.name().column);

    db::Query& q = ADOQuery1();
    try {
        // Another workstation adding the same code waits here and then finds the row.
        db::KeyLock lock(DM().conn(), config_.table, text(codeColumn));
        // Codes are one code whatever their letter case (the unique index says the same).
        OpenWith(q, "SELECT * FROM " + config_.table + " where lower(" + codeColumn + ") =lower(" +
                        db::quoteLiteral(text(codeColumn)) + ")");
        // The enabled code box means adding; the show step set it together with the mode.
        if (codeEnabled) {
            // Both sides are lowered, so with "ab1" stored, typing "AB1" is refused here. The
            // return leaves the lock uncommitted.
            if (!q.isEmpty()) return refuse(config_.codeExists, codeColumn);
            q.append();
        } else {
            q.edit();
        }
        // The code is written too; in an update it is the one that was loaded, as its box is
        // locked.
        for (std::size_t i = 0; i < config_.fields.size(); ++i)
            q.setField(config_.fields[i].column, texts[i]);
        q.setField(config_.stoppedColumn, stopped);
        q.post();
        // Comes after the post, so that a workstation waiting for the same code finds the finished
        // row.
        lock.commit();
    } catch (const db::DbError& e) {
        // A writer that took no lock (or a code equal but for letter case) still meets the
        // unique index: the person gets the screen's own words, not the index's.
        if (!e.isUniqueViolation()) throw;
        // Drops the row begun by append or edit, so the query is not left mid-change when the
        // person tries again. The lock is already gone here, as leaving the try block destroyed
        // it.
        q.cancel();
        return refuse(config_.codeExists, codeColumn);
    }

    const std::string& mode = state().EditMode;
    if (mode == kAddMode)
        clearForNext();  // ready for the next partner, without a message
    else if (mode == kModifyMode)
        Close(true);
}

// ---- picker ----

PartyPicker::PartyPicker(framework::AppContext& ctx, const PartyConfig& config)
    : TFBaseSel(ctx), config_(config) {}

// Created on first use and then kept, so the grid and the double click work on the same current
// row.
db::Query& PartyPicker::gridQuery() {
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    return *query_;
}

void PartyPicker::FormShow() {
    SearchText = state().PickResult;
    // What the caller typed goes in as it stands: "%" and "_" in it are wildcards too.
    const std::string pattern = db::quoteLiteral("%" + SearchText + "%");
    db::Query& q = gridQuery();
    OpenWith(q, "select * from " + config_.view + " where " + config_.viewCode + " like " +
                    pattern + " or " + config_.viewName + " like " + pattern);
    grid = framework::ListGridColumns(q);
    for (framework::GridColumn& c : grid.columns) c.hidden = false;  // the picker shows id
    grid.multiSelect = false;
    grid.fitToContents = true;
}

framework::PrintDocument PartyPicker::GridPrintDocument() {
    return ShownGridDocument(grid, gridQuery(), {{"关键字", SearchText}});
}

void PartyPicker::cxGrid1DBTableView1DblClick() {
    db::Query& q = gridQuery();
    // Without a row the picker stays open and PickResult keeps the caller's text.
    if (!q.active() || q.isEmpty()) return;
    state().PickResult = q.field(config_.viewCode).asString();
    Close(true);
}

}  // namespace korvell::masterdata
