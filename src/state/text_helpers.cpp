/*
 * Small text routines for the host name, "code/name" labels from a table row, splitting at a
 * separator and padding with zeros. The lookup that takes a data module passes its QRead() query
 * to the other overload, which closes whatever result that query held. Padding measures its text
 * with utf8Length.
 */
#include "state/text_helpers.h"

#include <unistd.h>

#include "db/quoting.h"
#include "state/data_module.h"

namespace korvell::state {

std::string GetWorkstationName() {
    char buffer[255] = {};
    if (::gethostname(buffer, sizeof buffer) != 0) return {};
    // A name that filled the buffer may lack its terminator.
    buffer[sizeof buffer - 1] = '\0';
    return std::string(buffer);
}

std::string LookupCodeName(DataModule& dm, std::string_view table, std::string_view codeField,
                           std::string_view nameField, std::string_view codeValue,
                           std::string_view nameValue) {
    return LookupCodeName(dm.QRead(), table, codeField, nameField, codeValue, nameValue);
}

std::string LookupCodeName(db::Query& query, std::string_view table, std::string_view codeField,
                           std::string_view nameField, std::string_view codeValue,
                           std::string_view nameValue) {
    std::string sql = "select * from ";
    sql += table;
    sql += " where ";
    sql += codeField;
    sql += "=";
    sql += db::quoteLiteral(codeValue);
    // Either match is enough, so a code from one row and a name from another find two rows and
    // give empty text.
    sql += " or ";
    sql += nameField;
    sql += "=";
    sql += db::quoteLiteral(nameValue);

    query.close();
    query.clearSql();
    query.addSql(sql);
    query.open();
    // The result stays open on return; the next user of the query has to close it.
    if (query.recordCount() != 1) return {};
    return query.field(codeField).asString() + "/" + query.field(nameField).asString();
}

std::string SplitAtSlash(std::string_view text, std::string_view separator, bool wantBefore) {
    // An empty separator is never found, as with any other absent one.
    std::size_t p = separator.empty() ? std::string_view::npos : text.find(separator);
    if (p == std::string_view::npos) return {};
    // For "a/b/c" and "/" this gives "a", and the other branch gives "b/c".
    if (wantBefore) return std::string(text.substr(0, p));
    // The separator is one character in every caller; skip whatever length it has.
    return std::string(text.substr(p + separator.size()));
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Continuation bytes have the form 10xxxxxx; skipping them counts each character once, at
        // its first byte.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string PadLeftZeros(std::string_view text, int width) {
    std::size_t length = utf8Length(text);
    // Tests width before the cast, which would turn a negative number into a huge one. "12" with
    // width 5 becomes "00012".
    if (width <= 0 || length >= static_cast<std::size_t>(width)) return std::string(text);
    std::string out(static_cast<std::size_t>(width) - length, '0');
    out += text;
    return out;
}

}  // namespace korvell::state
