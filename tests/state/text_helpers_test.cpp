#include "state/text_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "db/query.h"
#include "db/quoting.h"
#include "state/data_module.h"
#include "support/test_db.h"

namespace korvell::state {
namespace {

struct SplitCase {
    const char* text;
    bool wantBefore;
    const char* expected;
};

TEST(SplitAtSlash, TakesCodeOrNameAroundTheFirstSeparator) {
    const SplitCase cases[] = {
        {"A01/面料", true, "A01"},
        {"A01/面料", false, "面料"},
        {"/面料", true, ""},  // separator first: nothing before it
        {"/面料", false, "面料"},
        {"A01", true, ""},   // no separator
        {"A01", false, ""},  // no separator, "after" form: empty as well
        {"", true, ""},
        {"", false, ""},
        {"a/b/c", true, "a"},  // only the first separator counts
        {"a/b/c", false, "b/c"},
        {"A01/", true, "A01"},
        {"A01/", false, ""},
        {"0101/针织 面料", false, "针织 面料"},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(SplitAtSlash(c.text, "/", c.wantBefore), c.expected)
            << "text \"" << c.text << "\" wantBefore " << c.wantBefore;
    }
}

TEST(PadLeftZeros, PadsToWidthInCharacters) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"7", 4, "0007"},      {"12345", 4, "12345"},  // longer than width: unchanged
        {"", 3, "000"},        {"1234", 4, "1234"},
        {"面料", 4, "00面料"},  // two characters, not six bytes
        {"5", 0, "5"},         {"5", -2, "5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadLeftZeros(c.text, c.width), c.expected) << c.text << " width " << c.width;
    }
}

TEST(GetWorkstationName, IsTheKernelsHostName) {
    std::ifstream in("/proc/sys/kernel/hostname");
    std::string expected;
    std::getline(in, expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(GetWorkstationName(), expected);
}

class LookupCodeNameTest : public test::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        // (flbm, flmc, ffl, lx). "辅料" is the code of one row and the type of another.
        const char* rows[][4] = {
            {"01", "面料", "", "经销面料"}, {"0101", "针织", "01", "外协面料"},
            {"02", "辅料类", "", "辅料"},   {"辅料", "奇怪的编码", "", "棉纱"},
            {"O'1", "引号", "", "棉纱"},
        };
        for (const auto& r : rows) {
            conn().exec("insert into chfl (flbm, flmc, ffl, lx) values (" + db::quoteLiteral(r[0]) +
                        "," + db::quoteLiteral(r[1]) + "," + db::quoteLiteral(r[2]) + "," +
                        db::quoteLiteral(r[3]) + ")");
        }
    }
};

TEST_P(LookupCodeNameTest, ExactlyOneRowGivesCodeSlashName) {
    db::Query q(conn());
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"0101", "0101/外协面料"},       // found by code
        {"外协面料", "0101/外协面料"},   // found by type (the name field here)
        {"辅料", ""},                    // one row's code, another row's type: two rows
        {"99", ""},                      // none
        {"O'1", "O'1/棉纱"},             // quote in the value
        {"'; drop table chfl; --", ""},  // goes in as a literal, nothing else
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookupCodeName(q, "chfl", "flbm", "lx", c.value, c.value), c.expected) << c.value;
    }
    EXPECT_EQ(conn().exec("select count(*) as n from chfl").at(0, 0).asInt(), 5);
}

TEST_P(LookupCodeNameTest, RunsOnTheDataModulesReadQuery) {
    DataModule dm;
    dm.open(std::move(conn_));
    EXPECT_EQ(LookupCodeName(dm, "chfl", "flbm", "lx", "01", "01"), "01/经销面料");
    // The general query is left holding the row it found.
    EXPECT_EQ(dm.QRead().recordCount(), 1);
    EXPECT_EQ(dm.QRead().field("flmc").asString(), "面料");
    conn_ = dm.release();
}

TEST_P(LookupCodeNameTest, DatabaseErrorsAreNotCaught) {
    db::Query q(conn());
    EXPECT_THROW(LookupCodeName(q, "chfl", "no_such_column", "lx", "01", "01"), db::DbError);
    EXPECT_THROW(LookupCodeName(q, "no_such_table", "flbm", "lx", "01", "01"), db::DbError);
    // The connection stays usable afterwards.
    EXPECT_EQ(LookupCodeName(q, "chfl", "flbm", "lx", "02", "02"), "02/辅料");
}

KORVELL_ON_EACH_BACKEND(LookupCodeNameTest);

}  // namespace
}  // namespace korvell::state
