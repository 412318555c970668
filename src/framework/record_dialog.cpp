#include "framework/record_dialog.h"

#include <algorithm>
#include <stdexcept>

#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/grid_spec.h"
#include "framework/order_screen.h"
#include "state/comma_list.h"

namespace korvell::framework {

using framework::OpenWith;

RecordDialog::RecordDialog(framework::AppContext& ctx, std::vector<FormRow> formRows)
    : TFBaseEdit(ctx),
      rows(std::move(formRows)),
      Supplier({"V_gysda", "供应商编码", "供应商名称"}, "TFgysdasel") {}

std::string& RecordDialog::box(std::string_view caption) {
    for (FormRow& r : rows)
        if ((r.kind == FieldKind::Text || r.kind == FieldKind::Entry) && r.caption == caption)
            return r.text;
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
    if (StageIndex < 0 || StageIndex >= static_cast<int>(StageItems.size())) return {};
    return StageItems[static_cast<std::size_t>(StageIndex)];
}

std::string RecordDialog::YarnText() const {
    if (YarnIndex < 0 || YarnIndex >= static_cast<int>(YarnItems.size())) return {};
    return YarnItems[static_cast<std::size_t>(YarnIndex)];
}

std::optional<double> RecordDialog::ParsePrice(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty() || text.size() > 15) return std::nullopt;
    double value = 0, scale = 0;
    bool digits = false;
    for (char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                scale /= 10;
                value += (c - '0') * scale;
            }
        } else {
            return std::nullopt;
        }
    }
    return digits ? std::optional<double>(value) : std::nullopt;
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
    if (has(FieldKind::Price) && !PriceText.empty() && !ParsePrice(PriceText)) {
        dialogs().message(kBadPrice);
        return;
    }

    // What refuses the save under the keys; the message waits until they are free again.
    const char* refusal = nullptr;
    db::Connection& conn = DM().conn();
    db::Query& q = ADOQuery1();
    // A quantity over its limit is asked about with the keys let go, so that no other
    // workstation waits while the person decides; 是 writes on the second pass.
    bool confirmed = false;
    for (;;) {
        std::string question;
        {
            db::Transaction tx(conn);
            refusal = lockAndRecheck(q);
            if (!refusal) question = overLimitQuestion(q);
            if (confirmed) question.clear();
            if (!refusal && question.empty()) {
                // The selection only gives the table's columns; the row is one insert when
                // posted.
                OpenWith(q, "select * from " + table() + " where id=1");
                q.append();
                fillRow(q);
                try {
                    q.post();
                } catch (...) {
                    q.cancel();
                    throw;
                }
                tx.commit();
            }
        }
        if (question.empty()) break;
        if (dialogs().ask(question, "友情提示", framework::Icon::Question,
                          framework::Buttons::YesNo) != framework::Answer::Yes)
            return;
        confirmed = true;
    }
    if (refusal) {
        dialogs().message(refusal);
        return;
    }
    Close(true);
}

const char* RecordDialog::lockAndRecheck(db::Query& q) {
    db::Connection& conn = DM().conn();
    // The order's key first, then the archive keys in one fixed order (scope, then code), as
    // every writer takes them.
    const std::string order = box("订 单 号");
    db::lockKey(conn, "xsdd", order);
    std::vector<NamedRecord> named = namedRecords();
    std::erase_if(named, [](const NamedRecord& r) { return r.code.empty(); });
    std::sort(named.begin(), named.end(), [](const NamedRecord& a, const NamedRecord& b) {
        return std::string_view(a.scope) != b.scope ? std::string_view(a.scope) < b.scope
                                                    : a.code < b.code;
    });
    for (const NamedRecord& r : named) db::lockKey(conn, r.scope, r.code);

    OpenWith(q, "select djh from xsdd where djh=" + db::quoteLiteral(order));
    if (q.isEmpty()) return kOrderGone;
    if (!stillAllowed(q)) return kLineGone;
    for (const NamedRecord& r : named) {
        if (!r.shownWithName) continue;
        // Codes are one code whatever their letter case, as the archive's unique index says.
        OpenWith(q, std::string("select ") + r.codeColumn + " from " + r.scope + " where lower(" +
                        r.codeColumn + ")=lower(" + db::quoteLiteral(r.code) + ")");
        if (q.isEmpty()) return r.goneMessage;
    }
    return nullptr;
}

bool RecordDialog::showsBoxes(
    const db::Query& query,
    const std::vector<std::pair<std::string, std::string>>& boxColumns) const {
    if (query.isEmpty()) return false;
    for (const auto& [caption, column] : boxColumns)
        if (query.field(column).asString() != box(caption)) return false;
    return true;
}

bool RecordDialog::ShowsName(std::string_view codeName) {
    const std::size_t slash = codeName.find('/');
    return slash != std::string_view::npos && slash + 1 < codeName.size();
}

}  // namespace korvell::framework
