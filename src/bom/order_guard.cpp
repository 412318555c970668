#include "bom/order_guard.h"

#include <algorithm>

#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/base_screens.h"

namespace korvell::bom {

namespace {

// Folds ASCII letters only; other bytes, such as those of Chinese text, stay as they are.
std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

void LockMaterials(db::Connection& conn, std::vector<std::string> codes) {
    // unique drops only neighbours, so sorting must come first and use the same folding: B2, a1,
    // A1 leaves two keys, a1 before B2.
    std::sort(codes.begin(), codes.end(),
              [](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
    codes.erase(std::unique(codes.begin(), codes.end(),
                            [](const std::string& a, const std::string& b) {
                                return folded(a) == folded(b);
                            }),
                codes.end());
    for (const std::string& code : codes) db::lockKey(conn, "clda", code);
}

// The separators keep cell borders visible: ab, c and a, bc give different stamps. Row order
// counts too, so the statement should fix it.
std::string RowsStamp(db::Query& q, const std::string& sql) {
    framework::OpenWith(q, sql);
    std::string stamp;
    for (int r = 0; r < q.recordCount(); ++r) {
        for (int c = 0; c < q.fieldCount(); ++c) {
            const db::Value& v = q.cell(r, c);
            // NULL and an empty text are different states of a row.
            stamp += v.isNull() ? "\x1d" : v.asString();
            stamp += '\x1f';
        }
        stamp += '\x1e';
    }
    q.close();
    return stamp;
}

}  // namespace korvell::bom
