#include "db/dialect_rules.h"

// Preparation of a whole text before it is split: dbo. prefixes, hyphenated names, the
// parenthesis structure, and names held inside string literals.

namespace korvell::db::rules {

// Drops "dbo." wherever it qualifies a name: the program's objects live in the default schema
// of either backend.
void dropSchemaPrefixes(std::vector<Token>& t) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < t.size(); ++r) {
        if (t[r].isName() && t[r].name.size() == 3 && r + 2 < t.size() && t[r + 1].isOp('.') &&
            t[r + 2].isName() && equalsFolded(t[r].name, "dbo") &&
            (w == 0 || !t[w - 1].isOp('.'))) {
            t[r + 2].spaceBefore = t[r].spaceBefore;
            ++r;
            continue;
        }
        if (w != r) t[w] = t[r];
        ++w;
    }
    t.resize(w);
}

// End of a hyphenated name written without delimiters (tmp_PC-01_ewb) starting at i, or i + 1
// when the word is not followed by one.
std::size_t hyphenatedEnd(const std::vector<Token>& t, std::size_t i) {
    std::size_t j = i + 1;
    bool hyphen = false;
    auto piece = [&](std::size_t k) {
        return k < t.size() && !t[k].spaceBefore &&
               (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::Number);
    };
    while (j < t.size() && !t[j].spaceBefore) {
        if (t[j].isOp('-') && piece(j + 1)) {
            hyphen = true;
            j += 2;
        } else if (hyphen && piece(j)) {
            ++j;
        } else {
            break;
        }
    }
    return hyphen ? j : i + 1;
}

// Computer names often hold a hyphen, and the scratch table names built from them are
// sometimes written without delimiters. Where a table name stands, "a-b" cannot be a
// subtraction, so the pieces are joined into one name there; later occurrences of the same
// name (as a column qualifier) are joined as well.
void glueHyphenatedNames(std::vector<Token>& t) {
    std::vector<std::string_view> glued;
    auto merge = [&](std::size_t i, std::size_t end) {
        const char* from = t[i].text.data();
        const char* to = t[end - 1].text.data() + t[end - 1].text.size();
        Token w = t[i];
        w.kind = TokenKind::Word;
        w.kw = Kw::None;
        w.text = std::string_view(from, static_cast<std::size_t>(to - from));
        w.name = w.text;
        t[i] = w;
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i + 1),
                t.begin() + static_cast<std::ptrdiff_t>(end));
        return w.text;
    };
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Word) continue;
        const Kw prev = t[i - 1].kind == TokenKind::Word ? t[i - 1].kw : Kw::None;
        if (prev != Kw::From && prev != Kw::Join && prev != Kw::Into && prev != Kw::Update &&
            prev != Kw::Table && prev != Kw::Exists)
            continue;
        std::size_t end = hyphenatedEnd(t, i);
        if (end > i + 1) glued.push_back(merge(i, end));
    }
    if (glued.empty()) return;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != TokenKind::Word) continue;
        std::size_t end = hyphenatedEnd(t, i);
        if (end == i + 1) continue;
        const char* from = t[i].text.data();
        const char* to = t[end - 1].text.data() + t[end - 1].text.size();
        std::string_view whole(from, static_cast<std::size_t>(to - from));
        for (std::string_view g : glued) {
            if (equalsFolded(g, whole)) {
                merge(i, end);
                break;
            }
        }
    }
}

// Parentheses and CASE nest no deeper than this: the rewriting walks nested parts
// recursively, and a text nested beyond any statement a screen writes (a pasted or generated
// one) would otherwise run it out of stack.
constexpr int kMaxNesting = 200;

void refuseDeepNesting(const std::vector<Token>& t) {
    int depth = 0;
    for (const Token& k : t) {
        if (k.isOp('(') || k.is(Kw::Case)) {
            if (++depth > kMaxNesting)
                throw DbError("语句的括号嵌套超过 " + std::to_string(kMaxNesting) +
                              " 层，不能执行。请把条件拆成几步。");
        } else if ((k.isOp(')') || k.is(Kw::End)) && depth > 0) {
            --depth;
        }
    }
}

std::vector<Token> prepareTokens(std::string_view text, sql::TokenList& list) {
    list = sql::tokenize(text);
    refuseDeepNesting(list.tokens);
    std::vector<Token> t = std::move(list.tokens);
    dropSchemaPrefixes(t);
    glueHyphenatedNames(t);
    return t;
}

Structure analyse(const std::vector<Token>& t) {
    Structure s;
    s.partner.resize(t.size());
    std::uint32_t stack[64];
    std::vector<std::uint32_t> deep;  // beyond 64 levels, rare
    std::size_t depth = 0;
    auto push = [&](std::size_t i) {
        if (depth < 64)
            stack[depth] = static_cast<std::uint32_t>(i);
        else
            deep.push_back(static_cast<std::uint32_t>(i));
        ++depth;
    };
    auto top = [&]() { return depth <= 64 ? stack[depth - 1] : deep.back(); };
    auto pop = [&]() {
        if (depth > 64) deep.pop_back();
        --depth;
    };
    // Parentheses and CASE ... END nest within each other; both go on one stack.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind == TokenKind::Op) {
            if (k.isOp('(')) {
                push(i);
            } else if (k.isOp(')')) {
                if (depth == 0 || !t[top()].isOp('('))
                    throw DbError("Incorrect syntax near ')': unbalanced parentheses");
                s.partner[top()] = static_cast<std::uint32_t>(i);
                s.partner[i] = top();
                pop();
            }
        } else if (k.kind == TokenKind::Word) {
            if (k.kw == Kw::Case) {
                push(i);
            } else if (k.kw == Kw::End && depth > 0 && t[top()].is(Kw::Case)) {
                s.partner[top()] = static_cast<std::uint32_t>(i);
                s.partner[i] = top();
                pop();
            }
        }
    }
    if (depth != 0)
        throw DbError(t[top()].isOp('(') ? "Incorrect syntax near '(': unbalanced parentheses"
                                         : "Incorrect syntax near 'CASE': END expected");
    return s;
}

// ----------------------------------------------------------------------------------------
// Names inside string literals (OBJECT_ID(N'[dbo].[tmp_x]'))

std::string literalContent(std::string_view literal) {
    std::string s;
    std::string_view inner = literal.substr(1, literal.size() - 2);
    s.reserve(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i) {
        s += inner[i];
        if (inner[i] == '\'') ++i;
    }
    return s;
}

// The object name of a possibly qualified, possibly delimited name held in a text.
std::string lastNamePart(std::string_view text) {
    std::string part;
    std::string last;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '[' || c == '"') {
            const char close = c == '[' ? ']' : '"';
            ++i;
            while (i < text.size()) {
                if (text[i] == close) {
                    if (i + 1 < text.size() && text[i + 1] == close) {
                        part += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += text[i++];
            }
        } else if (c == '.') {
            last = std::move(part);
            part.clear();
            ++i;
        } else {
            if (c != ' ') part += c;
            ++i;
        }
    }
    return part.empty() ? last : part;
}

}  // namespace korvell::db::rules
