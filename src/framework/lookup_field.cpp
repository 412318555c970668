#include "framework/lookup_field.h"

#include "db/quoting.h"
#include "framework/base_screens.h"

namespace korvell::framework {

namespace {

// The codes people type into the archives (customers, suppliers, categories, materials) and
// the view columns that show them. A code is one code whatever its letter case (the archives'
// unique indexes say the same), so a lookup by one finds the record however it was typed.
bool isArchiveCode(std::string_view field) {
    static constexpr std::string_view kCodes[] = {"khbm", "客户编码", "gysbm",   "供应商编码",
                                                  "flbm", "clbm",     "材料编码"};
    for (std::string_view code : kCodes)
        if (field == code) return true;
    return false;
}

}  // namespace

std::string LookupField(state::DataModule& dm, std::string_view table, std::string_view keyValue,
                        std::string_view keyField, std::string_view resultField) {
    db::Query& q = dm.QRead();
    const std::string key(keyField);
    const std::string test = isArchiveCode(keyField)
                                 ? "lower(" + key + ") = lower(" + db::quoteLiteral(keyValue) + ")"
                                 : key + " = " + db::quoteLiteral(keyValue);
    OpenWith(
        q, "select " + std::string(resultField) + " from " + std::string(table) + " where " + test);
    if (q.isEmpty()) return {};
    q.first();
    return q.field(resultField).asString();
}

namespace {

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    return t;
}

// keyField of the one row `test` selects; empty for none or several.
std::string onlyKey(state::DataModule& dm, std::string_view table, std::string_view keyField,
                    const std::string& test) {
    db::Query& q = dm.QRead();
    const std::string key(keyField);
    // Two rows are enough to know the text names no single record.
    OpenWith(q, "select top 2 " + key + " from " + std::string(table) + " where " + test);
    if (q.recordCount() != 1) return {};
    q.first();
    return q.field(key).asString();
}

}  // namespace

std::string FindKeyIgnoringCase(state::DataModule& dm, std::string_view table,
                                std::string_view keyField, std::string_view typed) {
    typed = trimmed(typed);
    if (typed.empty()) return {};
    return onlyKey(dm, table, keyField,
                   "lower(" + std::string(keyField) + ") = lower(" + db::quoteLiteral(typed) + ")");
}

std::string FindKeyByName(state::DataModule& dm, std::string_view table, std::string_view keyField,
                          std::string_view nameField, std::string_view name) {
    name = trimmed(name);
    if (name.empty()) return {};
    return onlyKey(dm, table, keyField, std::string(nameField) + " = " + db::quoteLiteral(name));
}

}  // namespace korvell::framework
