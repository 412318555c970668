#include "framework/lookup_field.h"

#include "db/quoting.h"
#include "framework/base_screens.h"

namespace korvell::framework {

std::string LookupField(state::DataModule& dm, std::string_view table, std::string_view keyValue,
                        std::string_view keyField, std::string_view resultField) {
    db::Query& q = dm.QRead();
    OpenWith(q, "select " + std::string(resultField) + " from " + std::string(table) + " where " +
                    std::string(keyField) + " = " + db::quoteLiteral(keyValue));
    if (q.isEmpty()) return {};
    q.first();
    return q.field(resultField).asString();
}

}  // namespace korvell::framework
