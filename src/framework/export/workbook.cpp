#include "framework/export/workbook.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "framework/export/xls_writer.h"
#include "framework/export/xlsx_writer.h"

namespace korvell::framework {

void WorkbookRowsInMemory::readRow(std::size_t row, std::vector<WorkbookCell>& cells) {
    const auto& source = rows_.at(row);
    const std::size_t n = std::min(source.size(), cells.size());
    std::copy_n(source.begin(), n, cells.begin());
}

std::string_view WorkbookExtension(WorkbookFormat format) {
    return format == WorkbookFormat::Xlsx ? "xlsx" : "xls";
}

std::string ExportFileName(std::string_view typed, std::string_view extension) {
    std::string ext;
    if (extension.empty() || extension.front() != '.') ext = ".";
    ext.append(extension);
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    const bool hasIt =
        typed.size() >= ext.size() &&
        std::equal(ext.begin(), ext.end(), typed.end() - static_cast<std::ptrdiff_t>(ext.size()),
                   [&](char a, char b) { return lower(a) == lower(b); });
    std::string name(typed);
    if (!hasIt) name += ext;
    return name;
}

bool WriteWorkbook(WorkbookFormat format, const std::string& path,
                   const std::vector<WorkbookColumn>& columns, WorkbookRows& rows,
                   const WorkbookProgress& progress) {
    if (format == WorkbookFormat::Xlsx) return WriteXlsx(path, columns, rows, progress);
    return WriteXls(path, columns, rows, progress);
}

namespace workbook_detail {

void ThrowCannotWrite(const std::string& path, const std::string& reason) {
    std::string message = "无法写入文件：" + path;
    if (!reason.empty()) message += "（" + reason + "）";
    throw WorkbookError(message);
}

void CheckWritable(const std::string& path) {
    if (path.empty()) ThrowCannotWrite(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) ThrowCannotWrite(path, std::strerror(EISDIR));
    // Open without truncating: a file that exists must survive a later failure or cancel.
    if (std::FILE* f = std::fopen(path.c_str(), "r+b")) {
        std::fclose(f);
        return;
    }
    if (errno != ENOENT) ThrowCannotWrite(path, std::strerror(errno));
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) ThrowCannotWrite(path, std::strerror(errno));
    std::fclose(f);
    std::remove(path.c_str());
}

std::size_t SheetCount(std::size_t dataRows, std::size_t rowsPerSheet) {
    const std::size_t perSheet = rowsPerSheet - 1;  // the header takes one row of every sheet
    return std::max<std::size_t>(1, (dataRows + perSheet - 1) / perSheet);
}

std::string SheetName(std::size_t index) {
    return "Sheet" + std::to_string(index + 1);
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes the character at text[i] and moves i past it; a malformed sequence gives U+FFFD
// and moves one byte on. `ok` turns false on a malformed sequence.
char32_t decode(std::string_view text, std::size_t& i, bool& ok) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char c = s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;  // overlong
        if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;  // overlong
        if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    }
    if (len == 0 || i + len > n || s[i + 1] < lo || s[i + 1] > hi) {
        ok = false;
        ++i;
        return kReplacement;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (!isContinuation(s[i + k])) {
            ok = false;
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    i += len;
    return cp;
}

void appendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Characters shown two cells wide: CJK, Hangul, full-width forms, most emoji.
bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) ||
           (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::string_view CleanText(std::string_view text, std::string& scratch) {
    // Fast path: valid and short enough, which is nearly every cell.
    std::size_t units = 0;
    bool ok = true;
    std::size_t i = 0;
    while (i < text.size() && ok) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            ++units;
            continue;
        }
        const char32_t cp = decode(text, i, ok);
        units += cp >= 0x10000 ? 2 : 1;
    }
    if (ok && units <= kMaxTextUnits) return text;

    scratch.clear();
    units = 0;
    i = 0;
    while (i < text.size()) {
        bool dummy = true;
        const char32_t cp = decode(text, i, dummy);
        const std::size_t w = cp >= 0x10000 ? 2 : 1;
        if (units + w > kMaxTextUnits) break;
        units += w;
        appendUtf8(cp, scratch);
    }
    return scratch;
}

TextInfo MeasureText(std::string_view text) {
    TextInfo info;
    std::size_t i = 0;
    bool ok = true;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            ++info.utf16Units;
            ++info.width;
            continue;
        }
        const char32_t cp = decode(text, i, ok);
        if (cp >= 0x100) info.latin1 = false;
        info.utf16Units += cp >= 0x10000 ? 2 : 1;
        info.width += isWide(cp) ? 2 : 1;
    }
    return info;
}

void AppendUtf16(std::string_view text, std::u16string& out) {
    std::size_t i = 0;
    bool ok = true;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char16_t(c);
            ++i;
            continue;
        }
        const char32_t cp = decode(text, i, ok);
        if (cp >= 0x10000) {
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
}

std::size_t NumberWidth(double value) {
    if (!std::isfinite(value)) return 0;
    // The General format shows at most 11 characters; beyond that it rounds or goes to E+nn.
    constexpr std::size_t kGeneralMax = 11;
    std::size_t width = value < 0 ? 1 : 0;
    double a = std::fabs(value);
    if (a >= 1e11 || (a != 0 && a < 1e-9)) return kGeneralMax;
    double whole = std::floor(a);
    std::size_t digits = 1;
    for (double w = whole; w >= 10; w /= 10) ++digits;
    width += digits;
    double fraction = a - whole;
    if (fraction > 0) {
        ++width;  // the decimal point
        // Decimals until the rest is noise at about 10 significant digits.
        for (std::size_t k = 0; k < 10 && width < kGeneralMax; ++k) {
            fraction *= 10;
            fraction -= std::floor(fraction);
            ++width;
            if (fraction < 1e-6 || fraction > 1 - 1e-6) break;
        }
    }
    return std::min(width, kGeneralMax);
}

double ColumnWidthFor(std::size_t widestContent) {
    return static_cast<double>(std::clamp<std::size_t>(widestContent + 2, 8, 80));
}

}  // namespace workbook_detail

}  // namespace korvell::framework
