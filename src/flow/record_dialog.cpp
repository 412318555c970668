#include "flow/record_dialog.h"

#include <stdexcept>

#include "db/quoting.h"
#include "flow/order_screen.h"
#include "framework/grid_spec.h"
#include "state/comma_list.h"

namespace korvell::flow {

using framework::OpenWith;

RecordDialog::RecordDialog(framework::AppContext& ctx, std::vector<FormRow> formRows)
    : TFBaseEdit(ctx),
      rows(std::move(formRows)),
      Supplier({"V_gysda", "供应商编码", "供应商名称"}, "TFgysdasel") {}

std::string& RecordDialog::box(std::string_view caption) {
    for (FormRow& r : rows)
        if (r.kind == FieldKind::Text && r.caption == caption) return r.text;
    throw std::logic_error("no text box " + std::string(caption));
}

const std::string& RecordDialog::box(std::string_view caption) const {
    return const_cast<RecordDialog*>(this)->box(caption);
}

bool RecordDialog::has(FieldKind kind) const {
    return rowOf(kind) != nullptr;
}

const FormRow* RecordDialog::rowOf(FieldKind kind) const {
    for (const FormRow& r : rows)
        if (r.kind == kind) return &r;
    return nullptr;
}

std::string RecordDialog::StageText() const {
    // Index -1 means no choice; it and an index past the end of the list give empty text.
    if (StageIndex < 0 || StageIndex >= static_cast<int>(StageItems.size())) return {};
    return StageItems[static_cast<std::size_t>(StageIndex)];
}

std::string RecordDialog::YarnText() const {
    if (YarnIndex < 0 || YarnIndex >= static_cast<int>(YarnItems.size())) return {};
    return YarnItems[static_cast<std::size_t>(YarnIndex)];
}

std::string RecordDialog::QuantityText() const {
    return framework::FormatNumber(static_cast<double>(Quantity), kQuantityFormat);
}

void RecordDialog::loadStages() {
    StageItems = state::readCommaList(state().StageList);
    StageIndex = StageItems.empty() ? -1 : 0;
}

void RecordDialog::fillFromView(
    std::string_view view, std::string_view key,
    const std::vector<std::pair<std::string, std::string>>& boxColumns) {
    db::Query& q = DM().QRead();
    OpenWith(q, "select * from " + std::string(view) + " where id = " + db::quoteLiteral(key));
    for (const auto& [caption, column] : boxColumns) box(caption) = q.field(column).asString();
}

void RecordDialog::BtnSaveClick() {
    if (!checkFirst()) return;
    if (Quantity == 0) {
        dialogs().message("请输入数量！");
        return;
    }
    if (!Date.valid()) {
        dialogs().message("请输入日期！");
        return;
    }
    if (!checkLast()) return;

    // The selection only gives the table's columns; the row is one insert when posted.
    db::Query& q = ADOQuery1();
    OpenWith(q, "select * from " + table() + " where id=1");
    q.append();
    fillRow(q);
    try {
        q.post();
    } catch (...) {
        q.cancel();
        throw;
    }
    Close(true);
}

}  // namespace korvell::flow
