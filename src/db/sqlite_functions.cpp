// Functions that statements translated for SQLite call where the server dialect differs from
// SQLite's own: "+" that joins texts, LEFT/RIGHT counting characters, number-to-text casts.

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "db/dialect.h"

namespace korvell::db {

namespace {

std::string_view textOf(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}

bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Text to a number, as the server converts a text operand of an arithmetic "+": surrounding
// blanks are allowed, anything else that is not a number is an error.
bool parseNumber(std::string_view s, bool& isInteger, sqlite3_int64& i, double& d) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    if (b == e) {
        // An empty text converts to 0.
        isInteger = true;
        i = 0;
        return true;
    }
    const std::string text(s.substr(b, e - b));
    char* end = nullptr;
    errno = 0;
    const long long ll = std::strtoll(text.c_str(), &end, 10);
    if (end && *end == '\0' && errno == 0) {
        isInteger = true;
        i = ll;
        return true;
    }
    end = nullptr;
    const double dd = std::strtod(text.c_str(), &end);
    if (end && *end == '\0' && std::isfinite(dd)) {
        isInteger = false;
        d = dd;
        return true;
    }
    return false;
}

// kv_add(a, b): a + b of the server dialect. Two texts are joined; a NULL operand gives NULL;
// otherwise the operands are added as numbers (integers stay integers), a text operand
// converted to a number first.
void kvAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!isNumber(ta) && !isNumber(tb)) {
        const std::string_view a = textOf(argv[0]);
        const std::string_view b = textOf(argv[1]);
        std::string joined;
        joined.reserve(a.size() + b.size());
        joined += a;
        joined += b;
        sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
        return;
    }
    bool intA = ta == SQLITE_INTEGER, intB = tb == SQLITE_INTEGER;
    sqlite3_int64 ia = 0, ib = 0;
    double da = 0, db = 0;
    auto load = [&](sqlite3_value* v, int type, bool& isInt, sqlite3_int64& i, double& d) {
        if (type == SQLITE_INTEGER) {
            i = sqlite3_value_int64(v);
        } else if (type == SQLITE_FLOAT) {
            d = sqlite3_value_double(v);
        } else if (!parseNumber(textOf(v), isInt, i, d)) {
            const std::string msg = "Conversion failed when converting the value '" +
                                    std::string(textOf(v)) + "' to a number.";
            sqlite3_result_error(ctx, msg.c_str(), -1);
            return false;
        }
        return true;
    };
    if (!load(argv[0], ta, intA, ia, da) || !load(argv[1], tb, intB, ib, db)) return;
    if (intA && intB) {
        sqlite3_int64 sum;
        if (!__builtin_add_overflow(ia, ib, &sum)) {
            sqlite3_result_int64(ctx, sum);
            return;
        }
    }
    const double x = intA ? static_cast<double>(ia) : da;
    const double y = intB ? static_cast<double>(ib) : db;
    sqlite3_result_double(ctx, x + y);
}

// Byte offset after the first n characters of UTF-8 text (all of it when shorter).
std::size_t prefixBytes(std::string_view s, sqlite3_int64 n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return i;
}

// Byte offset where the last n characters begin (0 when the text is shorter).
std::size_t suffixStart(std::string_view s, sqlite3_int64 n) {
    std::size_t i = s.size();
    while (i > 0 && n > 0) {
        --i;
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
        --n;
    }
    return i;
}

bool lengthArgument(sqlite3_context* ctx, sqlite3_value* v, const char* fn, sqlite3_int64& n) {
    n = sqlite3_value_int64(v);
    if (n < 0) {
        const std::string msg =
            std::string("Invalid length parameter passed to the ") + fn + " function.";
        sqlite3_result_error(ctx, msg.c_str(), -1);
        return false;
    }
    return true;
}

void kvLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 n;
    if (!lengthArgument(ctx, argv[1], "LEFT", n)) return;
    const std::string_view s = textOf(argv[0]);
    const std::size_t len = prefixBytes(s, n);
    sqlite3_result_text(ctx, s.data(), static_cast<int>(len), SQLITE_TRANSIENT);
}

void kvRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 n;
    if (!lengthArgument(ctx, argv[1], "RIGHT", n)) return;
    const std::string_view s = textOf(argv[0]);
    const std::size_t from = suffixStart(s, n);
    sqlite3_result_text(ctx, s.data() + from, static_cast<int>(s.size() - from), SQLITE_TRANSIENT);
}

// kv_str(x): CAST(x AS varchar). A floating-point value without a fraction is written as a
// whole number ("2", not SQLite's "2.0"); other values as their shortest exact text.
void kvStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(ctx);
            return;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(argv[0]);
            char buf[40];
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
            } else {
                std::snprintf(buf, sizeof buf, "%.15g", d);
                if (std::strtod(buf, nullptr) != d) std::snprintf(buf, sizeof buf, "%.17g", d);
            }
            sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
            return;
        }
        default: {
            const std::string_view s = textOf(argv[0]);
            sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            return;
        }
    }
}

}  // namespace

void registerSqliteFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "kv_add", 2, flags, nullptr, kvAdd, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kv_left", 2, flags, nullptr, kvLeft, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kv_right", 2, flags, nullptr, kvRight, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "kv_str", 1, flags, nullptr, kvStr, nullptr, nullptr, nullptr);
}

}  // namespace korvell::db
