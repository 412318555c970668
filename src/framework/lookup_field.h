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

}  // namespace korvell::framework
