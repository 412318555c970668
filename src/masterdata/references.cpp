/*
 * Builds the SQL that finds rows using a code, one SELECT per reference joined by UNION ALL.
 */
#include "masterdata/references.h"

#include "db/quoting.h"

namespace korvell::masterdata {

std::string ReferencesTo(std::string_view code, const std::vector<Reference>& references) {
    const std::string quoted = db::quoteLiteral(code);
    std::string sql;
    for (const Reference& r : references) {
        if (!sql.empty()) sql += " UNION ALL ";
        sql += std::string("SELECT 1 AS x FROM ") + r.table + " where lower(" + r.column +
               ")=lower(" + quoted + ")";
    }
    // With no references this is an empty string, not a runnable statement.
    return sql;
}

}  // namespace korvell::masterdata
