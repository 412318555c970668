#include "state/settings.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "state/user_settings.h"

namespace korvell::state {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes outside A to Z pass unchanged, so the bytes of multi-byte UTF-8 characters are compared
// exactly.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// One conversion through iconv; what names the text in error messages.
std::string convert(std::string_view in, const char* to, const char* from, const char* what) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw SettingsError(std::string("no conversion from ") + from + " to " + to +
                            " on this system");
    }
    std::string out;
    // A first guess at the size; the loop doubles it when iconv runs out of room.
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t done = 0;
    while (inLeft > 0) {
        // Worked out anew each round, since resize may have moved the buffer. iconv itself
        // advances inPtr and inLeft, so a retry goes on where the last one stopped.
        char* outPtr = out.data() + done;
        std::size_t outLeft = out.size() - done;
        std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        done = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // Saved first, because iconv_close may change errno.
        int err = errno;
        ::iconv_close(cd);
        // Bytes consumed so far: with 10 bytes given and 4 left, the error names byte 6.
        std::size_t at = in.size() - inLeft;
        throw SettingsError(
            std::string(what) +
            (err == EILSEQ ? " holds a character that " : " ends in an incomplete character for ") +
            to + " cannot represent (at byte " + std::to_string(at) + ")");
    }
    ::iconv_close(cd);
    out.resize(done);
    return out;
}

}  // namespace

std::string UnscramblePassword(std::string_view stored) {
    std::string plain;
    const std::size_t n = stored.size() / 2;
    plain.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        int hi = hexDigit(stored[2 * i]);
        int lo = hexDigit(stored[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            throw SettingsError("'" + std::string(stored.substr(2 * i, 2)) +
                                "' is not a valid hexadecimal value (path.ini, key \"sa\")");
        }
        // The position picks the key byte, so the ninth byte (i = 8) uses entry 0 again.
        // ScramblePassword must step through the table in the same way.
        int code = (hi * 16 + lo) ^ PasswordKeyTable[i % PasswordKeyTable.size()];
        plain += static_cast<char>(code & 0xFF);
    }
    return plain;
}

std::string ScramblePassword(std::string_view plain) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(plain.size() * 2);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        unsigned code =
            static_cast<unsigned char>(plain[i]) ^ PasswordKeyTable[i % PasswordKeyTable.size()];
        // High digit first, the order in which UnscramblePassword reads the pair.
        out += kDigits[(code >> 4) & 0xF];
        out += kDigits[code & 0xF];
    }
    return out;
}

std::filesystem::path programDirectory() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working directory stands in for the program's folder.
    if (ec || exe.empty()) return std::filesystem::current_path();
    return exe.parent_path();
}

std::filesystem::path defaultIniPath() {
    return resolveIniPath(programDirectory());
}

std::string gbkToUtf8(std::string_view gbk) {
    return convert(gbk, "UTF-8", "GBK", "path.ini");
}

std::string utf8ToGbk(std::string_view utf8) {
    return convert(utf8, "GBK", "UTF-8", "The text for path.ini");
}

IniFile IniFile::load(const std::filesystem::path& path) {
    // Binary mode leaves the line ends as they are, for fromUtf8 to examine.
    std::ifstream in(path, std::ios::binary);
    if (!in) return IniFile{};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return fromUtf8(gbkToUtf8(bytes.str()));
}

IniFile IniFile::fromUtf8(std::string_view text) {
    IniFile ini;
    // "\n" is chosen only if the text has line breaks and none is "\r\n". Mixed files, and texts
    // without a break, get "\r\n" throughout when written.
    if (text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos) {
        ini.eol_ = "\n";
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        // A final "\n" starts no further line: "a\nb" and "a\nb\n" both give two lines, and toUtf8
        // ends both with a line break.
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        Line line;
        line.text = std::string(raw);
        std::string_view t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            // A "[" without a closing "]" leaves the line as Other, so it is kept but starts no
            // section.
            std::size_t close = t.find(']');
            if (close != std::string_view::npos) {
                line.kind = Line::Kind::Section;
                line.section = std::string(trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
            // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c".
            std::size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.kind = Line::Kind::Key;
                line.key = std::string(trim(t.substr(0, eq)));
                line.value = std::string(trim(t.substr(eq + 1)));
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

int IniFile::findSection(std::string_view section) const {
    // The first match wins when a section name occurs twice.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section && sameName(lines_[i].section, section)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int IniFile::findKey(std::string_view section, std::string_view key) const {
    int header = findSection(section);
    if (header < 0) return -1;
    // Looks only between this header and the next one, so keys above the first section, or under a
    // repeated header, are not found.
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Kind::Section) break;
        if (lines_[i].kind == Line::Kind::Key && sameName(lines_[i].key, key)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string IniFile::value(std::string_view section, std::string_view key) const {
    int i = findKey(section, key);
    return i < 0 ? std::string() : lines_[static_cast<std::size_t>(i)].value;
}

bool IniFile::has(std::string_view section, std::string_view key) const {
    return findKey(section, key) >= 0;
}

void IniFile::remove(std::string_view section, std::string_view key) {
    int i = findKey(section, key);
    if (i >= 0) lines_.erase(lines_.begin() + i);
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // Trimmed as fromUtf8 would do it, so the value in memory equals the one read back later.
    const std::string v(trim(value));
    int i = findKey(section, key);
    if (i >= 0) {
        Line& line = lines_[static_cast<std::size_t>(i)];
        line.value = v;
        // Uses the key as the file spells it, not as the caller does; blanks around "=" go.
        line.text = line.key + "=" + v;
        return;
    }
    Line line;
    line.kind = Line::Kind::Key;
    line.key = std::string(key);
    line.value = v;
    line.text = line.key + "=" + v;

    int header = findSection(section);
    if (header < 0) {
        // Puts a blank line before the new section unless the file is empty or already ends in
        // one.
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back(Line{});
        Line head;
        head.kind = Line::Kind::Section;
        head.section = std::string(section);
        head.text = "[" + head.section + "]";
        lines_.push_back(std::move(head));
        lines_.push_back(std::move(line));
        return;
    }
    // After the section's last key, so blank lines and comments before the next section stay
    // where they are.
    std::size_t at = static_cast<std::size_t>(header) + 1;
    // With the header at 3, keys at 4 and 5 and a blank line at 6, at ends as 6 and the new key
    // goes before the blank. A section without keys gets it right below its header.
    for (std::size_t j = at; j < lines_.size() && lines_[j].kind != Line::Kind::Section; ++j) {
        if (lines_[j].kind == Line::Kind::Key) at = j + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

std::string IniFile::toUtf8() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        out += eol_;
    }
    return out;
}

void IniFile::save(const std::filesystem::path& path) const {
    // Converted before the file is opened, because opening truncates it: text that GBK cannot hold
    // throws while the old contents are still there.
    const std::string bytes = utf8ToGbk(toUtf8());
    // The per-user file's folder may not exist yet.
    if (path.has_parent_path()) {
        // The error is dropped here; if the folder is still missing, the open below fails and is
        // reported.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    // Readable by its owner only: the database password in it is scrambled, not encrypted. A
    // file an older version left readable to all is narrowed before anything is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open() counts only for a file it creates, so an existing one needs fchmod.
    bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
    // write may take only part of the bytes, so done moves on by what was taken. An interrupted
    // call is repeated; a result of 0 counts as failure, which keeps the loop from running
    // forever.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // close can report a late write error, so its result counts too.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) throw SettingsError("cannot write " + path.string());
}

ConnectionSettings readConnectionSettings(const std::filesystem::path& path) {
    IniFile ini = IniFile::load(path);
    // Filled by position: the order must match the members of ConnectionSettings.
    return {ini.value(kIniSection, kIniServerKey), ini.value(kIniSection, kIniPasswordKey),
            ini.value(kIniSection, kIniUserKey)};
}

void writeConnectionSettings(const std::filesystem::path& path, const ConnectionSettings& s) {
    IniFile ini = IniFile::load(path);
    ini.setValue(kIniSection, kIniServerKey, s.server);
    // No password, no key: a server workstation's path.ini holds no secret at all.
    if (s.scrambledPassword.empty())
        ini.remove(kIniSection, kIniPasswordKey);
    else
        ini.setValue(kIniSection, kIniPasswordKey, s.scrambledPassword);
    ini.setValue(kIniSection, kIniUserKey, s.user);
    ini.save(path);
}

}  // namespace korvell::state
