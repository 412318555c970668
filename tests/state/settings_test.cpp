/*
 * Checks how connection settings are kept in path.ini: the reversible scrambling of the password,
 * the GBK text of the file, its access rights and the place where it is looked for. IniTest gives
 * each test a fresh folder and raw access to the file's bytes, so the encoding can be checked
 * apart from the reader. SettingsPlaceTest builds on it and points the home and XDG variables into
 * that folder, which keeps a first start away from the real user's files. ScopedEnv puts those
 * variables back when the fixture is destroyed.
 */
#include "state/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "state/user_settings.h"

namespace korvell::state {
namespace {

namespace fs = std::filesystem;

TEST(PasswordScrambling, RoundTripsAnyBytes) {
    const std::string passwords[] = {
        "",
        "korvell-test",
        "p@ss w0rd",
        "十二个字符以上的口令也要能来回",  // longer than the key: the key wraps
        "O'Neil;\"[x]\\",
        std::string("\x01\x7f\x80\xff", 4),
        "😀",
    };
    for (const std::string& p : passwords) {
        const std::string stored = ScramblePassword(p);
        // Each byte becomes two upper-case hexadecimal digits, so bytes such as 0x01 or 0xFF can
        // be kept as plain ASCII text in the file.
        EXPECT_EQ(stored.size(), p.size() * 2);
        EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
        EXPECT_EQ(UnscramblePassword(stored), p);
    }
}

TEST(PasswordScrambling, FixedVectorsOddLengthAndCase) {
    // 'a' ^ 0x4B, 'b' ^ 0x6F, 'c' ^ 0x72
    EXPECT_EQ(ScramblePassword("abc"), "2A0D11");
    // 0x61 ^ 0x4B is 0x2A, 0x62 ^ 0x6F is 0x0D and 0x63 ^ 0x72 is 0x11. Applying the same XOR
    // again gives the letters back.
    EXPECT_EQ(UnscramblePassword("2A0D11"), "abc");
    EXPECT_EQ(UnscramblePassword("2a0d11"), "abc");  // lower-case digits read the same
    EXPECT_EQ(UnscramblePassword("2A0D1"), "ab");    // a last single digit is ignored
    EXPECT_EQ(UnscramblePassword("2"), "");
    EXPECT_EQ(UnscramblePassword(""), "");
    // The ninth character uses the first key byte again.
    const std::string nine = ScramblePassword("aaaaaaaaa");
    // Digits 16 and 17 belong to byte 8. The key has eight bytes, so 8 mod 8 selects byte 0, the
    // one used for the first character.
    EXPECT_EQ(nine.substr(16, 2), "2A");
    EXPECT_EQ(nine.substr(0, 2), "2A");
}

TEST(PasswordScrambling, PairThatIsNotHexIsAnError) {
    // Blank, sign and "0x" are forms a lenient number parser could let through; both characters of
    // a pair must be digits.
    for (const char* bad : {"2A0G", "zz", " 2", "2A-1", "0x"}) {
        try {
            UnscramblePassword(bad);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("hexadecimal"), std::string::npos) << e.what();
        }
    }
}

class IniTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests apart, even when several processes run them
        // at once. The file itself is not created here, so a test starts without a path.ini.
        dir_ = fs::temp_directory_path() /
               ("korvell-ini-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "path.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string bytes() const {
        // Binary mode shows line endings and GBK bytes exactly as they are stored.
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeBytes(const std::string& b) const {
        std::ofstream out(path_, std::ios::binary);
        out << b;
    }

    fs::path dir_;
    fs::path path_;
};

TEST_F(IniTest, WrittenInGbkAndReadBack) {
    writeConnectionSettings(path_, {"127.0.0.1:5432", ScramblePassword("口令"), "系统管理员"});
    // The raw bytes are searched because a writer and a reader sharing the same wrong encoding
    // would still agree with each other.
    const std::string b = bytes();
    EXPECT_NE(b.find("\x5b\xc8\xed\xbc\xfe\x5d"), std::string::npos);  // "[软件]" in GBK
    EXPECT_NE(b.find("\xc2\xb7\xbe\xb6="), std::string::npos);         // "路径="
    EXPECT_NE(b.find("\xcf\xb5\xcd\xb3\xb9\xdc\xc0\xed\xd4\xb1"), std::string::npos);
    EXPECT_EQ(b.find("软件"), std::string::npos);  // no UTF-8 in the file

    const ConnectionSettings s = readConnectionSettings(path_);
    EXPECT_EQ(s.server, "127.0.0.1:5432");
    EXPECT_EQ(UnscramblePassword(s.scrambledPassword), "口令");
    EXPECT_EQ(s.user, "系统管理员");
}

TEST_F(IniTest, MissingFileSectionOrKeyReadsEmpty) {
    ConnectionSettings s = readConnectionSettings(path_);
    EXPECT_EQ(s.server, "");
    EXPECT_EQ(s.scrambledPassword, "");
    EXPECT_EQ(s.user, "");

    // The key is right but the section is wrong, so the value must not be picked up.
    writeBytes(utf8ToGbk("[其他]\r\n路径=elsewhere\r\n"));
    EXPECT_EQ(readConnectionSettings(path_).server, "");

    writeBytes(utf8ToGbk("[软件]\r\n路径=korvell.db\r\n"));
    s = readConnectionSettings(path_);
    EXPECT_EQ(s.server, "korvell.db");
    EXPECT_EQ(s.scrambledPassword, "");
    EXPECT_EQ(s.user, "");
}

TEST_F(IniTest, ReadsAsWindowsWritesIt) {
    // Blanks around names and values, letter case of ASCII names, comments, LF endings.
    writeBytes(utf8ToGbk("; 配置\n[ 软件 ]\n  路径 = server01 \nSA=2A0D11\n用户=admin\n"));
    // The key is written "SA" here, while the writer's own spelling is "sa"; both must name the
    // same entry.
    const ConnectionSettings s = readConnectionSettings(path_);
    EXPECT_EQ(s.server, "server01");
    EXPECT_EQ(UnscramblePassword(s.scrambledPassword), "abc");
    EXPECT_EQ(s.user, "admin");
}

TEST_F(IniTest, WritingKeepsOtherSectionsKeysAndComments) {
    writeBytes(
        utf8ToGbk("; 由管理员维护\r\n[其他]\r\n颜色=蓝\r\n\r\n[软件]\r\n路径=old\r\n"
                  "额外=保留\r\n\r\n[末尾]\r\nx=1\r\n"));
    // The section has 路径 already but neither sa nor 用户, so this one call has to replace a value
    // and add two new keys.
    writeConnectionSettings(path_, {"new.db", "2A", "张三"});

    const IniFile ini = IniFile::load(path_);
    EXPECT_EQ(ini.value("其他", "颜色"), "蓝");
    EXPECT_EQ(ini.value("软件", "额外"), "保留");
    EXPECT_EQ(ini.value("末尾", "x"), "1");
    EXPECT_EQ(ini.value("软件", "路径"), "new.db");
    EXPECT_EQ(ini.value("软件", "sa"), "2A");
    EXPECT_EQ(ini.value("软件", "用户"), "张三");
    const std::string text = ini.toUtf8();
    EXPECT_EQ(text.rfind("; 由管理员维护\r\n", 0), 0u) << text;
    // New keys join their own section, not the one after it.
    EXPECT_LT(text.find("用户=张三"), text.find("[末尾]")) << text;
    // The old line must be replaced, not left in place with a second 路径 beside it.
    EXPECT_EQ(text.find("路径=old"), std::string::npos);
}

// The scrambled password is as good as plain text: the file is the owner's alone, from the
// first write on and after a rewrite of a file someone made readable to all.
TEST_F(IniTest, OnlyTheOwnerMayReadOrWriteIt) {
    const auto mode = [&] { return fs::status(path_).permissions() & fs::perms::all; };
    // Under mask 0022 a file created in the ordinary way would be readable by all (0644), so the
    // first check shows that the writer narrows the rights itself. The mask belongs to the whole
    // process and is put back afterwards.
    const mode_t oldMask = ::umask(0022);
    writeConnectionSettings(path_, {"a.db", ScramblePassword("secret"), ""});
    EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    writeConnectionSettings(path_, {"b.db", ScramblePassword("secret"), "admin"});
    ::umask(oldMask);
    EXPECT_EQ(mode(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readConnectionSettings(path_).server, "b.db");
}

TEST_F(IniTest, TextGbkCannotHoldIsRefused) {
    // GBK has no code for the emoji, so the text cannot be converted.
    EXPECT_THROW(writeConnectionSettings(path_, {"😀.db", "", ""}), SettingsError);
    writeBytes("[\xff\xff]\r\n");  // not GBK
    EXPECT_THROW(readConnectionSettings(path_), SettingsError);
}

// Sets environment variables for one test and puts the old values back after it.
class ScopedEnv {
  public:
    // Saves the current value before each change, also when the same name is set again; a null
    // value removes the variable. The old text is copied into a string because a later setenv may
    // invalidate the pointer getenv returned.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores in reverse order, so for a name set several times the value saved first, the one
    // from before the test, is applied last.
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Which file a program reads, and what its first start leaves behind.
class SettingsPlaceTest : public IniTest {
  protected:
    void SetUp() override {
        // Has to come first, since it sets dir_, from which the paths below are built.
        IniTest::SetUp();
        programDir_ = dir_ / "bin";
        fs::create_directories(programDir_);
        env_.set("HOME", (dir_ / "home").c_str());
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").c_str());
        env_.set("XDG_DATA_HOME", (dir_ / "data").c_str());
    }
    // Lives as long as the fixture object, which is new for each test, so no test sees the
    // variables of another.
    ScopedEnv env_;
    fs::path programDir_;
};

TEST_F(SettingsPlaceTest, UserFileUnlessOneSitsBesideTheProgram) {
    struct Case {
        const char* configHome;  // XDG_CONFIG_HOME; null: unset
        const char* expected;    // below the test folder
    };
    // Kept in a variable because the first case holds a pointer into this string.
    const std::string config = (dir_ / "config").string();
    const Case cases[] = {
        {config.c_str(), "config/korvell/path.ini"},
        {nullptr, "home/.config/korvell/path.ini"},
        {"", "home/.config/korvell/path.ini"},
        {"relative/config", "home/.config/korvell/path.ini"},  // not absolute: ignored
    };
    for (const Case& c : cases) {
        env_.set("XDG_CONFIG_HOME", c.configHome);
        // None of these files exists at this point; only the chosen path is compared.
        EXPECT_EQ(resolveIniPath(programDir_), dir_ / c.expected)
            << (c.configHome ? c.configHome : "unset");
    }
    // A portable copy: path.ini beside the program wins.
    writeConnectionSettings(programDir_ / "path.ini", {"here.db", "", ""});
    EXPECT_EQ(resolveIniPath(programDir_), programDir_ / "path.ini");
}

TEST_F(SettingsPlaceTest, FirstStartWritesTheUserFileAndItsDatabaseOnce) {
    const fs::path ini = PrepareFirstStart(programDir_);
    EXPECT_EQ(ini, dir_ / "config/korvell/path.ini");
    const ConnectionSettings s = readConnectionSettings(ini);
    const fs::path db = dir_ / "data/korvell/korvell.db";
    // The settings hold the full path of the database, so it does not depend on the program's
    // folder.
    EXPECT_EQ(s.server, db.string());
    EXPECT_EQ(s.user, "admin");
    EXPECT_EQ(UnscramblePassword(s.scrambledPassword), "");
    {
        // The inner block closes this connection before the next start opens the database. Finding
        // the version row shows that the new database was filled, not merely created.
        auto conn = db::Connection::openSqlite(db.string());
        EXPECT_EQ(conn->execNative("SELECT xmz FROM xtsz WHERE xmm = '版本'").at(0, 0).asString(),
                  "0.95");
        // Leaves a mark that a rebuilt database would lose; it is looked for after the second
        // start.
        conn->execNative("UPDATE xtsz SET xmz = 'kept' WHERE xmm = '单位名称'");
    }
    // Later starts leave the file and the database as they are.
    writeConnectionSettings(ini, {db.string(), "", "zhangsan"});
    EXPECT_EQ(PrepareFirstStart(programDir_), ini);
    EXPECT_EQ(readConnectionSettings(ini).user, "zhangsan");
    auto conn = db::Connection::openSqlite(db.string());
    EXPECT_EQ(conn->execNative("SELECT xmz FROM xtsz WHERE xmm = '单位名称'").at(0, 0).asString(),
              "kept");

    // With path.ini beside the program nothing is made for the user.
    fs::remove_all(dir_ / "config");
    // The user's folder was removed just before, so if the next start created it again, the last
    // check would notice.
    writeConnectionSettings(programDir_ / "path.ini", {"here.db", "", ""});
    EXPECT_EQ(PrepareFirstStart(programDir_), programDir_ / "path.ini");
    EXPECT_FALSE(fs::exists(dir_ / "config"));
}

}  // namespace
}  // namespace korvell::state
