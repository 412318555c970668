#include "db/dialect.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "db/dialect_rules.h"

// How statements of the server dialect become native ones.
//
// The text is tokenized once; dbo. prefixes are dropped and hyphenated table names (a computer
// name inside a scratch table name) are glued back together. The token list is split into
// statements, and each statement is written out token by token: names become double-quoted
// identifiers (folded to lower case on PostgreSQL), functions and types are mapped, and on
// SQLite every additive chain that holds a "+" becomes a call of kv_add, since only the
// operand values tell whether "+" adds or joins. Statements whose shape differs between the
// dialects (the drop batch, CREATE TABLE, ALTER TABLE ADD, UPDATE ... FROM, INSERT ... (SELECT))
// are taken apart first.
//
// The rule families live apart: dialect_tokens.cpp (preparation), dialect_batches.cpp
// (splitting and dispatch), dialect_functions.cpp (expressions, functions, types in casts),
// dialect_ddl.cpp (CREATE/ALTER TABLE), dialect_dml.cpp (UPDATE/INSERT/DELETE rewrites); what
// they share is in dialect_rules.h. This file holds the entry points.

namespace korvell::db {

using namespace rules;

Translation translateSql(std::string_view text, Backend backend) {
    Translation result;
    sql::TokenList list;
    std::vector<Token> tokens = prepareTokens(text, list);
    for (const Token& t : tokens)
        if (t.isName() && isScratchTableName(t.name)) result.namesScratchTable = true;
    const auto ranges = splitStatements(tokens);
    for (auto [b, e] : ranges) {
        std::vector<Token> st;
        if (ranges.size() == 1 && b == 0 && e == tokens.size())
            st = std::move(tokens);
        else
            st.assign(tokens.begin() + static_cast<std::ptrdiff_t>(b),
                      tokens.begin() + static_cast<std::ptrdiff_t>(e));
        switch (st[0].kw) {
            case Kw::Update:
                st = rewriteUpdate(st);
                break;
            case Kw::Insert:
                rewriteInsert(st);
                break;
            case Kw::Delete:
                st = rewriteDelete(st);
                break;
            default:
                break;
        }
        Writer w(backend, result, st);
        w.statement();
    }
    return result;
}

bool isScratchTableName(std::string_view name) {
    return name.size() > 4 && equalsFolded(name.substr(0, 4), "tmp_");
}

std::string storedName(std::string_view name, Backend backend) {
    if (backend == Backend::SQLite) return std::string(name);
    std::string folded = foldCase(name);
    if (folded.size() <= kPgNameBytes) return folded;
    // Names that share a long beginning must stay apart: a prefix cut at a character boundary,
    // then a hash of the whole name.
    std::uint32_t h = 2166136261u;
    for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    std::size_t keep = kPgNameBytes - 9;
    while (keep > 0 && (static_cast<unsigned char>(folded[keep]) & 0xC0) == 0x80) --keep;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = folded.substr(0, keep);
    out += '~';
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 0xF];
    return out;
}

std::optional<SingleSource> parseSingleSource(std::string_view text) {
    sql::TokenList list;
    std::vector<Token> t = prepareTokens(text, list);
    while (!t.empty() && t.back().isOp(';')) t.pop_back();
    if (t.empty() || !t[0].is(Kw::Select)) return std::nullopt;
    const Structure s = analyse(t);
    const std::size_t n = t.size();
    std::size_t j = 1;
    if (j < n && (t[j].is(Kw::Distinct) || t[j].is(Kw::Top))) return std::nullopt;
    if (j < n && t[j].is(Kw::All)) ++j;
    const std::size_t from = findTopLevel(t, s, Kw::From, j, n);
    if (from == npos) return std::nullopt;

    SingleSource src;
    std::size_t start = j;
    for (std::size_t k = j; k <= from; ++k) {
        if (k < from && t[k].isOp('(')) {
            k = s.match(k);
            continue;
        }
        if (k < from && !t[k].isOp(',')) continue;
        const std::size_t b = start, e = k;
        start = k + 1;
        if (b == e) return std::nullopt;
        // Aggregates make every row a group, which cannot be written back.
        for (std::size_t q = b; q + 1 < e; ++q) {
            if (t[q].isOp('(')) {
                q = s.match(q);
                continue;
            }
            if (t[q].kind == TokenKind::Word && t[q + 1].isOp('(') &&
                (equalsFolded(t[q].name, "sum") || equalsFolded(t[q].name, "count") ||
                 equalsFolded(t[q].name, "min") || equalsFolded(t[q].name, "max") ||
                 equalsFolded(t[q].name, "avg")))
                return std::nullopt;
        }
        SelectItem item;
        std::size_t coreEnd = e;
        std::string alias;
        if (e - b >= 3 && t[e - 2].is(Kw::As) &&
            (t[e - 1].isName() || t[e - 1].kind == TokenKind::String)) {
            alias = t[e - 1].kind == TokenKind::String ? literalContent(t[e - 1].text)
                                                       : std::string(t[e - 1].name);
            coreEnd = e - 2;
        } else if (e - b >= 2 && isPlainName(t[e - 1]) &&
                   (isPlainName(t[e - 2]) || t[e - 2].kind == TokenKind::String ||
                    t[e - 2].kind == TokenKind::Number || t[e - 2].isOp(')') ||
                    t[e - 2].is(Kw::End) || t[e - 2].is(Kw::Null))) {
            alias = t[e - 1].name;
            coreEnd = e - 1;
        }
        const std::size_t len = coreEnd - b;
        if (len == 1 && t[b].isOp('*')) {
            item.kind = SelectItem::Kind::Star;
        } else if (len == 3 && isPlainName(t[b]) && t[b + 1].isOp('.') && t[b + 2].isOp('*')) {
            item.kind = SelectItem::Kind::Star;
        } else {
            bool plain = len % 2 == 1;
            for (std::size_t q = b; plain && q < coreEnd; ++q)
                plain = (q - b) % 2 == 0 ? isPlainName(t[q]) : t[q].isOp('.');
            if (plain) {
                item.kind = SelectItem::Kind::Column;
                item.column = t[coreEnd - 1].name;
            }
        }
        item.outputName = !alias.empty() ? alias : item.column;
        src.items.push_back(std::move(item));
    }

    std::size_t k = from + 1;
    if (k >= n || !isPlainName(t[k])) return std::nullopt;
    src.table = t[k++].name;
    while (k + 1 < n && t[k].isOp('.') && isPlainName(t[k + 1])) {
        src.table = t[k + 1].name;
        k += 2;
    }
    if (k < n && t[k].is(Kw::As)) {
        ++k;
        if (k >= n || !isPlainName(t[k])) return std::nullopt;
    }
    if (k < n && isPlainName(t[k])) src.alias = t[k++].name;
    if (k + 1 < n && t[k].is(Kw::With) && t[k + 1].isOp('(')) k = s.match(k + 1) + 1;
    if (k < n && !t[k].is(Kw::Where) && !t[k].is(Kw::Order)) return std::nullopt;
    for (; k < n; ++k) {
        if (t[k].isOp('(')) {
            k = s.match(k);
            continue;
        }
        const Kw kw = t[k].kind == TokenKind::Word ? t[k].kw : Kw::None;
        if (kw == Kw::Order) src.ordered = true;
        if (kw == Kw::Group || kw == Kw::Having || kw == Kw::Union || kw == Kw::Except ||
            kw == Kw::Intersect || kw == Kw::Join || kw == Kw::From || kw == Kw::Into ||
            kw == Kw::Select || startsStatement(kw) || t[k].isOp(';'))
            return std::nullopt;
    }
    return src;
}

std::string addSelectColumn(std::string_view text, std::string_view column,
                            std::string_view alias) {
    const sql::TokenList list = sql::tokenize(text);
    const std::vector<Token>& t = list.tokens;
    int depth = 0;
    bool seenSelect = false;
    std::size_t at = npos;
    for (const Token& k : t) {
        if (k.isOp('(')) {
            ++depth;
        } else if (k.isOp(')')) {
            --depth;
        } else if (depth == 0 && k.is(Kw::Select)) {
            seenSelect = true;
        } else if (depth == 0 && seenSelect && k.is(Kw::From)) {
            at = static_cast<std::size_t>(k.text.data() - text.data());
            break;
        }
    }
    std::string added = ", ";
    added += column;
    added += " AS ";
    added += alias;
    if (at == npos) {
        std::string s(text);
        while (!s.empty() && (s.back() == ';' || s.back() == ' ' || s.back() == '\n')) s.pop_back();
        return s + added;
    }
    std::string s;
    s.reserve(text.size() + added.size() + 1);
    s += text.substr(0, at);
    s += added;
    s += ' ';
    s += text.substr(at);
    return s;
}

std::vector<std::string> supportStatements(Backend backend) {
    if (backend == Backend::SQLite) return {};
    // "+" joins texts as well as adding numbers. textcat is strict, so a NULL operand gives
    // NULL, as in the server dialect. Created once per schema.
    return {
        "DO $$\n"
        "BEGIN\n"
        "  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_operator o\n"
        "                 WHERE o.oprname = '+'\n"
        "                   AND o.oprleft = 'pg_catalog.text'::pg_catalog.regtype\n"
        "                   AND o.oprright = 'pg_catalog.text'::pg_catalog.regtype\n"
        "                   AND o.oprnamespace = pg_catalog.to_regnamespace(\n"
        "                         pg_catalog.current_schema())::pg_catalog.oid) THEN\n"
        "    CREATE OPERATOR + (LEFTARG = text, RIGHTARG = text, FUNCTION = pg_catalog.textcat);\n"
        "  END IF;\n"
        "END\n"
        "$$",
    };
}

}  // namespace korvell::db
