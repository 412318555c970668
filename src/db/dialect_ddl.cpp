#include "db/dialect_rules.h"

// Column types and the table statements: CREATE TABLE and ALTER TABLE ADD.

namespace korvell::db::rules {

// Searches a table of bare type names, ignoring case; a length or precision is not part of the
// name and is read by parseType. A name that is not in the table throws instead of passing
// through, so a misspelt type stops the statement here and not in the backend.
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
        // Exact decimals and money share the floating-point column type, so a declared precision
        // and scale do not shape the column: decimal(10,2) becomes double precision or REAL.
        case TypeClass::Float:
        case TypeClass::Decimal:
        case TypeClass::Money:
            return lite ? "REAL" : "double precision";
        case TypeClass::Text:
            return lite ? "TEXT" : "text";
        // SQLite has no storage class for dates and times, so they are kept as text there. The (0)
        // keeps whole seconds on PostgreSQL, in step with what getdate is mapped to.
        case TypeClass::DateTime:
            return lite ? "TEXT" : "timestamp(0)";
        case TypeClass::Date:
            return lite ? "TEXT" : "date";
        case TypeClass::Time:
            return lite ? "TEXT" : "time(0)";
        case TypeClass::Binary:
            return lite ? "BLOB" : "bytea";
    }
    // The switch has no default label, so a compiler can report a class that was forgotten; this
    // line is reached only for a value without a case above.
    return "TEXT";
}

// Reads tokens [b, e) as a name, a type and then attributes in whatever order they come. The range
// must not be empty, since the first token is read without a check; both callers deal with empty
// items beforehand. A word that is not recognised throws, so no attribute is lost silently.
ColumnDef Writer::columnDef(std::size_t b, std::size_t e) {
    ColumnDef c;
    if (!isPlainName(t_[b]))
        throw DbError("Incorrect syntax near '" + std::string(t_[b].text) +
                      "': a column name is expected");
    c.name = t_[b].name;
    std::size_t j = parseType(b + 1, e, c.type);
    // A constraint name comes before the clause it names, so it waits here until a later clause
    // takes it. DEFAULT clears it without using it, since columnSql writes defaults unnamed;
    // otherwise the name would stick to the next key or CHECK.
    std::string_view pendingName;
    // These words describe how an index is laid out or ordered and have no place in the constraint
    // text written here, so they are consumed after a key clause.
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
                // IDENTITY(100,5) stores "100" and "5" as text. With a bare IDENTITY, or a list
                // that does not have two parts, seed and increment keep the values ColumnDef
                // starts with.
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
            // No separator marks the end of a default, so its extent follows from its shape: a
            // parenthesised expression, a sign with the token after it, a call up to its closing
            // parenthesis, or else a single token. DEFAULT -1 NOT NULL thus takes "-1" and leaves
            // NOT NULL to the next rounds of the loop.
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
            // CHECK clauses are collected in extra, each with its own name, so a column can carry
            // several. The range passed on excludes the parentheses, which are written back here.
            if (!pendingName.empty()) c.extra += " CONSTRAINT " + identText(pendingName);
            c.extra += " CHECK (" + emitRange(j + 2, m) + ")";
            pendingName = {};
            j = m + 1;
        } else if (wordIs(k, "rowguidcol") || wordIs(k, "sparse")) {
            // Neither word changes which values the column accepts or how it is keyed, so nothing
            // is written for them.
            ++j;
        } else {
            throw DbError("Incorrect syntax near '" + std::string(k.text) +
                          "' in the definition of column " + std::string(c.name));
        }
    }
    return c;
}

// Reads one table constraint. Primary and unique keys are taken apart into column names because
// createTable may have to move a key into a column or turn it into UNIQUE; other constraints are
// needed only as text and are translated right away.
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
    // The order of the names is kept, since it is the column order of a composite key: ( [a] ASC,
    // [b] DESC ) gives a, b.
    for (std::size_t k = j + 1; k < m; ++k)
        if (isPlainName(t_[k])) c.columns.push_back(t_[k].name);
    return c;
}

// Writes the parts in a fixed order, whatever order they were declared in. After the name, an int
// IDENTITY(1,1) NOT NULL key column reads INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT on SQLite,
// once createTable has set the flags, and integer GENERATED BY DEFAULT AS IDENTITY NOT NULL
// PRIMARY KEY on PostgreSQL.
std::string Writer::columnSql(const ColumnDef& c) {
    std::string s = identText(c.name);
    s += ' ';
    if (c.identity && !pg_) {
        s += "INTEGER";  // exactly this, so the key is the rowid and numbers itself
    } else {
        s += columnType(c.type, pg_ ? Backend::PostgreSQL : Backend::SQLite);
    }
    if (c.identity && pg_) {
        // BY DEFAULT lets an INSERT supply its own number; with ALWAYS, PostgreSQL rejects such a
        // row unless the statement overrides it.
        s += " GENERATED BY DEFAULT AS IDENTITY";
        // The values are compared as text. Starting at 1 in steps of 1 is what PostgreSQL does
        // anyway, so the clause appears only for something like IDENTITY(100,5), as START WITH 100
        // INCREMENT BY 5.
        if (c.seed != "1" || c.increment != "1")
            s += " (START WITH " + c.seed + " INCREMENT BY " + c.increment + ")";
    }
    // PostgreSQL identity columns cannot hold null and conflict with an explicit NULL, so NOT NULL
    // is written for them even if it was not declared. It also wins when both flags are set.
    if (c.notNull || (c.identity && pg_))
        s += " NOT NULL";
    else if (c.nullable)
        s += " NULL";
    // SQLite requires the parentheses around a default that is an expression, such as the
    // datetime(...) call that getdate() turns into; around a literal they change nothing.
    if (!c.defaultSql.empty()) s += " DEFAULT (" + c.defaultSql + ")";
    // A primary key is unique already, so with both flags set only PRIMARY KEY is written.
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
    // SQLite keeps the spelling of a column name as it was created and has no COMMENT ON
    // statement.
    if (!pg_) return;
    for (const ColumnDef& c : cols) {
        // A name that PostgreSQL stores unchanged needs no comment: id is passed over, while
        // OrderNo, stored as orderno, gets one. So does a name longer than kPgNameBytes, which is
        // shortened.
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

    // A workstation's scratch table on a server is its session's own: no operator needs the
    // right to create tables in the shared schema, and two sessions never meet in one.
    out_ = std::string(pg_ && isScratchTableName(table) ? "CREATE TEMP TABLE " : "CREATE TABLE ") +
           identText(table) + " (";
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
    // Tokens 0 to 3 are ALTER, TABLE, the name and ADD. The name above is read without a length
    // check, so the caller must pass at least three tokens.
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
        // SQLite numbers a column itself only as the primary key, and its ADD COLUMN does not
        // accept a PRIMARY KEY, so there is no equivalent to write. PostgreSQL can add such a
        // column.
        if (c.identity && !pg_) unsupported("adding an IDENTITY column");
        out_ = "ALTER TABLE " + identText(table) + " ADD COLUMN " + columnSql(c);
        finish();
        cols.push_back(c);
    }
    addComments(table, cols);
}

}  // namespace korvell::db::rules
