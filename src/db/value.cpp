/*
 * Converts a database cell to the type a caller asks for, and reads and writes dates and numbers
 * as text. Each Value conversion switches on the kind held in the variant and falls back to an
 * empty or zero result where the kind does not fit. Text is trimmed and then parsed as a number or
 * date; floating point numbers become text through formatNumber.
 */
#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvell::db {

namespace {

// Reads exactly the given count of digits at pos. On failure neither pos nor out changes.
bool readInt(std::string_view s, std::size_t& pos, int digits, int& out) {
    if (pos + digits > s.size()) return false;
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    pos += digits;
    return true;
}

// The unsigned cast keeps bytes of 0x80 and above, as in UTF-8 text, from comparing as negative
// and being stripped with the blanks.
std::string_view trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

bool parseNumber(std::string_view text, double& out) {
    text = trim(text);
    if (text.empty()) return false;
    // std::from_chars takes a leading minus but no plus, so the plus is cut off first.
    if (text.front() == '+') text.remove_prefix(1);
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace

std::string DateTime::dateString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string DateTime::toString() const {
    // An unset date has year 0 and gives empty text here, where dateString would print
    // "0000-00-00".
    if (!valid()) return {};
    if (hour == 0 && minute == 0 && second == 0) return dateString();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

DateTime DateTime::parse(std::string_view text) {
    text = trim(text);
    DateTime d;
    std::size_t pos = 0;
    auto sep = [&](char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    };
    // A failed step returns a default DateTime, whose year 0 makes valid() false, and not the
    // partly filled d.
    if (!readInt(text, pos, 4, d.year) || !sep('-') || !readInt(text, pos, 2, d.month) ||
        !sep('-') || !readInt(text, pos, 2, d.day))
        return {};
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return {};
        ++pos;
        if (!readInt(text, pos, 2, d.hour) || !sep(':') || !readInt(text, pos, 2, d.minute))
            return {};
        // Seconds are optional, but a colon after the minutes needs two digits behind it: "12:30"
        // passes with second 0, "12:30:5" is refused.
        if (sep(':') && !readInt(text, pos, 2, d.second)) return {};
        // Fractions of a second and a zone suffix are accepted and dropped.
    }
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour > 23 || d.minute > 59 ||
        d.second > 59)
        return {};
    return d;
}

std::string formatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (v == 0) return "0";
    // Whole numbers go through long long because to_chars on a double picks the shortest form and
    // would write 100000 as "1e+05". The 1e15 bound keeps the cast in range.
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, res.ptr);
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string Value::asString() const {
    switch (kind()) {
        case Kind::Null:
            return {};
        case Kind::Int: {
            char buf[24];
            auto res = std::to_chars(buf, buf + sizeof buf, std::get<std::int64_t>(data_));
            return std::string(buf, res.ptr);
        }
        case Kind::Float:
            return formatNumber(std::get<double>(data_));
        case Kind::Text:
            return std::get<std::string>(data_);
        case Kind::Date:
            return std::get<DateTime>(data_).toString();
    }
    return {};
}

double Value::asDouble() const {
    switch (kind()) {
        case Kind::Int:
            return static_cast<double>(std::get<std::int64_t>(data_));
        case Kind::Float:
            return std::get<double>(data_);
        case Kind::Text: {
            double d = 0;
            // A failed parse can still leave a number in d, so the return value decides: "12abc"
            // sets d to 12 but reads as 0.
            return parseNumber(std::get<std::string>(data_), d) ? d : 0.0;
        }
        default:
            return 0.0;
    }
}

std::int64_t Value::asInt() const {
    switch (kind()) {
        case Kind::Int:
            return std::get<std::int64_t>(data_);
        case Kind::Float:
            // Halves round away from zero: 2.5 gives 3, -2.5 gives -3.
            return std::llround(std::get<double>(data_));
        case Kind::Text: {
            double d = 0;
            return parseNumber(std::get<std::string>(data_), d) ? std::llround(d) : 0;
        }
        default:
            return 0;
    }
}

bool Value::asBool() const {
    switch (kind()) {
        case Kind::Int:
            return std::get<std::int64_t>(data_) != 0;
        case Kind::Float:
            return std::get<double>(data_) != 0.0;
        case Kind::Text: {
            std::string_view s = trim(std::get<std::string>(data_));
            // Setting bit 0x20 folds ASCII capitals to small letters, so "TRUE" matches too. Other
            // text is true when it holds a non-zero number: "2" is true, "0.0" and "yes" are
            // false.
            if (s.size() == 4 && (s[0] == 't' || s[0] == 'T') && (s[1] | 0x20) == 'r' &&
                (s[2] | 0x20) == 'u' && (s[3] | 0x20) == 'e')
                return true;
            double d = 0;
            return parseNumber(s, d) && d != 0.0;
        }
        default:
            return false;
    }
}

DateTime Value::asDate() const {
    switch (kind()) {
        case Kind::Date:
            return std::get<DateTime>(data_);
        case Kind::Text:
            return DateTime::parse(std::get<std::string>(data_));
        default:
            return {};
    }
}

}  // namespace korvell::db
