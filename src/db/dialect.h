#pragma once

// The dialect layer. Screens write their statements in one server dialect, whatever the backend
// (square-bracket identifiers, "+" joining texts, LEFT/RIGHT, the sys.objects drop batch,
// IDENTITY, UPDATE ... SET t.c = ... FROM ..., INSERT ... (SELECT ...)). These functions turn
// such a text into statements of the backend at hand, with a tokenizer and rewrite rules.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/backend.h"

struct sqlite3;

namespace korvell::db {

struct Translation {
    // Native statements, run in this order; a batch of the server dialect may give several.
    std::vector<std::string> statements;
    // PostgreSQL folds identifiers to lower case; this maps each folded identifier of the
    // statement back to the spelling it was written with, so result columns keep it.
    std::unordered_map<std::string, std::string> spellings;
    // The text creates, alters or drops a table, view, index or trigger.
    bool changesSchema = false;
    // The text names a workstation's scratch table (tmp_...). On a server that is a table of
    // the session that made it (CREATE TEMP TABLE), so the statement runs on that session.
    bool namesScratchTable = false;
};

// Whether a table name is a workstation's scratch table: it begins with "tmp_" (any case).
bool isScratchTableName(std::string_view name);

// Throws DbError for a text it cannot tokenize (an unterminated literal, say).
Translation translateSql(std::string_view sql, Backend backend);

// A statement that reads exactly one table or view ("select <items> from T [alias] [where ...]
// [order by ...]"), as datasets that write their rows back need it.
struct SelectItem {
    enum class Kind { Star, Column, Expression };
    Kind kind = Kind::Expression;
    std::string column;      // Column: the base column, unqualified, unbracketed
    std::string outputName;  // the result column name: the alias, else the column name
};
struct SingleSource {
    std::string table;  // unbracketed, without a schema prefix such as [dbo].
    std::string alias;  // empty when none
    std::vector<SelectItem> items;
    bool ordered = false;  // the statement has an ORDER BY of its own
};
// nullopt for anything else: joins, several sources, DISTINCT, GROUP BY, aggregates, UNION,
// sub-selects in FROM, statements other than SELECT.
std::optional<SingleSource> parseSingleSource(std::string_view sql);

// The same statement with "<column> AS <alias>" appended to its (outermost) select list.
std::string addSelectColumn(std::string_view sql, std::string_view column, std::string_view alias);

// The name a backend stores for a name as statements write it. On PostgreSQL ASCII letters are
// folded to lower case, and a name longer than the server's 63 bytes is shortened to a unique
// form (a prefix and a hash); a column's written spelling is kept as its comment whenever the
// stored name differs. SQLite stores names as written.
std::string storedName(std::string_view name, Backend backend);

// Functions the translated SQLite statements call (text "+", LEFT, RIGHT, number-to-text ...).
void registerSqliteFunctions(sqlite3* db);

// Statements that create what the translated statements need on the backend (on PostgreSQL:
// the "+" operator for texts and helper functions). Idempotent; run by schema creation.
std::vector<std::string> supportStatements(Backend backend);

}  // namespace korvell::db
