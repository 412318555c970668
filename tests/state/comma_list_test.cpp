#include "state/comma_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvell::state {
namespace {

using Items = std::vector<std::string>;

TEST(ReadCommaList, FollowsTheReadingRule) {
    struct Case {
        const char* text;
        Items expected;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"S", {"S"}},
        {"S,M,L", {"S", "M", "L"}},
        {" S , M ,L ", {"S", "M", "L"}},  // blanks around items dropped
        {"a b", {"a", "b"}},              // an unquoted blank separates
        {"a   b", {"a", "b"}},            // a run of blanks is one separator
        {"a ,b", {"a", "b"}},             // blanks then a comma: one separator
        {"a, b", {"a", "b"}},
        {"a\tb", {"a", "b"}},  // any character up to the space is a blank
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"a, ", {"a", ""}},  // trailing comma, blanks after it dropped
        {",", {"", ""}},
        {",,", {"", "", ""}},
        {"a, ,b", {"a", "", "b"}},
        {R"("a b",c)", {"a b", "c"}},          // quoted: blanks kept
        {R"("a,b",c)", {"a,b", "c"}},          // quoted: commas kept
        {R"("say ""hi""")", {R"(say "hi")"}},  // doubled quote stands for one
        {R"("")", {""}},
        {R"("",x)", {"", "x"}},
        {R"( "a b" ,c)", {"a b", "c"}},      // blanks around a quoted item dropped
        {R"("ab"cd,e)", {"ab", "cd", "e"}},  // closing quote ends the item
        {R"("ab" "cd")", {"ab", "cd"}},
        {R"(a"b,c)", {R"(a"b)", "c"}},  // a quote inside an unquoted item is plain
        {R"("open, never closed)", {"open, never closed"}},
        {"红色,藏青 白色", {"红色", "藏青", "白色"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readCommaList(c.text), c.expected) << "text [" << c.text << "]";
    }
}

TEST(WriteCommaList, PlainItemsAsBeforeAwkwardOnesQuoted) {
    struct Case {
        Items items;
        const char* expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"S", "M", "L"}, "S,M,L"},
        {{"红色", "藏青"}, "红色,藏青"},
        {{"Navy Blue", "red"}, R"("Navy Blue",red)"},
        {{"a,b"}, R"("a,b")"},
        {{R"(5" zip)"}, R"("5"" zip")"},
        {{R"(a"b)"}, R"("a""b")"},
        {{"", "x"}, R"("",x)"},
        {{""}, R"("")"},
        {{"O'Neil"}, "O'Neil"},  // a single quote is nothing special here
    };
    for (const Case& c : cases) {
        EXPECT_EQ(writeCommaList(c.items), c.expected);
    }
}

TEST(CommaList, WrittenListsReadBackUnchanged) {
    const std::vector<Items> lists = {
        {},
        {""},
        {"", ""},
        {"S", "", "L"},
        {"Navy Blue"},
        {" leading", "trailing ", "  both  "},
        {"a,b", "c,,d", ","},
        {R"("quoted")", R"(")", R"("")", R"(mid"dle)"},
        {"藏青色", "米白 色", "均码"},
        {"tab\there", "new\nline"},
        {"[XL]", "O'Neil", "back\\slash", "😀"},
        {"'; drop table yhb; --"},
        {"\"a b\",c"},
    };
    for (const Items& items : lists) {
        const std::string text = writeCommaList(items);
        EXPECT_EQ(readCommaList(text), items) << "written as [" << text << "]";
    }
}

}  // namespace
}  // namespace korvell::state
