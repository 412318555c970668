#pragma once

// Tokens of the server dialect the screens write. The dialect layer rewrites statements on
// these tokens, never on raw text, so a quote or a keyword inside a literal is never touched.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace korvell::db::sql {

enum class TokenKind : std::uint8_t {
    Word,    // bare identifier, keyword or function name
    Quoted,  // [bracketed] or "double-quoted" identifier
    String,  // 'literal' (an N prefix is dropped)
    Number,
    Op,  // punctuation and operators
};

// The words the rewrite rules look at. Anything else is a name.
enum class Kw : std::uint8_t {
    None,
    Add,
    All,
    Alter,
    And,
    As,
    Asc,
    Begin,
    Between,
    By,
    Case,
    Check,
    Clustered,
    Collate,
    Column,
    Commit,
    Constraint,
    Create,
    Cross,
    CurrentTimestamp,
    Default,
    Delete,
    Desc,
    Distinct,
    Drop,
    Else,
    End,
    Escape,
    Except,
    Exists,
    Foreign,
    From,
    Full,
    Group,
    Having,
    Identity,
    If,
    In,
    Index,
    Inner,
    Insert,
    Intersect,
    Into,
    Is,
    Join,
    Key,
    Left,
    Like,
    Nonclustered,
    Not,
    Null,
    On,
    Or,
    Order,
    Outer,
    Over,
    Percent,
    Primary,
    References,
    Right,
    Rollback,
    Select,
    Set,
    Table,
    Then,
    Top,
    Tran,
    Transaction,
    Trigger,
    Truncate,
    Union,
    Unique,
    Update,
    Values,
    View,
    When,
    Where,
    With,
};

struct Token {
    TokenKind kind = TokenKind::Op;
    Kw kw = Kw::None;          // Word only
    bool spaceBefore = false;  // blanks or a comment precede it
    // The source text: the word, number or operator; a literal with its quotes (without the
    // N prefix); a delimited identifier with its delimiters.
    std::string_view text;
    // Word and Quoted: the name itself (delimiters removed, doubled delimiters undone).
    std::string_view name;

    bool isOp(char c) const { return kind == TokenKind::Op && text.size() == 1 && text[0] == c; }
    bool isOp(std::string_view op) const { return kind == TokenKind::Op && text == op; }
    bool isName() const { return kind == TokenKind::Word || kind == TokenKind::Quoted; }
    bool is(Kw k) const { return kind == TokenKind::Word && kw == k; }
};

struct TokenList {
    std::vector<Token> tokens;
    // Names that needed unescaping; a deque keeps the views into it valid.
    std::deque<std::string> storage;
};

// Splits a text into tokens, dropping blanks and comments. Throws DbError for an unterminated
// literal, delimited identifier or comment.
TokenList tokenize(std::string_view sql);

// The keyword a bare word spells (any letter case), Kw::None for other words.
Kw keywordOf(std::string_view word);

}  // namespace korvell::db::sql
