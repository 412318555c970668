/*
 * Checks that a password hash is accepted for its own text and refused for near misses, that an
 * empty stored value means no password, and that a stored value which is no hash is compared as
 * plain text. The hashing cost is a switch that outlasts the call, so the fixture selects the fast
 * mode before each of its tests, while the cost test sets both modes itself.
 */
#include "state/passwords.h"

#include <gtest/gtest.h>

#include <string>

namespace korvell::state {
namespace {

class PasswordHashTest : public ::testing::Test {
  protected:
    void SetUp() override { useFastPasswordHashing(true); }
};

TEST_F(PasswordHashTest, EmptyMeansNoPassword) {
    EXPECT_EQ(HashPassword(""), "");
    EXPECT_TRUE(VerifyPassword("", ""));
    EXPECT_FALSE(VerifyPassword("x", ""));
    EXPECT_FALSE(VerifyPassword(" ", ""));
}

TEST_F(PasswordHashTest, HashVerifiesOnlyItsOwnPassword) {
    for (const std::string plain : {"secret", "口令 带空格", "O'Neil'; drop table yhb; --", "😀"}) {
        const std::string stored = HashPassword(plain);
        // rfind with position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
        EXPECT_EQ(stored.find(plain), std::string::npos);  // nothing in the clear
        EXPECT_TRUE(VerifyPassword(plain, stored));
        EXPECT_FALSE(VerifyPassword("", stored));
        EXPECT_FALSE(VerifyPassword(plain + " ", stored));
        EXPECT_FALSE(VerifyPassword("Secret", stored));
        // Salted: the same password hashes differently each time.
        EXPECT_NE(HashPassword(plain), stored);
    }
}

TEST_F(PasswordHashTest, StoredValueThatIsNoHashComparesAsText) {
    // Passwords kept in the clear by an earlier installation.
    EXPECT_TRUE(VerifyPassword("secret", "secret"));
    EXPECT_TRUE(IsPlainPassword("secret"));
    EXPECT_FALSE(VerifyPassword("Secret", "secret"));
    EXPECT_FALSE(VerifyPassword("secret ", "secret"));
    EXPECT_FALSE(VerifyPassword("", "garbage"));
    EXPECT_TRUE(VerifyPassword(std::string(500, 'x'), std::string(500, 'x')));
    EXPECT_FALSE(IsPlainPassword(""));
    EXPECT_FALSE(IsPlainPassword(HashPassword("secret")));
}

TEST(PasswordHashCost, FullCostHashVerifiesInFastMode) {
    // The mode changes between hashing and verifying. That works because an Argon2 string carries
    // its own cost parameters; the test also leaves the fast mode on.
    useFastPasswordHashing(false);
    const std::string stored = HashPassword("login");
    useFastPasswordHashing(true);
    EXPECT_TRUE(VerifyPassword("login", stored));
    EXPECT_NE(stored.find("m=65536"), std::string::npos) << stored;  // the interactive limits
}

}  // namespace
}  // namespace korvell::state
