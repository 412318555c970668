// Functions that statements translated for SQLite call where the server dialect differs from
// SQLite's own: "+" that joins texts, LEFT/RIGHT counting characters, number-to-text casts,
// and a LIKE that ignores letter case beyond ASCII.

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "db/dialect.h"

namespace korvell::db {

namespace {

// The view points into SQLite's own buffer, so it is to be used before the function returns and
// before the value is converted again. The text is asked for first: the byte count then belongs to
// its UTF-8 form. A null pointer gives an empty view.
std::string_view textOf(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}

// Takes a SQLite type code. A blob is no number here, so kvAdd treats it as it does a text.
bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Text to a number, as the server converts a text operand of an arithmetic "+": surrounding
// blanks are allowed, anything else that is not a number is an error.
bool parseNumber(std::string_view s, bool& isInteger, sqlite3_int64& i, double& d) {
    // Trailing blanks have to go before parsing: strtoll and strtod stop at them, and the check
    // for the end of the text would then refuse "12 ".
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    // Also reached by a text of nothing but blanks or tabs. The result counts as an integer, so ''
    // + 5 gives the integer 5.
    if (b == e) {
        // An empty text converts to 0.
        isInteger = true;
        i = 0;
        return true;
    }
    // The C functions need a terminating zero, which a view into the middle of a text does not
    // have.
    const std::string text(s.substr(b, e - b));
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would make a good number look out of range.
    errno = 0;
    const long long ll = std::strtoll(text.c_str(), &end, 10);
    // Both tests matter: "12.5" stops at the point and "9223372036854775808" sets errno. Each goes
    // on to strtod and becomes a floating-point value.
    if (end && *end == '\0' && errno == 0) {
        isInteger = true;
        i = ll;
        return true;
    }
    end = nullptr;
    const double dd = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan" and turns "1e999" into infinity; the finite test refuses
    // these.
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
    // The types are read before textOf touches the values, because converting a value can change
    // the type SQLite reports for it.
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // One number among the operands is enough to make this an addition: '2' + '3' gives '23', but
    // '2' + 3 gives 5.
    if (!isNumber(ta) && !isNumber(tb)) {
        const std::string_view a = textOf(argv[0]);
        const std::string_view b = textOf(argv[1]);
        std::string joined;
        joined.reserve(a.size() + b.size());
        joined += a;
        joined += b;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because joined is gone
        // when the function returns.
        sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
        return;
    }
    // Each flag tells which variable holds its operand: ia or ib when true, da or db when false.
    // For a text operand the flag starts false and parseNumber sets it.
    bool intA = ta == SQLITE_INTEGER, intB = tb == SQLITE_INTEGER;
    sqlite3_int64 ia = 0, ib = 0;
    double da = 0, db = 0;
    // Loads one operand into the variable that fits its type. On a text that is no number it has
    // already set the SQL error when it returns false.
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
    // The error is already the result of the call, so nothing more may be set. The second operand
    // is not looked at when the first one fails.
    if (!load(argv[0], ta, intA, ia, da) || !load(argv[1], tb, intB, ib, db)) return;
    if (intA && intB) {
        sqlite3_int64 sum;
        // A sum beyond 64 bits falls through to the floating-point addition: 9223372036854775807 +
        // 1 gives about 9.22e18 instead of wrapping to a negative number.
        if (!__builtin_add_overflow(ia, ib, &sum)) {
            sqlite3_result_int64(ctx, sum);
            return;
        }
    }
    // Reached when an operand is floating-point or the integer sum overflowed. For 1 + '2.5', x
    // comes from ia and y from db, and the result is 3.5.
    const double x = intA ? static_cast<double>(ia) : da;
    const double y = intB ? static_cast<double>(ib) : db;
    sqlite3_result_double(ctx, x + y);
}

// Byte offset after the first n characters of UTF-8 text (all of it when shorter).
std::size_t prefixBytes(std::string_view s, sqlite3_int64 n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        // Takes the first byte of a character, then its continuation bytes (10xxxxxx), so the
        // offset does not split a character. For "aéb" and n = 2 it takes one byte, then two, and
        // returns 3.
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
        // Steps back one byte, then on over continuation bytes to the byte that starts the
        // character. For "aé" (3 bytes) and n = 1 it goes from 3 to 2, then to 1.
        --i;
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
        --n;
    }
    return i;
}

// Reads the character count of LEFT or RIGHT into n. When it returns false the SQL error is set
// and the caller must return at once; fn is used just for the message. Zero is allowed and gives
// an empty text.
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

// kv_left(text, n): the first n characters, or the whole text when it is shorter. A NULL in either
// argument gives NULL, and this is tested first because SQLite would read a NULL count as 0.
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

// kv_right(text, n): the last n characters, with the same NULL and length rules as kvLeft. When n
// is 0 the start offset equals the size, so the length passed on is 0.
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
            // The limit keeps the cast to long long within range. From 1e15 on the other branch
            // writes the value, with an exponent: "1e+15".
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
            } else {
                // Fifteen digits give the short form people expect, "0.1" for 0.1. If reading it
                // back yields another value, 17 digits are used, which are enough for any double:
                // 0.1 + 0.2 becomes "0.30000000000000004".
                std::snprintf(buf, sizeof buf, "%.15g", d);
                if (std::strtod(buf, nullptr) != d) std::snprintf(buf, sizeof buf, "%.17g", d);
            }
            sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
            return;
        }
        // Integers, texts and blobs take the text form SQLite itself gives them.
        default: {
            const std::string_view s = textOf(argv[0]);
            sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            return;
        }
    }
}

// ---- LIKE

// Simple case folding of the characters beyond ASCII that have a case: runs of code points
// (first, count, stride, delta) that fold to code point + delta. Generated from the Unicode
// character database.
struct FoldRun {
    std::uint32_t first;
    // Number of code points that fold, not the width of the range: {0x100, 24, 2, 1} reaches
    // 0x12E.
    std::uint16_t count;
    // 2 where capital and small letters alternate; the code points stepped over are left as they
    // are.
    std::uint8_t stride;
    // Signed, since a fold can go down: 0x178 - 121 is 0xFF. Some deltas do not fit 16 bits.
    std::int32_t delta;
};

// Must stay sorted by first, with no run overlapping the next, because foldCase searches it by
// halves and looks at a single run. Indexes on lower() hold results of this table, so after a
// change to it they have to be rebuilt.
constexpr FoldRun kFoldRuns[] = {
    {0xB5, 1, 1, 775},      {0xC0, 23, 1, 32},       {0xD8, 7, 1, 32},       {0x100, 24, 2, 1},
    {0x132, 3, 2, 1},       {0x139, 8, 2, 1},        {0x14A, 23, 2, 1},      {0x178, 1, 1, -121},
    {0x179, 3, 2, 1},       {0x17F, 1, 1, -268},     {0x181, 1, 1, 210},     {0x182, 2, 2, 1},
    {0x186, 1, 1, 206},     {0x187, 1, 1, 1},        {0x189, 2, 1, 205},     {0x18B, 1, 1, 1},
    {0x18E, 1, 1, 79},      {0x18F, 1, 1, 202},      {0x190, 1, 1, 203},     {0x191, 1, 1, 1},
    {0x193, 1, 1, 205},     {0x194, 1, 1, 207},      {0x196, 1, 1, 211},     {0x197, 1, 1, 209},
    {0x198, 1, 1, 1},       {0x19C, 1, 1, 211},      {0x19D, 1, 1, 213},     {0x19F, 1, 1, 214},
    {0x1A0, 3, 2, 1},       {0x1A6, 1, 1, 218},      {0x1A7, 1, 1, 1},       {0x1A9, 1, 1, 218},
    {0x1AC, 1, 1, 1},       {0x1AE, 1, 1, 218},      {0x1AF, 1, 1, 1},       {0x1B1, 2, 1, 217},
    {0x1B3, 2, 2, 1},       {0x1B7, 1, 1, 219},      {0x1B8, 1, 1, 1},       {0x1BC, 1, 1, 1},
    {0x1C4, 1, 1, 2},       {0x1C5, 1, 1, 1},        {0x1C7, 1, 1, 2},       {0x1C8, 1, 1, 1},
    {0x1CA, 1, 1, 2},       {0x1CB, 9, 2, 1},        {0x1DE, 9, 2, 1},       {0x1F1, 1, 1, 2},
    {0x1F2, 2, 2, 1},       {0x1F6, 1, 1, -97},      {0x1F7, 1, 1, -56},     {0x1F8, 20, 2, 1},
    {0x220, 1, 1, -130},    {0x222, 9, 2, 1},        {0x23A, 1, 1, 10795},   {0x23B, 1, 1, 1},
    {0x23D, 1, 1, -163},    {0x23E, 1, 1, 10792},    {0x241, 1, 1, 1},       {0x243, 1, 1, -195},
    {0x244, 1, 1, 69},      {0x245, 1, 1, 71},       {0x246, 5, 2, 1},       {0x345, 1, 1, 116},
    {0x370, 2, 2, 1},       {0x376, 1, 1, 1},        {0x37F, 1, 1, 116},     {0x386, 1, 1, 38},
    {0x388, 3, 1, 37},      {0x38C, 1, 1, 64},       {0x38E, 2, 1, 63},      {0x391, 17, 1, 32},
    {0x3A3, 9, 1, 32},      {0x3C2, 1, 1, 1},        {0x3CF, 1, 1, 8},       {0x3D0, 1, 1, -30},
    {0x3D1, 1, 1, -25},     {0x3D5, 1, 1, -15},      {0x3D6, 1, 1, -22},     {0x3D8, 12, 2, 1},
    {0x3F0, 1, 1, -54},     {0x3F1, 1, 1, -48},      {0x3F4, 1, 1, -60},     {0x3F5, 1, 1, -64},
    {0x3F7, 1, 1, 1},       {0x3F9, 1, 1, -7},       {0x3FA, 1, 1, 1},       {0x3FD, 3, 1, -130},
    {0x400, 16, 1, 80},     {0x410, 32, 1, 32},      {0x460, 17, 2, 1},      {0x48A, 27, 2, 1},
    {0x4C0, 1, 1, 15},      {0x4C1, 7, 2, 1},        {0x4D0, 48, 2, 1},      {0x531, 38, 1, 48},
    {0x10A0, 38, 1, 7264},  {0x10C7, 1, 1, 7264},    {0x10CD, 1, 1, 7264},   {0x13F8, 6, 1, -8},
    {0x1C80, 1, 1, -6222},  {0x1C81, 1, 1, -6221},   {0x1C82, 1, 1, -6212},  {0x1C83, 2, 1, -6210},
    {0x1C85, 1, 1, -6211},  {0x1C86, 1, 1, -6204},   {0x1C87, 1, 1, -6180},  {0x1C88, 1, 1, 35267},
    {0x1C90, 43, 1, -3008}, {0x1CBD, 3, 1, -3008},   {0x1E00, 75, 2, 1},     {0x1E9B, 1, 1, -58},
    {0x1E9E, 1, 1, -7615},  {0x1EA0, 48, 2, 1},      {0x1F08, 8, 1, -8},     {0x1F18, 6, 1, -8},
    {0x1F28, 8, 1, -8},     {0x1F38, 8, 1, -8},      {0x1F48, 6, 1, -8},     {0x1F59, 4, 2, -8},
    {0x1F68, 8, 1, -8},     {0x1F88, 8, 1, -8},      {0x1F98, 8, 1, -8},     {0x1FA8, 8, 1, -8},
    {0x1FB8, 2, 1, -8},     {0x1FBA, 2, 1, -74},     {0x1FBC, 1, 1, -9},     {0x1FBE, 1, 1, -7173},
    {0x1FC8, 4, 1, -86},    {0x1FCC, 1, 1, -9},      {0x1FD8, 2, 1, -8},     {0x1FDA, 2, 1, -100},
    {0x1FE8, 2, 1, -8},     {0x1FEA, 2, 1, -112},    {0x1FEC, 1, 1, -7},     {0x1FF8, 2, 1, -128},
    {0x1FFA, 2, 1, -126},   {0x1FFC, 1, 1, -9},      {0x2126, 1, 1, -7517},  {0x212A, 1, 1, -8383},
    {0x212B, 1, 1, -8262},  {0x2132, 1, 1, 28},      {0x2160, 16, 1, 16},    {0x2183, 1, 1, 1},
    {0x24B6, 26, 1, 26},    {0x2C00, 48, 1, 48},     {0x2C60, 1, 1, 1},      {0x2C62, 1, 1, -10743},
    {0x2C63, 1, 1, -3814},  {0x2C64, 1, 1, -10727},  {0x2C67, 3, 2, 1},      {0x2C6D, 1, 1, -10780},
    {0x2C6E, 1, 1, -10749}, {0x2C6F, 1, 1, -10783},  {0x2C70, 1, 1, -10782}, {0x2C72, 1, 1, 1},
    {0x2C75, 1, 1, 1},      {0x2C7E, 2, 1, -10815},  {0x2C80, 50, 2, 1},     {0x2CEB, 2, 2, 1},
    {0x2CF2, 1, 1, 1},      {0xA640, 23, 2, 1},      {0xA680, 14, 2, 1},     {0xA722, 7, 2, 1},
    {0xA732, 31, 2, 1},     {0xA779, 2, 2, 1},       {0xA77D, 1, 1, -35332}, {0xA77E, 5, 2, 1},
    {0xA78B, 1, 1, 1},      {0xA78D, 1, 1, -42280},  {0xA790, 2, 2, 1},      {0xA796, 10, 2, 1},
    {0xA7AA, 1, 1, -42308}, {0xA7AB, 1, 1, -42319},  {0xA7AC, 1, 1, -42315}, {0xA7AD, 1, 1, -42305},
    {0xA7AE, 1, 1, -42308}, {0xA7B0, 1, 1, -42258},  {0xA7B1, 1, 1, -42282}, {0xA7B2, 1, 1, -42261},
    {0xA7B3, 1, 1, 928},    {0xA7B4, 8, 2, 1},       {0xA7C4, 1, 1, -48},    {0xA7C5, 1, 1, -42307},
    {0xA7C6, 1, 1, -35384}, {0xA7C7, 2, 2, 1},       {0xA7D0, 1, 1, 1},      {0xA7D6, 2, 2, 1},
    {0xA7F5, 1, 1, 1},      {0xAB70, 80, 1, -38864}, {0xFF21, 26, 1, 32},    {0x10400, 40, 1, 40},
    {0x104B0, 36, 1, 40},   {0x10570, 11, 1, 39},    {0x1057C, 15, 1, 39},   {0x1058C, 7, 1, 39},
    {0x10594, 2, 1, 39},    {0x10C80, 51, 1, 64},    {0x118A0, 32, 1, 32},   {0x16E40, 32, 1, 32},
    {0x1E900, 34, 1, 34},
};

char32_t foldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    // Finds the first run that starts after c; the run before it is the one that can contain c.
    auto it = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), c,
                               [](char32_t v, const FoldRun& r) { return v < r.first; });
    // Code points from 0x80 to 0xB4 lie before the first run, and it - 1 would point outside the
    // table.
    if (it == std::begin(kFoldRuns)) return c;
    const FoldRun& r = *(it - 1);
    const std::uint32_t offset = c - r.first;
    // Rejects a code point between two steps or past the end of the run. 0x101 has offset 1 in a
    // run of stride 2 and stays; 0xD7 has offset 23 in the run of 23 from 0xC0 and stays too.
    if (offset % r.stride != 0 || offset / r.stride >= r.count) return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + r.delta);
}

// Decodes UTF-8 leniently: a byte that starts no valid sequence stands for itself.
void decode(std::string_view s, std::u32string& out) {
    out.clear();
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length: 110 means 2 bytes, 1110 means 3, 11110
        // means 4. A continuation byte or a byte from 0xF8 up gives 0.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Drops the length bits and keeps the payload. For C3 84 this leaves 3, and the loop makes
        // it (3 << 6) | 4 = 0xC4.
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            // Just the first byte is used up, so the next ones get their own chance: C3 41 gives
            // 0xC3 and then 'A'.
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
}

// Matches text against a LIKE pattern: % any run, _ one character, the escape character (when
// given) makes the next one literal. Letters compare without regard to case, also beyond ASCII
// (Ä matches ä), so a search finds a name however its letters were typed.
bool likeMatch(const std::u32string& p, const std::u32string& t, char32_t escape, bool hasEscape) {
    std::size_t pi = 0, ti = 0;
    // Position of the latest % in the pattern (npos for none) and the text position up to which it
    // has matched. Going back to the latest % is enough; earlier ones need no retry.
    std::size_t starP = std::u32string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size()) {
            const char32_t pc = p[pi];
            // Tested before the wildcards, so an escaped % or _ is compared as a plain character.
            // An escape character at the very end has nothing to escape and is handled by the
            // branches below.
            if (hasEscape && pc == escape && pi + 1 < p.size()) {
                if (foldCase(p[pi + 1]) == foldCase(t[ti])) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (pc == U'%') {
                // Lets the % match nothing at first; each later mismatch lengthens its run by one
                // character.
                starP = pi++;
                starT = ti;
                continue;
            } else if (pc == U'_' || foldCase(pc) == foldCase(t[ti])) {
                ++pi;
                ++ti;
                continue;
            }
        }
        // Without an earlier % a mismatch is final. Otherwise the rest of the pattern is tried one
        // character further on: "%ab" on "aab" fails at the second a, restarts there and matches.
        if (starP == std::u32string::npos) return false;
        pi = starP + 1;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == U'%') ++pi;
    return pi == p.size();
}

// like(pattern, text [, escape]): SQLite calls this for "text LIKE pattern [ESCAPE e]".
void kvLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    char32_t escape = 0;
    if (argc == 3) {
        std::u32string e;
        decode(textOf(argv[2]), e);
        // Counted after decoding, so an escape character of several bytes is accepted, while an
        // empty text is refused.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // Kept between calls so that a LIKE run over many rows reuses the memory. decode clears each
    // buffer before filling it.
    thread_local std::u32string pattern, text;
    decode(textOf(argv[0]), pattern);
    decode(textOf(argv[1]), text);
    // Whether an escape was given is passed separately, because escape is 0 without one and 0 is
    // also a value decode can produce.
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape, argc == 3) ? 1 : 0);
}

// The reverse of decode for one character, with the length chosen by its range. 0xE4 is written as
// C3 A4: 0xC0 | 3, then 0x80 | 0x24.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// lower(text): letters beyond ASCII too (SQLite's own lower() knows only A-Z), with the same
// folding LIKE uses, so that codes compared or indexed on lower() agree with LIKE. Bytes that
// are no valid UTF-8 are kept as they are.
void kvLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view s = textOf(argv[0]);
    thread_local std::u32string one;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
            ++i;
            continue;
        }
        const std::size_t len = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        decode(s.substr(i, len), one);
        if (len == 1 || one.size() != 1) {
            out.append(s.substr(i, 1));  // not a valid sequence: the byte stands for itself
            ++i;
            continue;
        }
        // The folded character may need another number of bytes: 0x212A (3 bytes) becomes 'k' (1
        // byte), and 0x23A (2 bytes) becomes 0x2C65 (3 bytes). So i moves on by the length read,
        // not the length written.
        appendUtf8(foldCase(one[0]), out);
        i += len;
    }
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

// These settings and functions belong to one connection and are not stored in the file, so each
// connection needs this call before it prepares translated statements.
void registerSqliteFunctions(sqlite3* db) {
    // Translated statements write every name in double quotes; a name that matches no column
    // must be an error, not silently a string (SQLite's fallback for old schemas).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // SQLite accepts a function in an index expression only when it is declared deterministic,
    // which lower() needs. Innocuous lets views and triggers use the functions even when the
    // schema is not trusted.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // SQLite picks a function by name and argument count, so LIKE with and without ESCAPE are
    // registered separately. Replacing the built-in like also turns off SQLite's use of an index
    // for patterns such as 'abc%'.
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, kvLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, kvLike, nullptr, nullptr, nullptr);
    // Replaces the built-in lower(). A connection that writes to a table with an index on lower()
    // must have this version, or its index entries would differ from those of the others.
    sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, kvLower, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kv_add", 2, flags, nullptr, kvAdd, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kv_left", 2, flags, nullptr, kvLeft, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "kv_right", 2, flags, nullptr, kvRight, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "kv_str", 1, flags, nullptr, kvStr, nullptr, nullptr, nullptr);
}

}  // namespace korvell::db
