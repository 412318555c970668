#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvell::state {

// The key that scrambles the database password in path.ini. The program and korvell-admin
// both take it from here; changing it makes every existing path.ini unreadable.
inline constexpr std::array<std::uint8_t, 8> PasswordKeyTable{0x4B, 0x6F, 0x72, 0x76,
                                                              0x1D, 0xA3, 0x5C, 0xE8};

// Raised for a path.ini that cannot be read or written (bad encoding, unwritable file) and
// for a scrambled password that is not made of hexadecimal digit pairs.
class SettingsError : public std::runtime_error {
  public:
    explicit SettingsError(const std::string& message) : std::runtime_error(message) {}
};

// The stored "sa" value back to the password: each pair of hex digits (either case) XOR the
// next byte of PasswordKeyTable (wrapping after eight) is one byte of the result; a last single
// digit is ignored. SettingsError for a pair that is not two hex digits.
std::string UnscramblePassword(std::string_view stored);

// The inverse, as korvell-admin writes it: two upper-case hex digits per byte of plain
// (its UTF-8 bytes, so any character survives the round trip).
std::string ScramblePassword(std::string_view plain);

// The folder that holds the running program (from /proc/self/exe), and the path.ini the
// program reads: the one in that folder when it is there, else the user's own
// (state/user_settings.h).
std::filesystem::path programDirectory();
std::filesystem::path defaultIniPath();

// An INI file as Windows programs write them, encoded in GBK. Section and key names compare
// without regard to ASCII letter case; blanks around names and values are dropped; lines that
// are neither a section nor a key (comments, blank lines) are kept as they are when the file
// is written back. Text in and out of this class is UTF-8.
class IniFile {
  public:
    // A missing file gives an empty one; SettingsError for a file that is not valid GBK.
    static IniFile load(const std::filesystem::path& path);
    static IniFile fromUtf8(std::string_view text);

    // Empty text for a missing section or key.
    std::string value(std::string_view section, std::string_view key) const;
    bool has(std::string_view section, std::string_view key) const;
    // Replaces the key's value in place, or adds the key at the end of its section (adding the
    // section at the end of the file when it is missing).
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    // Drops the key's line; nothing when it is missing.
    void remove(std::string_view section, std::string_view key);

    std::string toUtf8() const;
    // SettingsError for text that GBK cannot encode or a file that cannot be written.
    void save(const std::filesystem::path& path) const;

  private:
    struct Line {
        std::string text;     // the line as read (for lines kept verbatim)
        std::string section;  // a section header's name
        std::string key;      // a key line's name
        std::string value;    // a key line's value
        enum class Kind { Other, Section, Key } kind = Kind::Other;
    };
    // Index of the section header line, or -1 for a missing section.
    int findSection(std::string_view section) const;
    int findKey(std::string_view section, std::string_view key) const;

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
};

// GBK <-> UTF-8 (iconv). SettingsError on text the other side cannot represent.
std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// The three values of section "软件" of path.ini. server and user as written; password is the
// "sa" value still scrambled.
struct ConnectionSettings {
    std::string server;             // "路径"
    std::string scrambledPassword;  // "sa"
    std::string user;               // "用户"
};

inline constexpr const char* kIniSection = "软件";
inline constexpr const char* kIniServerKey = "路径";
inline constexpr const char* kIniPasswordKey = "sa";
inline constexpr const char* kIniUserKey = "用户";

// A missing file, section or key reads as empty text.
ConnectionSettings readConnectionSettings(const std::filesystem::path& path);
// Writes the three keys, keeping every other section and key of an existing file; an empty
// password drops the key "sa" instead.
void writeConnectionSettings(const std::filesystem::path& path, const ConnectionSettings& s);

}  // namespace korvell::state
