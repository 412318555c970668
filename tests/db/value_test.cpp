/*
 * Pins the readings of one Value as text, number, integer and flag, the text form of DateTime, and
 * the SQL quoting helpers, all without a database.
 */
#include "db/value.h"

#include <gtest/gtest.h>

#include "db/quoting.h"

namespace korvell::db {
namespace {

TEST(ValueTest, ReadsAsTheScreensReadThem) {
    struct Case {
        Value v;
        std::string text;
        double number;
        std::int64_t integer;
        bool flag;
    };
    // Integers round halves away from zero: 2.5 gives 3 and 12.5 gives 13, where rounding to even
    // would give 2 and 12. The flag does not follow the integer: 0.1 rounds to 0 yet is true.
    const Case cases[] = {
        {Value{}, "", 0, 0, false},
        {Value(2.0), "2", 2, 2, true},
        {Value(2.5), "2.5", 2.5, 3, true},
        {Value(0.1), "0.1", 0.1, 0, true},
        {Value(std::int64_t{-7}), "-7", -7, -7, true},
        {Value("12.50"), "12.50", 12.5, 13, true},
        {Value(" 3 "), " 3 ", 3, 3, true},
        {Value("abc"), "abc", 0, 0, false},
        {Value("True"), "True", 0, 0, true},
        {Value("0"), "0", 0, 0, false},
        {Value(""), "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.v.asString(), c.text);
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.number);
        EXPECT_EQ(c.v.asInt(), c.integer);
        EXPECT_EQ(c.v.asBool(), c.flag);
    }
}

TEST(ValueTest, DatesParseAndPrintInIsoForm) {
    EXPECT_EQ(DateTime::parse("2026-03-05").toString(), "2026-03-05");
    // A midnight time prints as a bare date; any other time prints to the second, fractions
    // dropped.
    EXPECT_EQ(DateTime::parse("2026-03-05 00:00:00").toString(), "2026-03-05");
    EXPECT_EQ(DateTime::parse("2026-03-05T08:09:10.123").toString(), "2026-03-05 08:09:10");
    EXPECT_EQ(DateTime::parse("2026-03-05 08:09").toString(), "2026-03-05 08:09:00");
    for (const char* bad : {"", "2026-13-01", "2026-3-5", "05/03/2026", "2026-03-05x"})
        EXPECT_FALSE(DateTime::parse(bad).valid()) << bad;
    EXPECT_EQ(Value("2026-12-16").asDate(), (DateTime{2026, 12, 16}));
    EXPECT_FALSE(Value(3.0).asDate().valid());
}

TEST(QuotingTest, DoublesTheClosingCharacterOnly) {
    EXPECT_EQ(quoteLiteral("O'Neil"), "'O''Neil'");
    EXPECT_EQ(quoteLiteral("'; drop table yhb; --"), "'''; drop table yhb; --'");
    EXPECT_EQ(quoteLiteral(""), "''");
    EXPECT_EQ(quoteIdent("tmp_PC-01_ewb"), "[tmp_PC-01_ewb]");
    // Both closing brackets double to four, the opening one stays single, and the last bracket
    // ends the identifier.
    EXPECT_EQ(quoteIdent("XL]]["), "[XL]]]][]");
}

}  // namespace
}  // namespace korvell::db
