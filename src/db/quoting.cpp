#include "db/quoting.h"

namespace korvell::db {

namespace {
std::string enclose(std::string_view text, char open, char close) {
    std::string out;
    out.reserve(text.size() + 2);
    out += open;
    for (char c : text) {
        out += c;
        if (c == close) out += close;
    }
    out += close;
    return out;
}
}  // namespace

std::string quoteLiteral(std::string_view value) {
    return enclose(value, '\'', '\'');
}

std::string quoteIdent(std::string_view name) {
    return enclose(name, '[', ']');
}

std::string quoteNativeIdent(std::string_view name) {
    return enclose(name, '"', '"');
}

}  // namespace korvell::db
