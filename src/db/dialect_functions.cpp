/*
 * Writes ranges of tokens as SQL of the target backend at the end of out_. The walk is done by
 * seq, one parenthesis level at a time: it passes names to qualifiedName and calls to function,
 * and calls itself for what is nested. function translates its arguments through emitRange, which
 * runs the same walk but takes the text back out of out_ so that it can be rearranged. A Level
 * holds byte offsets into out_, so text before a pending chain must not change length until flush
 * has dealt with that chain.
 */
#include "db/dialect_rules.h"

// Expressions as the writer puts them out: identifiers, additive chains ("+" on SQLite),
// comparisons, and the functions and types of the server dialect mapped to each backend.

namespace korvell::db::rules {

// Writes the name in double quotes without a blank before it. PostgreSQL compares quoted names
// exactly, so OrderNo is folded to "orderno" there, and a name over kPgNameBytes is replaced by
// its stored short form. In both cases result_.spellings maps the written name back to the
// original, and the first spelling met is the one that stays.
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
            // A quote inside the name is doubled, so a"b is written as "a""b" and does not end the
            // identifier early.
            if (c == '"') out_ += '"';
            out_ += c;
        }
    }
    if (pg_ && shortened.empty()) {
        bool folded = false;
        // Folds in place from just after the opening quote, so earlier text in out_ is not
        // touched. Only ASCII letters change and the length stays the same.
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

// Uses the end of out_ as scratch space: the range is written there, copied and cut off again. The
// caller finds out_ as it was, so offsets of a chain in progress stay valid. Leading blanks are
// dropped, since the text will be placed somewhere else.
std::string Writer::emitRange(std::size_t b, std::size_t e) {
    const std::size_t mark = out_.size();
    seq(b, e);
    std::size_t from = mark;
    while (from < out_.size() && out_[from] == ' ') ++from;
    std::string s = out_.substr(from);
    out_.resize(mark);
    return s;
}

// Splits at commas outside parentheses into half-open index pairs. An empty range gives no parts,
// so getdate() has no arguments, whereas a comma with nothing beside it gives a part whose two
// indices are equal.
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

// Ends the additive chain in progress. On SQLite a chain with a plus is cut apart at the recorded
// offsets and rebuilt from the left: a + b - c + d becomes kv_add(kv_add(a, b) - c, d). In other
// cases the text already stands as it should, and only the state is reset.
void Writer::flush(Level& L) {
    if (L.chainStart != npos && L.hasPlus && !pg_) {
        const std::string whole = out_.substr(L.chainStart);
        const std::size_t base = L.chainStart;
        const std::size_t end = out_.size();
        auto term = [&](std::size_t from, std::size_t to) {
            // The recorded offsets count from the start of out_, while whole begins at the chain,
            // hence the subtraction.
            return trimmed(std::string_view(whole).substr(from - base, to - from));
        };
        std::string acc = term(base, L.ops[0].opPos);
        for (std::size_t k = 0; k < L.ops.size(); ++k) {
            std::string next =
                term(L.ops[k].termPos, k + 1 < L.ops.size() ? L.ops[k + 1].opPos : end);
            if (L.ops[k].op == '+') {
                std::string wrapped;
                wrapped.reserve(acc.size() + next.size() + 10);
                // Like kv_left, kv_right and kv_str further down, kv_add is not built into SQLite,
                // so it has to be registered on the connection before the statement runs.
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

// Ends a whole expression: first the chain, then the ESCAPE clause that a LIKE may still owe. The
// order matters, since a clause written before flush would become part of the last term of the
// pattern. byEscape is true when the word that ends the expression is ESCAPE itself.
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
    // The state belongs to this level alone, so a nested subquery has its own chain, its own LIKE
    // and its own LIMIT.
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
                    // A sign counts as binary only with an operand to its left. The offsets before
                    // and after the operator are both kept, so that flush can cut it out and take
                    // the terms on either side.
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
                    // The nested call finishes any rewriting inside the parentheses before it
                    // returns, so the offsets this level records afterwards already refer to the
                    // final text.
                    seq(i + 1, m);
                    put(")");
                    L.operand = true;
                    i = m + 1;
                } else if (k.isOp('*') && !L.operand) {
                    // With no operand to its left, a star is the one of SELECT * or count(*) and
                    // not a multiplication.
                    startOperand(L);
                    put("*");
                    L.operand = true;
                    ++i;
                } else {
                    // * / % and unary signs stay inside the term.
                    if (L.chainStart == npos) L.chainStart = out_.size();
                    put(k.text);
                    // An operand is awaited again, so in a * -b the minus also ends up here and
                    // stays inside the term.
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
                // LEFT and RIGHT are join words unless a parenthesis follows, in which case they
                // are the string functions.
                if (k.kw == Kw::None || named ||
                    ((k.kw == Kw::Left || k.kw == Kw::Right) && call)) {
                    // A parenthesis after a name makes it a call only if nameContext and
                    // tablePosition both say no. Otherwise just the name is written, and the
                    // parenthesis is handled in the next round.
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
                    // CASE ... END is one operand of the chain around it, while its inside is
                    // walked as a level of its own. In CASE ... END + 1 the plus therefore applies
                    // to the whole CASE.
                    const std::size_t end = s_.caseEnd(i);
                    put(k.text);
                    seq(i + 1, end);
                    put(t_[end].text);
                    L.operand = true;
                    i = end + 1;
                    break;
                }
                // A keyword that gets this far ends the expression before it. ESCAPE is reported
                // to stop so that no second escape clause is added.
                stop(L, k.kw == Kw::Escape);
                if (k.kw == Kw::Like) {
                    // PostgreSQL's LIKE heeds case while SQLite's ignores it for ASCII letters;
                    // ILIKE brings the two closer. The escape clause can follow only after the
                    // pattern, so it is left pending until the next stop.
                    put(pg_ ? "ILIKE" : k.text);
                    L.pendingEscape = pg_;
                    ++i;
                } else if (k.kw == Kw::Select) {
                    put(k.text);
                    std::size_t j = i + 1;
                    if (j < e && (t_[j].is(Kw::Distinct) || t_[j].is(Kw::All))) put(t_[j++].text);
                    // Both backends limit rows at the end of the SELECT, so only the token range
                    // of the count is remembered here. SELECT TOP 5 a FROM t becomes SELECT a FROM
                    // t LIMIT 5; for TOP (5) the parentheses are left out of the range.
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
    // LIMIT has to come after ORDER BY, so it waits for the end of the level. The stop before it
    // makes sure the last expression is complete.
    if (L.limitBegin != npos) {
        put("LIMIT");
        seq(L.limitBegin, L.limitEnd);
    }
}

// A name, possibly qualified (t.c, t.*). Returns the index after it.
std::size_t Writer::qualifiedName(Level& L, std::size_t i, std::size_t e) {
    startOperand(L);
    // Only the first part is set apart from the text before it. Dots and further parts are
    // appended directly, so t.c comes out without blanks.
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
    // Does not check n, so it may be called only after the number of arguments has been checked.
    auto arg = [&](std::size_t n) { return emitRange(args[n].first, args[n].second); };
    std::string r;
    if (equalsFolded(name, "left") || equalsFolded(name, "right")) {
        need(2);
        const bool left = equalsFolded(name, "left");
        // PostgreSQL does not turn a number into text for a function argument by itself, so the
        // value is cast; without that, LEFT(12345, 2) would find no matching function. LEN,
        // SUBSTRING and CHARINDEX do the same.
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
        // Both give local time without fractions of a second.
        r = pg_ ? "LOCALTIMESTAMP(0)" : "datetime('now', 'localtime')";
    } else if (equalsFolded(name, "substring")) {
        need(3);
        r = pg_ ? "substr(CAST(" + arg(0) + " AS text), " + arg(1) + ", " + arg(2) + ")"
                : "substr(" + arg(0) + ", " + arg(1) + ", " + arg(2) + ")";
    } else if (equalsFolded(name, "charindex")) {
        need(2);
        // The arguments swap places: CHARINDEX takes the text to find first, strpos and instr take
        // it second. All three count from 1 and give 0 when nothing is found.
        r = pg_ ? "strpos(CAST(" + arg(1) + " AS text), " + arg(0) + ")"
                : "instr(" + arg(1) + ", " + arg(0) + ")";
    } else if (equalsFolded(name, "year") || equalsFolded(name, "month") ||
               equalsFolded(name, "day")) {
        need(1);
        const bool year = equalsFolded(name, "year"), month = equalsFolded(name, "month");
        // strftime returns text with leading zeros, '03' for March; the cast makes it the number
        // 3.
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
        // CAST has no comma to split at, so its AS is searched for. Parentheses are skipped, so in
        // CAST(CAST(a AS int) AS text) the second AS is the one found.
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
        // The type has to reach exactly to the closing parenthesis; any token left over is an
        // error.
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
        // Here the type is the first argument and the value the second. A varchar(max) gets the
        // length -1 from parseType and so is not cut by the test below.
        r = castText(arg(1), ts);
        // With a style the length cuts the text (CONVERT(varchar(10), d, 120) is the date).
        if (args.size() == 3 && ts.cls == TypeClass::Text && ts.hasLength && ts.length > 0)
            r = "substr(" + r + ", 1, " + std::to_string(ts.length) + ")";
    } else if (equalsFolded(name, "round") && pg_) {
        // PostgreSQL has round with a number of digits only for numeric, not for double precision,
        // hence the cast. On SQLite the call takes the branch below and is written as it stands.
        need(2);
        r = "round(CAST(" + arg(0) + " AS numeric), " + arg(1) + ")";
    } else {
        // An unmapped call is written straight to out_, and its whole argument list goes through
        // seq at once, which handles the commas and still translates calls nested in it.
        startOperand(L);
        put(name);
        out_ += '(';
        seq(open + 1, close);
        put(")");
        L.operand = true;
        return close + 1;
    }
    // The operand is opened only now, after emitRange has translated the arguments and restored
    // out_.
    startOperand(L);
    put(r);
    L.operand = true;
    return close + 1;
}

// Reads a type name with its optional arguments and returns the index after it. Fields of ts for
// which the tokens give no value keep what the caller put there.
std::size_t Writer::parseType(std::size_t j, std::size_t e, TypeSpec& ts) const {
    if (j >= e || !t_[j].isName()) throw DbError("Incorrect syntax: a data type is expected");
    ts.cls = typeClassOf(t_[j].name);
    ++j;
    if (ts.cls == TypeClass::Float && j < e && wordIs(t_[j], "precision")) ++j;
    if (j < e && t_[j].isOp('(')) {
        const std::size_t m = match(j);
        std::vector<int> args;
        // decimal(10,2) gives length and precision 10 and scale 2, and varchar(max) gives length
        // -1. Commas match neither test and are passed over.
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

// Wraps a value that is already translated SQL; it is inserted as it stands and not parsed again.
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
            // A negative scale or precision counts as not given and is replaced by 0 or 18.
            // decimal(10,2) becomes numeric(10,2) on PostgreSQL, a plain decimal numeric(18,0) and
            // money numeric(19,4).
            const int scale = money ? 4 : (ts.scale < 0 ? 0 : ts.scale);
            // SQLite has no exact decimal type, so the value is rounded as REAL to the scale; the
            // precision has no effect there.
            if (!pg_) return "round(CAST(" + value + " AS REAL), " + std::to_string(scale) + ")";
            const int precision = money ? 19 : (ts.precision < 0 ? 18 : ts.precision);
            return cast("numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")");
        }
        case TypeClass::DateTime:
            // A SQLite cast to a date type would treat the text as a number and keep just its
            // leading digits, 2024 for '2024-01-02', so the date functions are called instead.
            return pg_ ? cast("timestamp(0)") : call("datetime");
        case TypeClass::Date:
            return pg_ ? cast("date") : call("date");
        case TypeClass::Time:
            return pg_ ? cast("time(0)") : call("time");
        case TypeClass::Binary:
            return cast(pg_ ? "bytea" : "BLOB");
    }
    // Reached only for a class without a case above; the value then goes out without a cast.
    return value;
}

}  // namespace korvell::db::rules
