#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace korvell::db {

// A calendar date with an optional time of day, as the program reads and writes dates.
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;

    bool valid() const { return year > 0; }
    // "YYYY-MM-DD" when the time is midnight, else "YYYY-MM-DD HH:MM:SS".
    std::string toString() const;
    std::string dateString() const;  // "YYYY-MM-DD"
    // Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" and the "T" form; invalid -> !valid().
    static DateTime parse(std::string_view text);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// One cell of a result or one parameter of a statement.
class Value {
  public:
    enum class Kind { Null, Int, Float, Text, Date };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : data_(std::int64_t{v}) {}
    Value(std::int64_t v) : data_(v) {}
    Value(double v) : data_(v) {}
    Value(bool v) : data_(std::int64_t{v ? 1 : 0}) {}
    Value(std::string v) : data_(std::move(v)) {}
    Value(std::string_view v) : data_(std::string(v)) {}
    Value(const char* v) : data_(std::string(v)) {}
    Value(DateTime v) : data_(v) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions never fail, so a screen reads any cell as it needs: NULL reads as "", 0,
    // false; a number reads as text in its shortest form ("2", "2.5"); text reads as a number
    // when it holds one, else 0; a flag is true for a non-zero number or "1"/"true".
    std::string asString() const;
    double asDouble() const;
    std::int64_t asInt() const;
    bool asBool() const;
    DateTime asDate() const;

    // Direct access for code that knows the kind.
    const std::string* textIf() const { return std::get_if<std::string>(&data_); }

    friend bool operator==(const Value&, const Value&) = default;

  private:
    std::variant<std::monostate, std::int64_t, double, std::string, DateTime> data_;
};

// Shortest text of a floating point number that reads back to the same value ("2", "0.1").
std::string formatNumber(double v);

}  // namespace korvell::db
