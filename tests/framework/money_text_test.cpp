// The texts printed documents build from numbers and pictures: a sum of money in Chinese
// capitals, as a supplier reads it on a purchase order, and a picture kept as base64 text.

#include <gtest/gtest.h>

#include <string>

#include "framework/print/print_document.h"

namespace korvell::framework {
namespace {

TEST(ChineseAmountTest, WritesYuanJiaoFenWithTheZerosARuledFormNeeds) {
    struct Case {
        double amount;
        const char* text;
    };
    const Case cases[] = {
        {0, "零元整"},
        {0.004, "零元整"},  // rounds to nothing, and nothing is not negative
        {-0.001, "零元整"},
        {0.5, "伍角整"},
        {0.05, "伍分"},
        {0.55, "伍角伍分"},
        {0.285, "贰角玖分"},  // to the fen, not let down by the double below 0.285
        {1, "壹元整"},
        {10, "壹拾元整"},
        {15.3, "壹拾伍元叁角整"},
        {100, "壹佰元整"},
        {101, "壹佰零壹元整"},
        {110, "壹佰壹拾元整"},
        {1005.07, "壹仟零伍元零柒分"},
        {1680.32, "壹仟陆佰捌拾元叁角贰分"},
        {10000, "壹万元整"},
        {10005, "壹万零伍元整"},
        {16409.02, "壹万陆仟肆佰零玖元零贰分"},
        {100000, "壹拾万元整"},
        {1000500, "壹佰万零伍佰元整"},
        {1050000, "壹佰零伍万元整"},
        {34389.25, "叁万肆仟叁佰捌拾玖元贰角伍分"},
        {100000000, "壹亿元整"},
        {100010000, "壹亿零壹万元整"},
        {120003000.6, "壹亿贰仟万零叁仟元陆角整"},
        {-12.5, "负壹拾贰元伍角整"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChineseAmount(c.amount), c.text) << c.amount;
}

TEST(Base64Test, RoundTripsEveryByteAndEveryPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text), bytes);
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
    // Line breaks a mail program or editor put in are skipped.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYg=="), "foob");
}

}  // namespace
}  // namespace korvell::framework
