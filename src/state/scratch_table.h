#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"

namespace korvell::state {

// Per-workstation scratch tables: "tmp_" + workstation + "_" + suffix. The computer name goes
// in unchanged, so copies on different computers never share a table while two copies on one
// computer do. Suffixes in use: "ewb", "boms", "jhscs", "bomsdr".
std::string ScratchTableName(std::string_view workstation, std::string_view suffix);

// The batch that drops the table if it exists, as its lines. Every statement writes the name
// as a delimited identifier, so a computer name with a hyphen (or even a bracket) works.
std::vector<std::string> scratchDropLines(std::string_view workstation, std::string_view suffix);

// The batch that creates the table: the CREATE line, the owning screen's column lines as they
// stand, the primary key constraint over keyLine (" [id] ASC   " as a rule) and the closing
// lines.
std::vector<std::string> scratchCreateLines(std::string_view workstation, std::string_view suffix,
                                            const std::vector<std::string>& columnLines,
                                            std::string_view keyLine);

// Drops and creates the table on query: each batch is its lines joined by line breaks and run
// as one statement. Database errors are not caught.
void RecreateScratchTable(db::Query& query, std::string_view workstation, std::string_view suffix,
                          const std::vector<std::string>& columnLines, std::string_view keyLine);

}  // namespace korvell::state
