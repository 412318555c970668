#pragma once

#include <string>
#include <string_view>

#include "state/data_module.h"

namespace korvell::framework {

// resultField of the first row of "select <resultField> from <table> where <keyField> = <key>",
// run on DM.QRead (whatever it held is gone); empty text when no row matches. table and the
// field names are the program's own and go in as they stand; keyValue is quoted. A key field
// holding an archive code (customer, supplier, category or material code, in its table or its
// view) matches in any letter case. Database errors are not caught.
std::string LookupField(state::DataModule& dm, std::string_view table, std::string_view keyValue,
                        std::string_view keyField, std::string_view resultField);

// keyField of the one row of table whose keyField is `typed` in any letter case (blanks around
// it ignored), as stored; empty when no row or several match. For a number a person types
// ("kzd202403001" for KZD202403001).
std::string FindKeyIgnoringCase(state::DataModule& dm, std::string_view table,
                                std::string_view keyField, std::string_view typed);

// keyField of the one row of table whose nameField is exactly `name` (blanks around it
// ignored); empty when no row or several match.
std::string FindKeyByName(state::DataModule& dm, std::string_view table, std::string_view keyField,
                          std::string_view nameField, std::string_view name);

}  // namespace korvell::framework
