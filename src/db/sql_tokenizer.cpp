/*
 * Splits a statement into tokens in one pass from left to right. Blanks and comments yield no
 * token; they only set a flag that the next token carries away. Each branch of the loop recognises
 * one kind of token by its first bytes and moves the position past it, so the order of the
 * branches decides ambiguous starts such as a dash, a slash or the letter N. Words are then looked
 * up in a keyword table hashed at compile time. A comment, string or delimited name that never
 * ends throws DbError.
 */
#include "db/sql_tokenizer.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "db/error.h"

namespace korvell::db::sql {

namespace {

struct KeywordEntry {
    std::string_view word;  // upper case
    Kw kw;
};

// Spellings must be upper case, since keywordOf folds its input before comparing. The order of the
// entries does not affect lookup, but a slot stores index + 1 in one byte, so the list can hold at
// most 255.
constexpr std::array kKeywords{
    KeywordEntry{"ADD", Kw::Add},
    KeywordEntry{"ALL", Kw::All},
    KeywordEntry{"ALTER", Kw::Alter},
    KeywordEntry{"AND", Kw::And},
    KeywordEntry{"AS", Kw::As},
    KeywordEntry{"ASC", Kw::Asc},
    KeywordEntry{"BEGIN", Kw::Begin},
    KeywordEntry{"BETWEEN", Kw::Between},
    KeywordEntry{"BY", Kw::By},
    KeywordEntry{"CASE", Kw::Case},
    KeywordEntry{"CHECK", Kw::Check},
    KeywordEntry{"CLUSTERED", Kw::Clustered},
    KeywordEntry{"COLLATE", Kw::Collate},
    KeywordEntry{"COLUMN", Kw::Column},
    KeywordEntry{"COMMIT", Kw::Commit},
    KeywordEntry{"CONSTRAINT", Kw::Constraint},
    KeywordEntry{"CREATE", Kw::Create},
    KeywordEntry{"CROSS", Kw::Cross},
    KeywordEntry{"CURRENT_TIMESTAMP", Kw::CurrentTimestamp},
    KeywordEntry{"DEFAULT", Kw::Default},
    KeywordEntry{"DELETE", Kw::Delete},
    KeywordEntry{"DESC", Kw::Desc},
    KeywordEntry{"DISTINCT", Kw::Distinct},
    KeywordEntry{"DROP", Kw::Drop},
    KeywordEntry{"ELSE", Kw::Else},
    KeywordEntry{"END", Kw::End},
    KeywordEntry{"ESCAPE", Kw::Escape},
    KeywordEntry{"EXCEPT", Kw::Except},
    KeywordEntry{"EXISTS", Kw::Exists},
    KeywordEntry{"FOREIGN", Kw::Foreign},
    KeywordEntry{"FROM", Kw::From},
    KeywordEntry{"FULL", Kw::Full},
    KeywordEntry{"GROUP", Kw::Group},
    KeywordEntry{"HAVING", Kw::Having},
    KeywordEntry{"IDENTITY", Kw::Identity},
    KeywordEntry{"IF", Kw::If},
    KeywordEntry{"IN", Kw::In},
    KeywordEntry{"INDEX", Kw::Index},
    KeywordEntry{"INNER", Kw::Inner},
    KeywordEntry{"INSERT", Kw::Insert},
    KeywordEntry{"INTERSECT", Kw::Intersect},
    KeywordEntry{"INTO", Kw::Into},
    KeywordEntry{"IS", Kw::Is},
    KeywordEntry{"JOIN", Kw::Join},
    KeywordEntry{"KEY", Kw::Key},
    KeywordEntry{"LEFT", Kw::Left},
    KeywordEntry{"LIKE", Kw::Like},
    KeywordEntry{"NONCLUSTERED", Kw::Nonclustered},
    KeywordEntry{"NOT", Kw::Not},
    KeywordEntry{"NULL", Kw::Null},
    KeywordEntry{"ON", Kw::On},
    KeywordEntry{"OR", Kw::Or},
    KeywordEntry{"ORDER", Kw::Order},
    KeywordEntry{"OUTER", Kw::Outer},
    KeywordEntry{"OVER", Kw::Over},
    KeywordEntry{"PERCENT", Kw::Percent},
    KeywordEntry{"PRIMARY", Kw::Primary},
    KeywordEntry{"REFERENCES", Kw::References},
    KeywordEntry{"RIGHT", Kw::Right},
    KeywordEntry{"ROLLBACK", Kw::Rollback},
    KeywordEntry{"SELECT", Kw::Select},
    KeywordEntry{"SET", Kw::Set},
    KeywordEntry{"TABLE", Kw::Table},
    KeywordEntry{"THEN", Kw::Then},
    KeywordEntry{"TOP", Kw::Top},
    KeywordEntry{"TRAN", Kw::Tran},
    KeywordEntry{"TRANSACTION", Kw::Transaction},
    KeywordEntry{"TRIGGER", Kw::Trigger},
    KeywordEntry{"TRUNCATE", Kw::Truncate},
    KeywordEntry{"UNION", Kw::Union},
    KeywordEntry{"UNIQUE", Kw::Unique},
    KeywordEntry{"UPDATE", Kw::Update},
    KeywordEntry{"VALUES", Kw::Values},
    KeywordEntry{"VIEW", Kw::View},
    KeywordEntry{"WHEN", Kw::When},
    KeywordEntry{"WHERE", Kw::Where},
    KeywordEntry{"WITH", Kw::With},
};

// Sizes the buffer in keywordOf and bounds its input: a longer keyword added to the table would
// never be found unless this grows too.
constexpr std::size_t kLongestKeyword = 17;  // CURRENT_TIMESTAMP

// Separate bits, so that isNameChar can test two classes with one mask. A byte belongs to one
// class at most, which lets the other tests compare for equality.
enum : std::uint8_t { kBlank = 1, kDigit = 2, kNameStart = 4 };

// Every byte of a multi-byte UTF-8 character counts as a letter, so names such as 合计 or
// 订单号 need no delimiters.
constexpr std::array<std::uint8_t, 256> kCharClass = [] {
    // Bytes not listed below stay 0 and reach the operator branch of tokenize.
    std::array<std::uint8_t, 256> c{};
    for (int ch : {' ', '\t', '\n', '\r', '\f', '\v'}) c[ch] = kBlank;
    for (int ch = '0'; ch <= '9'; ++ch) c[ch] = kDigit;
    for (int ch = 'a'; ch <= 'z'; ++ch) c[ch] = kNameStart;
    for (int ch = 'A'; ch <= 'Z'; ++ch) c[ch] = kNameStart;
    // These may also begin a name, so @id or #tmp comes out as a single word.
    for (int ch : {'_', '@', '#', '$'}) c[ch] = kNameStart;
    for (int ch = 0x80; ch < 256; ++ch) c[ch] = kNameStart;
    return c;
}();

// The unsigned parameter matters in all four tests: a plain char from 0x80 up may be negative and
// would index outside the table.
bool isBlank(unsigned char c) {
    return kCharClass[c] == kBlank;
}
bool isDigit(unsigned char c) {
    return kCharClass[c] == kDigit;
}
bool isNameStart(unsigned char c) {
    return kCharClass[c] == kNameStart;
}
bool isNameChar(unsigned char c) {
    return (kCharClass[c] & (kDigit | kNameStart)) != 0;
}

// Keywords by hash of their upper-case spelling, open addressing; a slot holds index + 1.
constexpr std::size_t kSlots = 512;

// Shared by the table builder and keywordOf, which must also start from the same seed, the word's
// length, or lookups would miss.
constexpr std::uint32_t hashStep(std::uint32_t h, char c) {
    return h * 31u + static_cast<unsigned char>(c);
}

// Collisions move on to the next free slot. The table must keep some slots empty, because an empty
// slot is what ends an unsuccessful lookup.
constexpr std::array<std::uint8_t, kSlots> kKeywordSlots = [] {
    std::array<std::uint8_t, kSlots> slots{};
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        // For AS the seed is 2, then 2 * 31 + 65 = 127 and 127 * 31 + 83 = 4020, so probing starts
        // at slot 4020 % 512 = 436.
        std::uint32_t h = static_cast<std::uint32_t>(kKeywords[i].word.size());
        for (char c : kKeywords[i].word) h = hashStep(h, c);
        std::size_t s = h % kSlots;
        while (slots[s] != 0) s = (s + 1) % kSlots;
        slots[s] = static_cast<std::uint8_t>(i + 1);
    }
    return slots;
}();

std::string excerpt(std::string_view sql, std::size_t from) {
    return std::string(sql.substr(from, 40));
}

}  // namespace

// Folds ASCII letters to upper case and hashes in the same loop, then probes from the hashed slot
// until the word or an empty slot turns up. A byte from 0x80 up ends the search at once, as no
// keyword contains one.
Kw keywordOf(std::string_view word) {
    const std::size_t n = word.size();
    // The upper bound also keeps the loop below within buf.
    if (n < 2 || n > kLongestKeyword) return Kw::None;
    char buf[kLongestKeyword];
    std::uint32_t h = static_cast<std::uint32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (static_cast<unsigned char>(c) >= 0x80)
            return Kw::None;
        buf[i] = c;
        h = hashStep(h, c);
    }
    for (std::size_t s = h % kSlots; kKeywordSlots[s] != 0; s = (s + 1) % kSlots) {
        const KeywordEntry& e = kKeywords[kKeywordSlots[s] - 1];
        // Different words can share a slot or a probe run, so the spelling itself decides, not the
        // hash.
        if (e.word.size() == n && std::memcmp(e.word.data(), buf, n) == 0) return e.kw;
    }
    return Kw::None;
}

TokenList tokenize(std::string_view sql) {
    TokenList out;
    // A rough guess of one token per four bytes; it only saves reallocations and sets no limit.
    out.tokens.reserve(sql.size() / 4 + 4);
    const std::size_t n = sql.size();
    std::size_t i = 0;
    bool space = false;
    // Reads as NUL past the end, so looking ahead needs no bounds check of its own.
    auto at = [&](std::size_t k) -> unsigned char { return k < n ? sql[k] : '\0'; };
    // Uses up the pending space flag. The returned reference holds only until the next push, which
    // may move the tokens.
    auto push = [&](TokenKind kind, std::size_t from, std::size_t to) -> Token& {
        Token& t = out.tokens.emplace_back();
        t.kind = kind;
        t.spaceBefore = space;
        t.text = std::string_view(sql.data() + from, to - from);
        space = false;
        return t;
    };

    while (i < n) {
        const unsigned char c = sql[i];
        if (isBlank(c)) {
            space = true;
            ++i;
            continue;
        }
        // Has to come before the operators, or the dashes would become two minus tokens. The
        // newline is left for the blank branch.
        if (c == '-' && at(i + 1) == '-') {
            while (i < n && sql[i] != '\n') ++i;
            space = true;
            continue;
        }
        if (c == '/' && at(i + 1) == '*') {
            // Block comments nest in this dialect.
            const std::size_t start = i;
            int depth = 0;
            while (i < n) {
                if (sql[i] == '/' && at(i + 1) == '*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == '*' && at(i + 1) == '/') {
                    i += 2;
                    if (--depth == 0) break;
                } else {
                    ++i;
                }
            }
            if (depth != 0) throw DbError("Missing end of comment: " + excerpt(sql, start));
            // A comment separates tokens just as a blank does.
            space = true;
            continue;
        }
        // Tested before names, otherwise the N of N'abc' would become a word. The prefix is left
        // out of the token, whose text keeps the outer quotes and any doubled ones: 'it''s' stays
        // as written.
        if (c == '\'' || ((c == 'N' || c == 'n') && at(i + 1) == '\'')) {
            const std::size_t start = c == '\'' ? i : i + 1;
            std::size_t k = start + 1;
            for (;;) {
                if (k >= n) throw DbError("Unclosed quotation mark in: " + excerpt(sql, start));
                if (sql[k] == '\'') {
                    if (at(k + 1) == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            push(TokenKind::String, start, k + 1);
            i = k + 1;
            continue;
        }
        if (c == '[' || c == '"') {
            // Only the closing character is escaped by doubling, so in [a[b] the inner bracket is
            // plain text.
            const char close = c == '[' ? ']' : '"';
            std::size_t k = i + 1;
            bool escaped = false;
            for (;;) {
                if (k >= n) throw DbError("Unclosed delimited identifier in: " + excerpt(sql, i));
                if (sql[k] == close) {
                    if (at(k + 1) == static_cast<unsigned char>(close)) {
                        escaped = true;
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            Token& t = push(TokenKind::Quoted, i, k + 1);
            // The text keeps the delimiters while the name drops them. No keyword lookup is made
            // here, so [order] can serve as a column name.
            std::string_view inner = sql.substr(i + 1, k - i - 1);
            if (!escaped) {
                t.name = inner;
            } else {
                // An unescaped name can use the statement's own characters; this one differs from
                // them, so its cleaned form a]b for [a]]b] needs storage that lives as long as the
                // token list.
                std::string& s = out.storage.emplace_back();
                s.reserve(inner.size());
                for (std::size_t j = 0; j < inner.size(); ++j) {
                    s += inner[j];
                    if (inner[j] == close) ++j;  // the doubled delimiter stands for one
                }
                t.name = s;
            }
            i = k + 1;
            continue;
        }
        // Tells a qualifying dot from a decimal point: t.5 gives t, a dot and 5, while = .5 gives
        // the number .5. It must be worked out before push clears the space flag.
        const bool afterName = !space && !out.tokens.empty() &&
                               (out.tokens.back().isName() || out.tokens.back().isOp(')'));
        if (isDigit(c) || (c == '.' && isDigit(at(i + 1)) && !afterName)) {
            std::size_t k = i;
            while (isDigit(at(k))) ++k;
            if (at(k) == '.') {
                ++k;
                while (isDigit(at(k))) ++k;
            }
            // The exponent is taken only when a digit follows it: 1e-5 is one number, but 1em
            // splits into 1 and the word em.
            if (at(k) == 'e' || at(k) == 'E') {
                std::size_t e = k + 1;
                if (at(e) == '+' || at(e) == '-') ++e;
                if (isDigit(at(e))) {
                    while (isDigit(at(e))) ++e;
                    k = e;
                }
            }
            push(TokenKind::Number, i, k);
            i = k;
            continue;
        }
        if (isNameStart(c)) {
            std::size_t k = i + 1;
            while (k < n && isNameChar(static_cast<unsigned char>(sql[k]))) ++k;
            Token& t = push(TokenKind::Word, i, k);
            t.name = t.text;
            // The name keeps its letter case; only the lookup ignores it.
            t.kw = keywordOf(t.text);
            i = k;
            continue;
        }
        // Operators: the two-character ones first.
        if (i + 1 < n) {
            // Longest match first, so that <= is not split into < and =.
            const char d = sql[i + 1];
            if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') ||
                (c == '!' && (d == '=' || d == '<' || d == '>')) || (c == '|' && d == '|')) {
                push(TokenKind::Op, i, i + 2);
                i += 2;
                continue;
            }
        }
        // One byte; a stray byte of a broken UTF-8 sequence cannot get here (>= 0x80 is a
        // name character).
        push(TokenKind::Op, i, i + 1);
        ++i;
    }
    // No end marker is added: text that is empty or holds only blanks and comments gives an empty
    // token list.
    return out;
}

}  // namespace korvell::db::sql
