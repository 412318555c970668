/*
 * Builds the Transact-SQL batches that drop and create a workstation's table, and runs them on a
 * query the caller supplies. Both batches derive the table name through the same function, so they
 * mean the same table. The drop goes first, which means rows from an earlier use are lost.
 */
#include "state/scratch_table.h"

#include "db/quoting.h"

namespace korvell::state {

std::string ScratchTableName(std::string_view workstation, std::string_view suffix) {
    std::string name = "tmp_";
    name += workstation;
    name += '_';
    name += suffix;
    return name;
}

std::vector<std::string> scratchDropLines(std::string_view workstation, std::string_view suffix) {
    // Quoted as an identifier here, then once more as a literal below, because OBJECT_ID takes the
    // name as a string.
    const std::string table = "[dbo]." + db::quoteIdent(ScratchTableName(workstation, suffix));
    return {
        " IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N" +
            db::quoteLiteral(table) + ") AND type in (N'U'))",
        " DROP TABLE " + table,
    };
}

std::vector<std::string> scratchCreateLines(std::string_view workstation, std::string_view suffix,
                                            const std::vector<std::string>& columnLines,
                                            std::string_view keyLine) {
    const std::string name = ScratchTableName(workstation, suffix);
    std::vector<std::string> lines;
    // Six fixed lines surround the columns, counting keyLine.
    lines.reserve(columnLines.size() + 6);
    lines.push_back(" CREATE TABLE [dbo]." + db::quoteIdent(name) + "( ");
    // No comma is added before the CONSTRAINT line, so a separator there has to come with
    // columnLines.
    lines.insert(lines.end(), columnLines.begin(), columnLines.end());
    lines.push_back(" CONSTRAINT " + db::quoteIdent("PK_" + name) + " PRIMARY KEY CLUSTERED  ");
    lines.push_back(" (  ");
    lines.emplace_back(keyLine);
    lines.push_back(
        " )WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = OFF, "
        "ALLOW_ROW_LOCKS  = ON, ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY] ");
    lines.push_back(" ) ON [PRIMARY]");
    return lines;
}

namespace {

void runBatch(db::Query& query, const std::vector<std::string>& lines) {
    // The query may still hold an earlier result and text; without clearing, the new lines would
    // be added to the old statement.
    query.close();
    query.clearSql();
    for (const std::string& line : lines) query.addSql(line);
    query.execSql();
}

}  // namespace

void RecreateScratchTable(db::Query& query, std::string_view workstation, std::string_view suffix,
                          const std::vector<std::string>& columnLines, std::string_view keyLine) {
    runBatch(query, scratchDropLines(workstation, suffix));
    runBatch(query, scratchCreateLines(workstation, suffix, columnLines, keyLine));
}

}  // namespace korvell::state
