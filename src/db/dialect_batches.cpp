#include "db/dialect_rules.h"

// A batch split into its statements, and each statement dispatched to the writer by its
// keyword (the IF ... DROP batch included).

namespace korvell::db::rules {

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

}  // namespace korvell::db::rules
