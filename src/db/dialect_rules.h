#pragma once

// What the rule families of the dialect layer share (dialect.cpp and the dialect_*.cpp files):
// token helpers, the parenthesis structure of a statement, column types, and the writer that
// turns one statement's tokens into native text. Not for use outside src/db.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/dialect.h"
#include "db/error.h"
#include "db/fold.h"
#include "db/sql_tokenizer.h"

namespace korvell::db::rules {

using sql::Kw;
using sql::Token;
using sql::TokenKind;

constexpr std::size_t npos = static_cast<std::size_t>(-1);

inline Token makeToken(TokenKind kind, std::string_view text, Kw kw = Kw::None) {
    Token t;
    t.kind = kind;
    t.kw = kw;
    t.spaceBefore = true;
    t.text = text;
    t.name = text;
    return t;
}

inline Token keywordToken(Kw kw, std::string_view text) {
    return makeToken(TokenKind::Word, text, kw);
}
inline Token opToken(std::string_view text) {
    return makeToken(TokenKind::Op, text);
}

inline bool isUpperAscii(char c) {
    return c >= 'A' && c <= 'Z';
}

// PostgreSQL keeps the first 63 bytes of a name (NAMEDATALEN - 1) and drops the rest.
constexpr std::size_t kPgNameBytes = 63;

inline bool hasUpperAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), isUpperAscii);
}

inline bool wordIs(const Token& t, std::string_view upper) {
    return t.kind == TokenKind::Word && equalsFolded(t.name, upper);
}

[[noreturn]] inline void unsupported(std::string_view what) {
    throw DbError("Unsupported statement form: " + std::string(what));
}

// ---- preparation (dialect_tokens.cpp)

// The tokens of a text, dbo. prefixes dropped and hyphenated names glued; `list` keeps the
// text the tokens point into.
std::vector<Token> prepareTokens(std::string_view text, sql::TokenList& list);

// The partner of every parenthesis, and the END of every CASE.
struct Structure {
    std::vector<std::uint32_t> partner;
    std::size_t match(std::size_t i) const { return partner[i]; }
    std::size_t caseEnd(std::size_t i) const { return partner[i]; }
};

Structure analyse(const std::vector<Token>& t);

// The text inside a string literal, doubled quotes made single.
std::string literalContent(std::string_view literal);
// The object name of a possibly qualified, possibly delimited name held in a text.
std::string lastNamePart(std::string_view text);

// ---- batches (dialect_batches.cpp)

// A keyword that begins a statement of its own.
bool startsStatement(Kw k);
// The [begin, end) token ranges of the statements of a batch.
std::vector<std::pair<std::size_t, std::size_t>> splitStatements(const std::vector<Token>& t);

// ---- types (dialect_ddl.cpp)

enum class TypeClass {
    Int,
    BigInt,
    SmallInt,
    Bit,
    Float,
    Decimal,
    Money,
    Text,
    DateTime,
    Date,
    Time,
    Binary
};

struct TypeSpec {
    TypeClass cls = TypeClass::Text;
    int precision = -1;
    int scale = -1;
    bool hasLength = false;
    int length = -1;  // -1 for MAX
};

TypeClass typeClassOf(std::string_view name);
std::string_view columnType(const TypeSpec& ts, Backend b);

// ---- DML rewrites (dialect_dml.cpp)

std::size_t findTopLevel(const std::vector<Token>& t, const Structure& s, Kw kw, std::size_t from,
                         std::size_t to);
std::vector<Token> rewriteUpdate(const std::vector<Token>& t);
void rewriteInsert(std::vector<Token>& t);
std::vector<Token> rewriteDelete(const std::vector<Token>& t);

// ---- writing one statement (dialect_functions.cpp: expressions and functions;
// dialect_batches.cpp: the statement dispatch; dialect_ddl.cpp: CREATE/ALTER TABLE)

struct ChainOp {
    char op;
    std::size_t opPos;    // where the operator starts in the output
    std::size_t termPos;  // where the next term starts
};

// State of one parenthesis level while it is written.
struct Level {
    std::size_t chainStart = npos;  // output position of the current additive chain
    std::vector<ChainOp> ops;
    bool hasPlus = false;
    bool operand = false;  // the current term ends with an operand
    bool pendingEscape = false;
    std::size_t limitBegin = npos, limitEnd = npos;  // TOP n of this level's SELECT
};

struct ColumnDef {
    std::string_view name;
    TypeSpec type;
    bool identity = false;
    std::string seed = "1", increment = "1";
    bool notNull = false;
    bool nullable = false;
    std::string defaultSql;
    bool primaryKey = false;
    bool autoIncrement = false;
    bool unique = false;
    std::string_view constraintName;  // of the column's PRIMARY KEY or UNIQUE
    std::string extra;                // CHECK, already written
};

struct TableConstraint {
    enum class Kind { PrimaryKey, Unique, Other } kind = Kind::Other;
    std::string_view name;
    std::vector<std::string_view> columns;
    std::string otherSql;
};

inline bool isComparison(const Token& k) {
    if (k.kind != TokenKind::Op) return false;
    const std::string_view s = k.text;
    return s == "=" || s == "<" || s == ">" || s == "<=" || s == ">=" || s == "<>" || s == "!=" ||
           s == "!<" || s == "!>";
}

inline std::string_view comparisonText(std::string_view s) {
    if (s == "!=") return "<>";
    if (s == "!<") return ">=";
    if (s == "!>") return "<=";
    return s;
}

inline std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// A plain name: delimited, or a bare word that is no keyword.
inline bool isPlainName(const Token& t) {
    return t.kind == TokenKind::Quoted || (t.kind == TokenKind::Word && t.kw == Kw::None);
}

inline std::string tokensText(const std::vector<Token>& t, std::size_t b, std::size_t e) {
    std::string s;
    for (std::size_t i = b; i < e; ++i) s += t[i].text;
    return s;
}

inline std::string quoteText(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

class Writer {
  public:
    Writer(Backend backend, Translation& result, const std::vector<Token>& t)
        : pg_(backend == Backend::PostgreSQL), result_(result), t_(t), s_(analyse(t)) {
        out_.reserve(t.size() * 10 + 32);
    }

    void statement();

  private:
    // ---- output
    void separate() {
        if (out_.empty()) return;
        const char l = out_.back();
        if (l != '(' && l != ' ' && l != '.') out_ += ' ';
    }
    void put(std::string_view s) {
        if (!s.empty() && s[0] != ')' && s[0] != ',' && s[0] != '.') separate();
        out_ += s;
    }
    void appendIdent(std::string_view name);
    void putIdent(std::string_view name) {
        separate();
        appendIdent(name);
    }
    std::string identText(std::string_view name) {
        std::string saved;
        saved.swap(out_);
        appendIdent(name);
        saved.swap(out_);
        return saved;
    }
    std::string emitRange(std::size_t b, std::size_t e);
    std::size_t match(std::size_t i) const { return s_.match(i); }
    void finish() {
        result_.statements.push_back(std::move(out_));
        out_.clear();
    }

    // ---- expressions
    void seq(std::size_t b, std::size_t e);
    void flush(Level& L);
    void stop(Level& L, bool byEscape);
    void startOperand(Level& L) {
        if (L.operand) stop(L, false);  // two operands in a row: a new item (an alias, say)
        if (L.chainStart == npos) L.chainStart = out_.size();
    }
    std::size_t function(Level& L, std::size_t i);
    std::size_t qualifiedName(Level& L, std::size_t i, std::size_t e);
    std::vector<std::pair<std::size_t, std::size_t>> splitTopLevel(std::size_t b,
                                                                   std::size_t e) const;
    std::size_t parseType(std::size_t j, std::size_t e, TypeSpec& ts) const;
    std::string castText(const std::string& value, const TypeSpec& ts) const;

    // ---- statements
    void ifStatement();
    void createTable();
    void alterTableAdd();
    ColumnDef columnDef(std::size_t b, std::size_t e);
    TableConstraint tableConstraint(std::size_t b, std::size_t e);
    std::string columnSql(const ColumnDef& c);
    void addComments(std::string_view table, const std::vector<ColumnDef>& cols);

    bool nameContext(std::size_t i) const {
        if (i > 0 && t_[i - 1].isOp('.')) return true;
        if (i + 1 < t_.size() && t_[i + 1].isOp('.')) return true;
        return i > 0 && t_[i - 1].is(Kw::As) && t_[i].kw != Kw::Select;
    }
    bool tablePosition(std::size_t i) const {
        if (i == 0 || t_[i - 1].kind != TokenKind::Word) return false;
        const Kw p = t_[i - 1].kw;
        return p == Kw::From || p == Kw::Join || p == Kw::Into || p == Kw::Update ||
               p == Kw::Table || p == Kw::References;
    }

    bool pg_;
    Translation& result_;
    const std::vector<Token>& t_;
    Structure s_;
    std::string out_;
};

}  // namespace korvell::db::rules
