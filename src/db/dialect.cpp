#include "db/dialect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "db/error.h"
#include "db/fold.h"
#include "db/sql_tokenizer.h"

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

namespace korvell::db {

namespace {

using sql::Kw;
using sql::Token;
using sql::TokenKind;

constexpr std::size_t npos = static_cast<std::size_t>(-1);

Token makeToken(TokenKind kind, std::string_view text, Kw kw = Kw::None) {
    Token t;
    t.kind = kind;
    t.kw = kw;
    t.spaceBefore = true;
    t.text = text;
    t.name = text;
    return t;
}

Token keywordToken(Kw kw, std::string_view text) {
    return makeToken(TokenKind::Word, text, kw);
}
Token opToken(std::string_view text) {
    return makeToken(TokenKind::Op, text);
}

bool isUpperAscii(char c) {
    return c >= 'A' && c <= 'Z';
}

// PostgreSQL keeps the first 63 bytes of a name (NAMEDATALEN - 1) and drops the rest.
constexpr std::size_t kPgNameBytes = 63;

bool hasUpperAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), isUpperAscii);
}

bool wordIs(const Token& t, std::string_view upper) {
    return t.kind == TokenKind::Word && equalsFolded(t.name, upper);
}

[[noreturn]] void unsupported(std::string_view what) {
    throw DbError("Unsupported statement form: " + std::string(what));
}

// ----------------------------------------------------------------------------------------
// Preparation of the whole text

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

std::vector<Token> prepareTokens(std::string_view text, sql::TokenList& list) {
    list = sql::tokenize(text);
    std::vector<Token> t = std::move(list.tokens);
    dropSchemaPrefixes(t);
    glueHyphenatedNames(t);
    return t;
}

// The partner of every parenthesis, and the END of every CASE.
struct Structure {
    std::vector<std::uint32_t> partner;
    std::size_t match(std::size_t i) const { return partner[i]; }
    std::size_t caseEnd(std::size_t i) const { return partner[i]; }
};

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
// Batches

bool startsStatement(Kw k) {
    switch (k) {
        case Kw::Select:
        case Kw::Insert:
        case Kw::Update:
        case Kw::Delete:
        case Kw::Create:
        case Kw::Drop:
        case Kw::Alter:
        case Kw::If:
        case Kw::Truncate:
            return true;
        default:
            return false;
    }
}

// A batch of the server dialect needs no separator between its statements: a statement
// keyword at the outer level starts a new statement unless it continues the current one.
std::vector<std::pair<std::size_t, std::size_t>> splitStatements(const std::vector<Token>& t) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t start = 0;
    int depth = 0;
    Kw kind = Kw::None;         // the current statement's keyword (an IF's body once it starts)
    bool ifBody = false;        // the IF has its statement
    bool insertSource = false;  // the INSERT has its SELECT or VALUES
    auto close = [&](std::size_t end) {
        if (end > start) out.emplace_back(start, end);
        start = end;
        kind = Kw::None;
        ifBody = false;
        insertSource = false;
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.isOp('(')) {
            ++depth;
            continue;
        }
        if (k.isOp(')')) {
            --depth;
            continue;
        }
        if (depth != 0) continue;
        if (k.isOp(';')) {
            close(i);
            start = i + 1;
            continue;
        }
        if (k.kind != TokenKind::Word) continue;
        if (k.kw == Kw::Values && kind == Kw::Insert) insertSource = true;
        if (!startsStatement(k.kw)) continue;
        if (i > start && (t[i - 1].isOp('.') || t[i - 1].is(Kw::As)) && k.kw != Kw::Select)
            continue;  // a name that happens to be spelled like a keyword
        if (i == start) {
            kind = k.kw;
            continue;
        }
        const Kw prev = t[i - 1].kind == TokenKind::Word ? t[i - 1].kw : Kw::None;
        bool continues = false;
        if (k.kw == Kw::Select &&
            (prev == Kw::Union || prev == Kw::All || prev == Kw::Except || prev == Kw::Intersect)) {
            continues = true;
        } else if (kind == Kw::If && !ifBody) {
            ifBody = true;
            kind = k.kw;
            continues = true;
        } else if (kind == Kw::Insert && k.kw == Kw::Select && !insertSource) {
            insertSource = true;
            continues = true;
        } else if (kind == Kw::Create && k.kw == Kw::Select && prev == Kw::As) {
            continues = true;
        } else if (kind == Kw::Alter && k.kw == Kw::Drop && i >= 2 && t[i - 2].is(Kw::Table)) {
            continues = true;
        } else if (prev == Kw::On && (k.kw == Kw::Delete || k.kw == Kw::Update)) {
            continues = true;  // ON DELETE / ON UPDATE of a foreign key
        }
        if (!continues) {
            close(i);
            kind = k.kw;
        }
    }
    close(t.size());
    return out;
}

// ----------------------------------------------------------------------------------------
// Types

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

TypeClass typeClassOf(std::string_view name) {
    struct Entry {
        std::string_view name;
        TypeClass cls;
    };
    static constexpr Entry kTypes[] = {
        {"int", TypeClass::Int},
        {"integer", TypeClass::Int},
        {"bigint", TypeClass::BigInt},
        {"smallint", TypeClass::SmallInt},
        {"tinyint", TypeClass::SmallInt},
        {"bit", TypeClass::Bit},
        {"float", TypeClass::Float},
        {"real", TypeClass::Float},
        {"double", TypeClass::Float},
        {"decimal", TypeClass::Decimal},
        {"dec", TypeClass::Decimal},
        {"numeric", TypeClass::Decimal},
        {"money", TypeClass::Money},
        {"smallmoney", TypeClass::Money},
        {"varchar", TypeClass::Text},
        {"nvarchar", TypeClass::Text},
        {"char", TypeClass::Text},
        {"nchar", TypeClass::Text},
        {"text", TypeClass::Text},
        {"ntext", TypeClass::Text},
        {"sysname", TypeClass::Text},
        {"uniqueidentifier", TypeClass::Text},
        {"xml", TypeClass::Text},
        {"datetime", TypeClass::DateTime},
        {"smalldatetime", TypeClass::DateTime},
        {"datetime2", TypeClass::DateTime},
        {"date", TypeClass::Date},
        {"time", TypeClass::Time},
        {"binary", TypeClass::Binary},
        {"varbinary", TypeClass::Binary},
        {"image", TypeClass::Binary},
    };
    for (const Entry& e : kTypes)
        if (equalsFolded(e.name, name)) return e.cls;
    throw DbError("Unknown data type: " + std::string(name));
}

// Column types: values are never cut to a declared length, so every text type is unbounded.
std::string_view columnType(const TypeSpec& ts, Backend b) {
    const bool lite = b == Backend::SQLite;
    switch (ts.cls) {
        case TypeClass::Int:
            return lite ? "INTEGER" : "integer";
        case TypeClass::BigInt:
            return lite ? "INTEGER" : "bigint";
        case TypeClass::SmallInt:
        case TypeClass::Bit:
            return lite ? "INTEGER" : "smallint";
        case TypeClass::Float:
        case TypeClass::Decimal:
        case TypeClass::Money:
            return lite ? "REAL" : "double precision";
        case TypeClass::Text:
            return lite ? "TEXT" : "text";
        case TypeClass::DateTime:
            return lite ? "TEXT" : "timestamp(0)";
        case TypeClass::Date:
            return lite ? "TEXT" : "date";
        case TypeClass::Time:
            return lite ? "TEXT" : "time(0)";
        case TypeClass::Binary:
            return lite ? "BLOB" : "bytea";
    }
    return "TEXT";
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

// ----------------------------------------------------------------------------------------
// Writing one statement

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

bool isComparison(const Token& k) {
    if (k.kind != TokenKind::Op) return false;
    const std::string_view s = k.text;
    return s == "=" || s == "<" || s == ">" || s == "<=" || s == ">=" || s == "<>" || s == "!=" ||
           s == "!<" || s == "!>";
}

std::string_view comparisonText(std::string_view s) {
    if (s == "!=") return "<>";
    if (s == "!<") return ">=";
    if (s == "!>") return "<=";
    return s;
}

std::string trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// A plain name: delimited, or a bare word that is no keyword.
bool isPlainName(const Token& t) {
    return t.kind == TokenKind::Quoted || (t.kind == TokenKind::Word && t.kw == Kw::None);
}

std::string tokensText(const std::vector<Token>& t, std::size_t b, std::size_t e) {
    std::string s;
    for (std::size_t i = b; i < e; ++i) s += t[i].text;
    return s;
}

std::string quoteText(std::string_view s) {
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

void Writer::appendIdent(std::string_view name) {
    std::string shortened;
    if (pg_ && name.size() > kPgNameBytes) {
        shortened = storedName(name, Backend::PostgreSQL);
        result_.spellings.try_emplace(shortened, std::string(name));
    }
    const std::string_view written = shortened.empty() ? name : std::string_view(shortened);
    out_ += '"';
    const std::size_t start = out_.size();
    if (written.find('"') == std::string_view::npos) {
        out_ += written;
    } else {
        for (char c : written) {
            if (c == '"') out_ += '"';
            out_ += c;
        }
    }
    if (pg_ && shortened.empty()) {
        bool folded = false;
        for (std::size_t i = start; i < out_.size(); ++i) {
            if (isUpperAscii(out_[i])) {
                out_[i] = static_cast<char>(out_[i] - 'A' + 'a');
                folded = true;
            }
        }
        if (folded) result_.spellings.try_emplace(foldCase(name), std::string(name));
    }
    out_ += '"';
}

std::string Writer::emitRange(std::size_t b, std::size_t e) {
    const std::size_t mark = out_.size();
    seq(b, e);
    std::size_t from = mark;
    while (from < out_.size() && out_[from] == ' ') ++from;
    std::string s = out_.substr(from);
    out_.resize(mark);
    return s;
}

std::vector<std::pair<std::size_t, std::size_t>> Writer::splitTopLevel(std::size_t b,
                                                                       std::size_t e) const {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    if (b >= e) return parts;
    std::size_t start = b;
    for (std::size_t j = b; j < e; ++j) {
        if (t_[j].isOp('(')) {
            j = match(j);
        } else if (t_[j].isOp(',')) {
            parts.emplace_back(start, j);
            start = j + 1;
        }
    }
    parts.emplace_back(start, e);
    return parts;
}

void Writer::flush(Level& L) {
    if (L.chainStart != npos && L.hasPlus && !pg_) {
        const std::string whole = out_.substr(L.chainStart);
        const std::size_t base = L.chainStart;
        const std::size_t end = out_.size();
        auto term = [&](std::size_t from, std::size_t to) {
            return trimmed(std::string_view(whole).substr(from - base, to - from));
        };
        std::string acc = term(base, L.ops[0].opPos);
        for (std::size_t k = 0; k < L.ops.size(); ++k) {
            std::string next =
                term(L.ops[k].termPos, k + 1 < L.ops.size() ? L.ops[k + 1].opPos : end);
            if (L.ops[k].op == '+') {
                std::string wrapped;
                wrapped.reserve(acc.size() + next.size() + 10);
                wrapped += "kv_add(";
                wrapped += acc;
                wrapped += ", ";
                wrapped += next;
                wrapped += ')';
                acc = std::move(wrapped);
            } else {
                acc += " - ";
                acc += next;
            }
        }
        out_.resize(base);
        put(acc);
    }
    L.chainStart = npos;
    L.ops.clear();
    L.hasPlus = false;
    L.operand = false;
}

void Writer::stop(Level& L, bool byEscape) {
    flush(L);
    if (L.pendingEscape) {
        // PostgreSQL's LIKE takes a backslash as an escape character; the server dialect
        // has none unless the statement names one.
        if (!byEscape) put("ESCAPE ''");
        L.pendingEscape = false;
    }
}

// Expressions of one parenthesis level. Stop words, commas and comparisons separate additive
// chains; a chain is terms joined by binary + and -. On SQLite a chain holding a "+" is
// written as nested kv_add calls, left to right, since + and - bind equally.
void Writer::seq(std::size_t b, std::size_t e) {
    Level L;
    for (std::size_t i = b; i < e;) {
        const Token& k = t_[i];
        switch (k.kind) {
            case TokenKind::Op: {
                if (k.isOp(',') || k.isOp(';')) {
                    stop(L, false);
                    put(k.text);
                    ++i;
                } else if (isComparison(k)) {
                    stop(L, false);
                    put(comparisonText(k.text));
                    ++i;
                } else if ((k.isOp('+') || k.isOp('-')) && L.operand) {
                    ChainOp op{k.text[0], out_.size(), 0};
                    put(k.text);
                    op.termPos = out_.size();
                    L.ops.push_back(op);
                    if (op.op == '+') L.hasPlus = true;
                    L.operand = false;
                    ++i;
                } else if (k.isOp('(')) {
                    startOperand(L);
                    const std::size_t m = match(i);
                    put("(");
                    seq(i + 1, m);
                    put(")");
                    L.operand = true;
                    i = m + 1;
                } else if (k.isOp('*') && !L.operand) {
                    startOperand(L);
                    put("*");
                    L.operand = true;
                    ++i;
                } else {
                    // * / % and unary signs stay inside the term.
                    if (L.chainStart == npos) L.chainStart = out_.size();
                    put(k.text);
                    L.operand = false;
                    ++i;
                }
                break;
            }
            case TokenKind::String:
            case TokenKind::Number:
                startOperand(L);
                put(k.text);
                L.operand = true;
                ++i;
                break;
            case TokenKind::Quoted:
                i = qualifiedName(L, i, e);
                break;
            case TokenKind::Word: {
                const bool call = i + 1 < e && t_[i + 1].isOp('(');
                const bool named = nameContext(i);
                if (k.kw == Kw::None || named ||
                    ((k.kw == Kw::Left || k.kw == Kw::Right) && call)) {
                    if (call && !named && !tablePosition(i))
                        i = function(L, i);
                    else
                        i = qualifiedName(L, i, e);
                    break;
                }
                if (k.kw == Kw::Null || k.kw == Kw::CurrentTimestamp) {
                    startOperand(L);
                    put(k.text);
                    L.operand = true;
                    ++i;
                    break;
                }
                if (k.kw == Kw::Case) {
                    startOperand(L);
                    const std::size_t end = s_.caseEnd(i);
                    put(k.text);
                    seq(i + 1, end);
                    put(t_[end].text);
                    L.operand = true;
                    i = end + 1;
                    break;
                }
                stop(L, k.kw == Kw::Escape);
                if (k.kw == Kw::Like) {
                    put(pg_ ? "ILIKE" : k.text);
                    L.pendingEscape = pg_;
                    ++i;
                } else if (k.kw == Kw::Select) {
                    put(k.text);
                    std::size_t j = i + 1;
                    if (j < e && (t_[j].is(Kw::Distinct) || t_[j].is(Kw::All))) put(t_[j++].text);
                    if (j < e && t_[j].is(Kw::Top)) {
                        if (j + 1 < e && t_[j + 1].kind == TokenKind::Number) {
                            L.limitBegin = j + 1;
                            L.limitEnd = j + 2;
                            j += 2;
                        } else if (j + 1 < e && t_[j + 1].isOp('(')) {
                            L.limitBegin = j + 2;
                            L.limitEnd = match(j + 1);
                            j = L.limitEnd + 1;
                        } else {
                            throw DbError("Incorrect syntax near 'TOP'");
                        }
                        if (j < e && (t_[j].is(Kw::Percent) || t_[j].is(Kw::With)))
                            unsupported("TOP ... PERCENT / WITH TIES");
                    }
                    i = j;
                } else if (k.kw == Kw::Top) {
                    unsupported("TOP outside a select list");
                } else {
                    put(k.text);
                    ++i;
                }
                break;
            }
        }
    }
    stop(L, false);
    if (L.limitBegin != npos) {
        put("LIMIT");
        seq(L.limitBegin, L.limitEnd);
    }
}

// A name, possibly qualified (t.c, t.*). Returns the index after it.
std::size_t Writer::qualifiedName(Level& L, std::size_t i, std::size_t e) {
    startOperand(L);
    separate();
    appendIdent(t_[i].name);
    std::size_t j = i + 1;
    while (j + 1 < e && t_[j].isOp('.') && (t_[j + 1].isName() || t_[j + 1].isOp('*'))) {
        out_ += '.';
        if (t_[j + 1].isOp('*'))
            out_ += '*';
        else
            appendIdent(t_[j + 1].name);
        j += 2;
    }
    L.operand = true;
    return j;
}

// A function call at i (the name; i + 1 is the parenthesis). Functions of the server dialect
// that the backends spell differently are mapped; others are written as they stand.
std::size_t Writer::function(Level& L, std::size_t i) {
    const std::string_view name = t_[i].name;
    const std::size_t open = i + 1;
    const std::size_t close = match(open);
    auto args = splitTopLevel(open + 1, close);
    auto need = [&](std::size_t n) {
        if (args.size() != n)
            throw DbError("The " + std::string(name) + " function requires " + std::to_string(n) +
                          " argument(s)");
    };
    auto arg = [&](std::size_t n) { return emitRange(args[n].first, args[n].second); };
    std::string r;
    if (equalsFolded(name, "left") || equalsFolded(name, "right")) {
        need(2);
        const bool left = equalsFolded(name, "left");
        if (pg_)
            r = std::string(left ? "left" : "right") + "(CAST(" + arg(0) + " AS text), " + arg(1) +
                ")";
        else
            r = std::string(left ? "kv_left(" : "kv_right(") + arg(0) + ", " + arg(1) + ")";
    } else if (equalsFolded(name, "len")) {
        // Trailing blanks do not count.
        need(1);
        r = pg_ ? "length(rtrim(CAST(" + arg(0) + " AS text)))"
                : "length(rtrim(" + arg(0) + ", ' '))";
    } else if (equalsFolded(name, "isnull")) {
        need(2);
        r = "COALESCE(" + arg(0) + ", " + arg(1) + ")";
    } else if (equalsFolded(name, "getdate")) {
        need(0);
        r = pg_ ? "LOCALTIMESTAMP(0)" : "datetime('now', 'localtime')";
    } else if (equalsFolded(name, "substring")) {
        need(3);
        r = pg_ ? "substr(CAST(" + arg(0) + " AS text), " + arg(1) + ", " + arg(2) + ")"
                : "substr(" + arg(0) + ", " + arg(1) + ", " + arg(2) + ")";
    } else if (equalsFolded(name, "charindex")) {
        need(2);
        r = pg_ ? "strpos(CAST(" + arg(1) + " AS text), " + arg(0) + ")"
                : "instr(" + arg(1) + ", " + arg(0) + ")";
    } else if (equalsFolded(name, "year") || equalsFolded(name, "month") ||
               equalsFolded(name, "day")) {
        need(1);
        const bool year = equalsFolded(name, "year"), month = equalsFolded(name, "month");
        if (pg_)
            r = std::string("CAST(EXTRACT(") +
                (year    ? "YEAR"
                 : month ? "MONTH"
                         : "DAY") +
                " FROM CAST(" + arg(0) + " AS timestamp)) AS integer)";
        else
            r = std::string("CAST(strftime('") +
                (year    ? "%Y"
                 : month ? "%m"
                         : "%d") +
                "', " + arg(0) + ") AS INTEGER)";
    } else if (equalsFolded(name, "cast")) {
        std::size_t as = npos;
        for (std::size_t j = open + 1; j < close; ++j) {
            if (t_[j].isOp('(')) {
                j = match(j);
            } else if (t_[j].is(Kw::As)) {
                as = j;
                break;
            }
        }
        if (as == npos) throw DbError("Incorrect syntax near 'CAST': AS expected");
        TypeSpec ts;
        if (parseType(as + 1, close, ts) != close)
            throw DbError("Incorrect syntax in CAST: " + tokensText(t_, as + 1, close));
        r = castText(emitRange(open + 1, as), ts);
    } else if (equalsFolded(name, "convert")) {
        if (args.size() < 2 || args.size() > 3)
            throw DbError("The CONVERT function requires 2 or 3 arguments");
        TypeSpec ts;
        if (parseType(args[0].first, args[0].second, ts) != args[0].second)
            throw DbError("Incorrect syntax in CONVERT: " +
                          tokensText(t_, args[0].first, args[0].second));
        r = castText(arg(1), ts);
        // With a style the length cuts the text (CONVERT(varchar(10), d, 120) is the date).
        if (args.size() == 3 && ts.cls == TypeClass::Text && ts.hasLength && ts.length > 0)
            r = "substr(" + r + ", 1, " + std::to_string(ts.length) + ")";
    } else if (equalsFolded(name, "round") && pg_) {
        need(2);
        r = "round(CAST(" + arg(0) + " AS numeric), " + arg(1) + ")";
    } else {
        startOperand(L);
        put(name);
        out_ += '(';
        seq(open + 1, close);
        put(")");
        L.operand = true;
        return close + 1;
    }
    startOperand(L);
    put(r);
    L.operand = true;
    return close + 1;
}

std::size_t Writer::parseType(std::size_t j, std::size_t e, TypeSpec& ts) const {
    if (j >= e || !t_[j].isName()) throw DbError("Incorrect syntax: a data type is expected");
    ts.cls = typeClassOf(t_[j].name);
    ++j;
    if (ts.cls == TypeClass::Float && j < e && wordIs(t_[j], "precision")) ++j;
    if (j < e && t_[j].isOp('(')) {
        const std::size_t m = match(j);
        std::vector<int> args;
        for (std::size_t k = j + 1; k < m; ++k) {
            if (t_[k].kind == TokenKind::Number)
                args.push_back(std::atoi(std::string(t_[k].text).c_str()));
            else if (wordIs(t_[k], "max"))
                args.push_back(-1);
        }
        if (!args.empty()) {
            ts.hasLength = true;
            ts.length = args[0];
            ts.precision = args[0];
            if (args.size() > 1) ts.scale = args[1];
        }
        j = m + 1;
    }
    return j;
}

std::string Writer::castText(const std::string& value, const TypeSpec& ts) const {
    auto cast = [&](std::string_view type) {
        std::string s = "CAST(";
        s += value;
        s += " AS ";
        s += type;
        s += ')';
        return s;
    };
    auto call = [&](std::string_view fn) {
        std::string s(fn);
        s += '(';
        s += value;
        s += ')';
        return s;
    };
    switch (ts.cls) {
        case TypeClass::Text:
            // kv_str writes 2.0 as "2", as the server wrote whole floating-point numbers.
            return pg_ ? cast("text") : call("kv_str");
        case TypeClass::Int:
            return cast(pg_ ? "integer" : "INTEGER");
        case TypeClass::BigInt:
            return cast(pg_ ? "bigint" : "INTEGER");
        case TypeClass::SmallInt:
        case TypeClass::Bit:
            return cast(pg_ ? "smallint" : "INTEGER");
        case TypeClass::Float:
            return cast(pg_ ? "double precision" : "REAL");
        case TypeClass::Decimal:
        case TypeClass::Money: {
            const bool money = ts.cls == TypeClass::Money;
            const int scale = money ? 4 : (ts.scale < 0 ? 0 : ts.scale);
            if (!pg_) return "round(CAST(" + value + " AS REAL), " + std::to_string(scale) + ")";
            const int precision = money ? 19 : (ts.precision < 0 ? 18 : ts.precision);
            return cast("numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")");
        }
        case TypeClass::DateTime:
            return pg_ ? cast("timestamp(0)") : call("datetime");
        case TypeClass::Date:
            return pg_ ? cast("date") : call("date");
        case TypeClass::Time:
            return pg_ ? cast("time(0)") : call("time");
        case TypeClass::Binary:
            return cast(pg_ ? "bytea" : "BLOB");
    }
    return value;
}

// ---- statements

void Writer::statement() {
    const std::size_t n = t_.size();
    switch (t_[0].kw) {
        case Kw::If:
            ifStatement();
            return;
        case Kw::Create:
            result_.changesSchema = true;
            if (n > 1 && t_[1].is(Kw::Table)) {
                createTable();
                return;
            }
            break;
        case Kw::Alter:
            result_.changesSchema = true;
            if (n > 3 && t_[1].is(Kw::Table) && t_[3].is(Kw::Add)) {
                alterTableAdd();
                return;
            }
            if (n > 3 && t_[1].is(Kw::Table) && t_[3].is(Kw::Alter)) unsupported("ALTER COLUMN");
            break;
        case Kw::Drop:
            result_.changesSchema = true;
            break;
        case Kw::Truncate:
            if (!pg_ && n == 3 && t_[1].is(Kw::Table) && t_[2].isName()) {
                put("DELETE FROM");
                putIdent(t_[2].name);
                finish();
                return;
            }
            break;
        default:
            break;
    }
    seq(0, n);
    finish();
}

// IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[t]') AND ...)
// DROP TABLE [dbo].[t], and IF OBJECT_ID(N't') IS NOT NULL DROP TABLE t: both drop the table
// when it is there.
void Writer::ifStatement() {
    const std::size_t n = t_.size();
    auto testedName = [&](std::size_t from, std::size_t to) -> std::string {
        for (std::size_t k = from; k + 2 < to; ++k) {
            if (wordIs(t_[k], "object_id") && t_[k + 1].isOp('(') &&
                t_[k + 2].kind == TokenKind::String)
                return lastNamePart(literalContent(t_[k + 2].text));
        }
        return {};
    };
    std::string tested;
    std::size_t j = 1;
    if (j + 1 < n && t_[j].is(Kw::Exists) && t_[j + 1].isOp('(')) {
        const std::size_t m = match(j + 1);
        tested = testedName(j + 2, m);
        j = m + 1;
    } else if (j + 1 < n && wordIs(t_[j], "object_id") && t_[j + 1].isOp('(')) {
        const std::size_t m = match(j + 1);
        tested = testedName(j, m);
        j = m + 1;
        if (j + 2 < n && t_[j].is(Kw::Is) && t_[j + 1].is(Kw::Not) && t_[j + 2].is(Kw::Null))
            j += 3;
        else
            unsupported("IF OBJECT_ID(...) without IS NOT NULL");
    } else {
        unsupported("IF other than the test before dropping a table");
    }
    if (!(j + 3 == n && t_[j].is(Kw::Drop) && (t_[j + 1].is(Kw::Table) || t_[j + 1].is(Kw::View)) &&
          t_[j + 2].isName()))
        unsupported("IF EXISTS followed by anything but DROP TABLE or DROP VIEW");
    if (tested.empty() || !equalsFolded(tested, t_[j + 2].name))
        unsupported("IF EXISTS testing another object than the one it drops");
    put("DROP");
    put(t_[j + 1].is(Kw::Table) ? "TABLE" : "VIEW");
    put("IF EXISTS");
    putIdent(t_[j + 2].name);
    finish();
    result_.changesSchema = true;
}

ColumnDef Writer::columnDef(std::size_t b, std::size_t e) {
    ColumnDef c;
    if (!isPlainName(t_[b]))
        throw DbError("Incorrect syntax near '" + std::string(t_[b].text) +
                      "': a column name is expected");
    c.name = t_[b].name;
    std::size_t j = parseType(b + 1, e, c.type);
    std::string_view pendingName;
    auto skipClustering = [&]() {
        while (j < e && (t_[j].is(Kw::Clustered) || t_[j].is(Kw::Nonclustered) ||
                         t_[j].is(Kw::Asc) || t_[j].is(Kw::Desc)))
            ++j;
    };
    while (j < e) {
        const Token& k = t_[j];
        if (k.is(Kw::Identity)) {
            c.identity = true;
            ++j;
            if (j < e && t_[j].isOp('(')) {
                const std::size_t m = match(j);
                auto a = splitTopLevel(j + 1, m);
                if (a.size() == 2) {
                    c.seed = tokensText(t_, a[0].first, a[0].second);
                    c.increment = tokensText(t_, a[1].first, a[1].second);
                }
                j = m + 1;
            }
        } else if (k.is(Kw::Not) && j + 1 < e && t_[j + 1].is(Kw::Null)) {
            c.notNull = true;
            j += 2;
        } else if (k.is(Kw::Null)) {
            c.nullable = true;
            ++j;
        } else if (k.is(Kw::Constraint) && j + 1 < e) {
            pendingName = t_[j + 1].name;
            j += 2;
        } else if (k.is(Kw::Default) && j + 1 < e) {
            ++j;
            std::size_t end = j + 1;
            if (t_[j].isOp('('))
                end = match(j) + 1;
            else if ((t_[j].isOp('-') || t_[j].isOp('+')) && j + 1 < e)
                end = j + 2;
            else if (t_[j].kind == TokenKind::Word && j + 1 < e && t_[j + 1].isOp('('))
                end = match(j + 1) + 1;
            c.defaultSql = emitRange(j, end);
            pendingName = {};
            j = end;
        } else if (k.is(Kw::Primary) && j + 1 < e && t_[j + 1].is(Kw::Key)) {
            c.primaryKey = true;
            c.constraintName = pendingName;
            pendingName = {};
            j += 2;
            skipClustering();
        } else if (k.is(Kw::Unique)) {
            c.unique = true;
            c.constraintName = pendingName;
            pendingName = {};
            ++j;
            skipClustering();
        } else if (k.is(Kw::Collate) && j + 1 < e) {
            j += 2;  // both backends compare by their own rules
        } else if (k.is(Kw::Check) && j + 1 < e && t_[j + 1].isOp('(')) {
            const std::size_t m = match(j + 1);
            if (!pendingName.empty()) c.extra += " CONSTRAINT " + identText(pendingName);
            c.extra += " CHECK (" + emitRange(j + 2, m) + ")";
            pendingName = {};
            j = m + 1;
        } else if (wordIs(k, "rowguidcol") || wordIs(k, "sparse")) {
            ++j;
        } else {
            throw DbError("Incorrect syntax near '" + std::string(k.text) +
                          "' in the definition of column " + std::string(c.name));
        }
    }
    return c;
}

TableConstraint Writer::tableConstraint(std::size_t b, std::size_t e) {
    TableConstraint c;
    std::size_t j = b;
    if (t_[j].is(Kw::Constraint) && j + 1 < e) {
        c.name = t_[j + 1].name;
        j += 2;
    }
    if (j + 1 < e && t_[j].is(Kw::Primary) && t_[j + 1].is(Kw::Key)) {
        c.kind = TableConstraint::Kind::PrimaryKey;
        j += 2;
    } else if (j < e && t_[j].is(Kw::Unique)) {
        c.kind = TableConstraint::Kind::Unique;
        ++j;
    } else {
        c.otherSql = emitRange(j, e);
        return c;
    }
    while (j < e && (t_[j].is(Kw::Clustered) || t_[j].is(Kw::Nonclustered))) ++j;
    if (j >= e || !t_[j].isOp('('))
        throw DbError("Incorrect syntax: a key column list is expected");
    // ASC/DESC go; WITH (...) and ON [PRIMARY] after the list concern storage only.
    const std::size_t m = match(j);
    for (std::size_t k = j + 1; k < m; ++k)
        if (isPlainName(t_[k])) c.columns.push_back(t_[k].name);
    return c;
}

std::string Writer::columnSql(const ColumnDef& c) {
    std::string s = identText(c.name);
    s += ' ';
    if (c.identity && !pg_) {
        s += "INTEGER";  // exactly this, so the key is the rowid and numbers itself
    } else {
        s += columnType(c.type, pg_ ? Backend::PostgreSQL : Backend::SQLite);
    }
    if (c.identity && pg_) {
        s += " GENERATED BY DEFAULT AS IDENTITY";
        if (c.seed != "1" || c.increment != "1")
            s += " (START WITH " + c.seed + " INCREMENT BY " + c.increment + ")";
    }
    if (c.notNull || (c.identity && pg_))
        s += " NOT NULL";
    else if (c.nullable)
        s += " NULL";
    if (!c.defaultSql.empty()) s += " DEFAULT (" + c.defaultSql + ")";
    if (c.primaryKey || c.unique) {
        if (!c.constraintName.empty()) s += " CONSTRAINT " + identText(c.constraintName);
        s += c.primaryKey ? " PRIMARY KEY" : " UNIQUE";
        if (c.autoIncrement) s += " AUTOINCREMENT";
    }
    s += c.extra;
    return s;
}

// PostgreSQL keeps names folded; the spelling a column was created with is kept as its
// comment, from which the backend names the result columns of "select *".
void Writer::addComments(std::string_view table, const std::vector<ColumnDef>& cols) {
    if (!pg_) return;
    for (const ColumnDef& c : cols) {
        if (!hasUpperAscii(c.name) && c.name.size() <= kPgNameBytes) continue;
        out_ = "COMMENT ON COLUMN " + identText(table) + "." + identText(c.name) + " IS " +
               quoteText(c.name);
        finish();
    }
}

// CREATE TABLE [dbo].[t]( [id] [int] IDENTITY(1,1) NOT NULL, ..., CONSTRAINT [PK_t] PRIMARY
// KEY CLUSTERED ( [id] ASC )WITH (...) ON [PRIMARY] ) ON [PRIMARY]
void Writer::createTable() {
    const std::size_t n = t_.size();
    std::size_t j = 2;
    if (j >= n || !t_[j].isName()) throw DbError("Incorrect syntax near 'TABLE'");
    std::string_view table = t_[j++].name;
    while (j + 1 < n && t_[j].isOp('.') && t_[j + 1].isName()) {
        table = t_[j + 1].name;
        j += 2;
    }
    if (j >= n || !t_[j].isOp('(')) unsupported("CREATE TABLE without a column list");
    const std::size_t m = match(j);
    // Whatever follows the list (ON [PRIMARY], TEXTIMAGE_ON ...) concerns storage only.
    std::vector<ColumnDef> cols;
    std::vector<TableConstraint> cons;
    for (auto [b, e] : splitTopLevel(j + 1, m)) {
        if (b == e) continue;
        const Token& f = t_[b];
        if (f.is(Kw::Constraint) || f.is(Kw::Primary) || f.is(Kw::Unique) || f.is(Kw::Foreign) ||
            f.is(Kw::Check))
            cons.push_back(tableConstraint(b, e));
        else
            cols.push_back(columnDef(b, e));
    }

    if (!pg_) {
        // SQLite numbers a column itself only when it is the INTEGER PRIMARY KEY; AUTOINCREMENT
        // keeps numbers from being reused, as an identity never reuses them.
        ColumnDef* identity = nullptr;
        for (ColumnDef& c : cols) {
            if (!c.identity) continue;
            if (identity) unsupported("two IDENTITY columns");
            identity = &c;
        }
        if (identity) {
            auto pk = std::find_if(cons.begin(), cons.end(), [](const TableConstraint& c) {
                return c.kind == TableConstraint::Kind::PrimaryKey;
            });
            if (pk != cons.end() && pk->columns.size() == 1 &&
                equalsFolded(pk->columns[0], identity->name)) {
                identity->constraintName = pk->name;
                cons.erase(pk);
            } else {
                if (pk != cons.end()) pk->kind = TableConstraint::Kind::Unique;
                for (ColumnDef& c : cols) {
                    if (&c != identity && c.primaryKey) {
                        c.primaryKey = false;
                        c.unique = true;
                    }
                }
            }
            identity->primaryKey = true;
            identity->unique = false;
            identity->autoIncrement = true;
        }
    }

    out_ = "CREATE TABLE " + identText(table) + " (";
    bool first = true;
    for (const ColumnDef& c : cols) {
        if (!first) out_ += ", ";
        first = false;
        out_ += columnSql(c);
    }
    for (const TableConstraint& c : cons) {
        if (!first) out_ += ", ";
        first = false;
        if (c.kind == TableConstraint::Kind::Other) {
            out_ += c.otherSql;
            continue;
        }
        if (!c.name.empty()) out_ += "CONSTRAINT " + identText(c.name) + " ";
        out_ += c.kind == TableConstraint::Kind::PrimaryKey ? "PRIMARY KEY (" : "UNIQUE (";
        for (std::size_t k = 0; k < c.columns.size(); ++k) {
            if (k) out_ += ", ";
            out_ += identText(c.columns[k]);
        }
        out_ += ")";
    }
    out_ += ")";
    finish();
    addComments(table, cols);
}

// ALTER TABLE t ADD c1 float, c2 float: one native statement per column (SQLite adds one at a
// time).
void Writer::alterTableAdd() {
    const std::size_t n = t_.size();
    if (!t_[2].isName()) throw DbError("Incorrect syntax near 'TABLE'");
    const std::string_view table = t_[2].name;
    std::size_t j = 4;
    if (j < n && t_[j].is(Kw::Column)) ++j;
    std::vector<ColumnDef> cols;
    for (auto [b, e] : splitTopLevel(j, n)) {
        if (b == e) throw DbError("Incorrect syntax near ','");
        const Token& f = t_[b];
        if (f.is(Kw::Constraint) || f.is(Kw::Primary) || f.is(Kw::Unique) || f.is(Kw::Foreign) ||
            f.is(Kw::Check))
            unsupported("ALTER TABLE ADD CONSTRAINT");
        ColumnDef c = columnDef(b, e);
        if (c.identity && !pg_) unsupported("adding an IDENTITY column");
        out_ = "ALTER TABLE " + identText(table) + " ADD COLUMN " + columnSql(c);
        finish();
        cols.push_back(c);
    }
    addComments(table, cols);
}

// ----------------------------------------------------------------------------------------
// Rewrites on the tokens of one statement, before it is written

std::size_t findTopLevel(const std::vector<Token>& t, const Structure& s, Kw kw, std::size_t from,
                         std::size_t to) {
    for (std::size_t j = from; j < to; ++j) {
        if (t[j].isOp('('))
            j = s.match(j);
        else if (t[j].is(kw))
            return j;
    }
    return npos;
}

bool startsJoin(const Token& t) {
    return t.is(Kw::Join) || t.is(Kw::Inner) || t.is(Kw::Left) || t.is(Kw::Right) ||
           t.is(Kw::Full) || t.is(Kw::Cross);
}

// UPDATE t SET t.c = x.c FROM x WHERE t.k = x.k: neither backend takes a qualified column in
// SET, and neither joins the target again when the FROM list names it (UPDATE t ... FROM t
// INNER JOIN x ON ...), so the qualifier goes and such a join becomes a WHERE condition.
std::vector<Token> rewriteUpdate(const std::vector<Token>& t) {
    const std::size_t n = t.size();
    const Structure s = analyse(t);
    const std::size_t set = findTopLevel(t, s, Kw::Set, 1, n);
    if (set != 2 || !isPlainName(t[1])) return t;
    const std::string_view target = t[1].name;
    const std::size_t from = findTopLevel(t, s, Kw::From, set + 1, n);
    const std::size_t where = findTopLevel(t, s, Kw::Where, from == npos ? set + 1 : from + 1, n);
    const std::size_t setEnd = from != npos ? from : (where != npos ? where : n);
    const std::size_t fromEnd = where != npos ? where : n;

    struct Item {
        std::size_t begin = 0, end = 0;
        std::size_t connector = npos;  // the comma or first join word before it
        bool comma = false, innerJoin = false, otherJoin = false;
        std::size_t onBegin = npos, onEnd = npos;
        std::size_t tableIdx = npos, aliasIdx = npos;
    };
    std::vector<Item> items;
    if (from != npos) {
        std::size_t j = from + 1;
        Item next;
        while (j < fromEnd) {
            Item it = next;
            next = Item{};
            it.begin = j;
            if (t[j].isOp('(')) {
                j = s.match(j) + 1;
            } else if (isPlainName(t[j])) {
                it.tableIdx = j++;
                while (j + 1 < fromEnd && t[j].isOp('.') && isPlainName(t[j + 1])) {
                    it.tableIdx = j + 1;
                    j += 2;
                }
            } else {
                return t;  // a shape this rewrite does not know; leave it to the backend
            }
            if (j < fromEnd && t[j].is(Kw::As)) ++j;
            if (j < fromEnd && isPlainName(t[j])) it.aliasIdx = j++;
            if (j + 1 < fromEnd && t[j].is(Kw::With) && t[j + 1].isOp('('))
                j = s.match(j + 1) + 1;  // table hints such as (NOLOCK)
            it.end = j;
            if (j < fromEnd && t[j].is(Kw::On)) {
                it.onBegin = ++j;
                while (j < fromEnd && !t[j].isOp(',') && !startsJoin(t[j])) {
                    if (t[j].isOp('(')) j = s.match(j);
                    ++j;
                }
                it.onEnd = j;
            }
            items.push_back(it);
            if (j >= fromEnd) break;
            next.connector = j;
            if (t[j].isOp(',')) {
                next.comma = true;
                ++j;
            } else if (startsJoin(t[j])) {
                next.innerJoin = t[j].is(Kw::Join) || t[j].is(Kw::Inner);
                next.otherJoin = !next.innerJoin;
                while (j < fromEnd && !t[j].is(Kw::Join)) ++j;
                ++j;
            } else {
                return t;
            }
        }
    }

    std::size_t found = npos;
    for (std::size_t k = 0; k < items.size() && found == npos; ++k)
        if (items[k].aliasIdx != npos && equalsFolded(t[items[k].aliasIdx].name, target)) found = k;
    for (std::size_t k = 0; k < items.size() && found == npos; ++k)
        if (items[k].tableIdx != npos && equalsFolded(t[items[k].tableIdx].name, target)) found = k;

    const Token table = found != npos ? t[items[found].tableIdx] : t[1];
    const bool hasAlias = found != npos && items[found].aliasIdx != npos &&
                          !equalsFolded(t[items[found].aliasIdx].name, table.name);
    const std::string_view alias = hasAlias ? t[items[found].aliasIdx].name : std::string_view();

    std::vector<Token> o;
    o.reserve(n + 8);
    o.push_back(t[0]);
    o.push_back(table);
    if (hasAlias) {
        o.push_back(keywordToken(Kw::As, "AS"));
        o.push_back(t[items[found].aliasIdx]);
    }
    o.push_back(t[set]);
    bool itemStart = true;
    for (std::size_t j = set + 1; j < setEnd; ++j) {
        if (itemStart && j + 2 < setEnd && isPlainName(t[j]) && t[j + 1].isOp('.') &&
            t[j + 2].isName() &&
            (equalsFolded(t[j].name, target) || equalsFolded(t[j].name, table.name) ||
             (hasAlias && equalsFolded(t[j].name, alias)))) {
            Token c = t[j + 2];
            c.spaceBefore = true;
            o.push_back(c);
            j += 2;
            itemStart = false;
            continue;
        }
        if (t[j].isOp('(')) {
            const std::size_t m = s.match(j);
            o.insert(o.end(), t.begin() + static_cast<std::ptrdiff_t>(j),
                     t.begin() + static_cast<std::ptrdiff_t>(m + 1));
            j = m;
            itemStart = false;
            continue;
        }
        itemStart = t[j].isOp(',');
        o.push_back(t[j]);
    }

    std::vector<std::pair<std::size_t, std::size_t>> fromParts, conditions;
    if (from != npos) {
        if (found == npos) {
            fromParts.emplace_back(from + 1, fromEnd);
        } else if (found == 0) {
            if (items.size() > 1) {
                const Item& second = items[1];
                if (second.comma) {
                    fromParts.emplace_back(second.begin, fromEnd);
                } else if (second.innerJoin) {
                    fromParts.emplace_back(second.begin, second.end);
                    if (second.onEnd != npos) {
                        fromParts.emplace_back(second.onEnd, fromEnd);
                        conditions.emplace_back(second.onBegin, second.onEnd);
                    } else {
                        fromParts.emplace_back(second.end, fromEnd);
                    }
                } else {
                    unsupported("UPDATE ... FROM with an outer join of the target table");
                }
            }
        } else {
            const Item& it = items[found];
            if (it.comma) {
                fromParts.emplace_back(from + 1, it.connector);
                fromParts.emplace_back(it.end, fromEnd);
            } else if (it.innerJoin) {
                fromParts.emplace_back(from + 1, it.connector);
                if (it.onEnd != npos) {
                    fromParts.emplace_back(it.onEnd, fromEnd);
                    conditions.emplace_back(it.onBegin, it.onEnd);
                } else {
                    fromParts.emplace_back(it.end, fromEnd);
                }
            } else {
                unsupported("UPDATE ... FROM with an outer join of the target table");
            }
        }
    }
    if (!fromParts.empty()) {
        o.push_back(t[from]);
        for (auto [b, e] : fromParts)
            o.insert(o.end(), t.begin() + static_cast<std::ptrdiff_t>(b),
                     t.begin() + static_cast<std::ptrdiff_t>(e));
    }
    if (where != npos) conditions.emplace_back(where + 1, n);
    if (!conditions.empty()) {
        o.push_back(keywordToken(Kw::Where, "WHERE"));
        const bool wrap = conditions.size() > 1;
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            if (k) o.push_back(keywordToken(Kw::And, "AND"));
            if (wrap) o.push_back(opToken("("));
            o.insert(o.end(), t.begin() + static_cast<std::ptrdiff_t>(conditions[k].first),
                     t.begin() + static_cast<std::ptrdiff_t>(conditions[k].second));
            if (wrap) o.push_back(opToken(")"));
        }
    }
    return o;
}

// INSERT [INTO] t(cols)(SELECT ...): the parentheses around the SELECT go, INTO is added.
void rewriteInsert(std::vector<Token>& t) {
    if (t.size() < 2) return;
    if (!t[1].is(Kw::Into)) t.insert(t.begin() + 1, keywordToken(Kw::Into, "INTO"));
    const std::size_t n = t.size();
    std::size_t j = 2;
    if (j < n && t[j].isName()) {
        ++j;
        while (j + 1 < n && t[j].isOp('.') && t[j + 1].isName()) j += 2;
    }
    auto closing = [&](std::size_t open) {
        int depth = 0;
        for (std::size_t k = open; k < n; ++k) {
            if (t[k].isOp('(')) ++depth;
            if (t[k].isOp(')') && --depth == 0) return k;
        }
        return npos;
    };
    if (j + 1 < n && t[j].isOp('(') && !t[j + 1].is(Kw::Select)) {
        const std::size_t m = closing(j);
        if (m == npos) return;  // reported when the statement is written
        j = m + 1;
    }
    if (j + 1 < n && t[j].isOp('(') && t[j + 1].is(Kw::Select) && closing(j) == n - 1) {
        t.pop_back();
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(j));
    }
}

// DELETE t WHERE ...: FROM is optional in the server dialect.
std::vector<Token> rewriteDelete(const std::vector<Token>& t) {
    const std::size_t n = t.size();
    if (n >= 2 && t[1].is(Kw::From)) {
        const Structure s = analyse(t);
        if (findTopLevel(t, s, Kw::From, 2, n) != npos) unsupported("DELETE ... FROM ... FROM");
        return t;
    }
    if (n >= 2 && isPlainName(t[1])) {
        if (n > 2 && t[2].is(Kw::From)) unsupported("DELETE t FROM ...");
        std::vector<Token> o(t);
        o.insert(o.begin() + 1, keywordToken(Kw::From, "FROM"));
        return o;
    }
    return t;
}

}  // namespace

Translation translateSql(std::string_view text, Backend backend) {
    Translation result;
    sql::TokenList list;
    std::vector<Token> tokens = prepareTokens(text, list);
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
