#include "framework/export/workbook.h"

#include <freexl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/export/xls_writer.h"
#include "framework/export/xlsx_writer.h"
#include "support/linked_libraries.h"

namespace korvell::framework {
namespace {

namespace fs = std::filesystem;
using Table = std::vector<std::vector<WorkbookCell>>;
using Columns = std::vector<WorkbookColumn>;

std::string describe(const WorkbookCell& cell) {
    if (const double* v = std::get_if<double>(&cell)) {
        std::ostringstream s;
        s.precision(17);
        s << "number " << *v;
        return s.str();
    }
    if (const std::string* t = std::get_if<std::string>(&cell)) {
        return "text [" + (t->size() > 60 ? t->substr(0, 60) + "..." : *t) + "] (" +
               std::to_string(t->size()) + " bytes)";
    }
    return "empty";
}

// A sheet as a reader gave it back: its name and every cell of its dimensions.
struct ReadSheet {
    std::string name;
    Table cells;
};

struct ReadBook {
    std::vector<ReadSheet> sheets;
    unsigned fatSectors = 0;
    unsigned sharedStrings = 0;
};

// Reads an .xls with libfreexl, the independent reader.
ReadBook readXls(const std::string& path) {
    ReadBook book;
    const void* handle = nullptr;
    const int rc = freexl_open(path.c_str(), &handle);
    struct Closer {
        const void*& h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{handle};
    if (rc != FREEXL_OK) {
        ADD_FAILURE() << "freexl_open failed with " << rc << " on " << path;
        return book;
    }
    unsigned sheetCount = 0;
    EXPECT_EQ(freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount), FREEXL_OK);
    freexl_get_info(handle, FREEXL_CFBF_FAT_COUNT, &book.fatSectors);
    freexl_get_info(handle, FREEXL_BIFF_STRING_COUNT, &book.sharedStrings);
    unsigned version = 0;
    freexl_get_info(handle, FREEXL_BIFF_VERSION, &version);
    EXPECT_EQ(version, unsigned(FREEXL_BIFF_VER_8));
    for (unsigned short s = 0; s < sheetCount; ++s) {
        ReadSheet sheet;
        const char* name = nullptr;
        EXPECT_EQ(freexl_get_worksheet_name(handle, s, &name), FREEXL_OK);
        if (name) sheet.name = name;
        EXPECT_EQ(freexl_select_active_worksheet(handle, s), FREEXL_OK);
        unsigned rows = 0;
        unsigned short cols = 0;
        EXPECT_EQ(freexl_worksheet_dimensions(handle, &rows, &cols), FREEXL_OK);
        sheet.cells.assign(rows, std::vector<WorkbookCell>(cols));
        for (unsigned r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                    ADD_FAILURE() << "cannot read cell " << r << "," << c;
                    continue;
                }
                WorkbookCell& cell = sheet.cells[r][c];
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        cell = double(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        cell = v.value.double_value;
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                        cell = std::string(v.value.text_value);
                        break;
                    case FREEXL_CELL_NULL:
                        break;
                    default:
                        ADD_FAILURE() << "unexpected cell type " << int(v.type);
                }
            }
        }
        book.sheets.push_back(std::move(sheet));
    }
    return book;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::string& s, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
std::uint16_t le16(const std::string& s, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

// The members of a zip archive by name, inflated: enough of a reader for the .xlsx checks.
std::map<std::string, std::string> readZip(const std::string& path) {
    std::map<std::string, std::string> files;
    const std::string z = slurp(path);
    const std::size_t eocd = z.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos || eocd + 22 > z.size()) {
        ADD_FAILURE() << "no zip end record in " << path;
        return files;
    }
    const unsigned count = le16(z, eocd + 10);
    std::size_t p = le32(z, eocd + 16);
    for (unsigned i = 0; i < count; ++i) {
        if (p + 46 > z.size() || le32(z, p) != 0x02014b50) {
            ADD_FAILURE() << "broken central directory in " << path;
            return files;
        }
        const unsigned method = le16(z, p + 10);
        const std::uint32_t packed = le32(z, p + 20);
        const std::uint32_t size = le32(z, p + 24);
        const unsigned nameLen = le16(z, p + 28);
        const std::string name = z.substr(p + 46, nameLen);
        const std::size_t local = le32(z, p + 42);
        p += 46 + nameLen + le16(z, p + 30) + le16(z, p + 32);
        const std::size_t data = local + 30 + le16(z, local + 26) + le16(z, local + 28);
        std::string content;
        if (method == 0) {
            content = z.substr(data, packed);
        } else if (method == 8) {
            content.resize(size);
            z_stream zs{};
            inflateInit2(&zs, -MAX_WBITS);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data() + data));
            zs.avail_in = packed;
            zs.next_out = reinterpret_cast<Bytef*>(content.data());
            zs.avail_out = size;
            EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END) << name;
            inflateEnd(&zs);
        } else {
            ADD_FAILURE() << "unknown compression " << method << " for " << name;
        }
        files[name] = std::move(content);
    }
    return files;
}

// XML entities, then Excel's escape of a character by its code (_xHHHH_).
std::string unescapeXml(std::string_view s) {
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (s.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        if (s.substr(i, 2) == "_x" && i + 6 < s.size() && s[i + 6] == '_') {
            const unsigned long code = std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16);
            EXPECT_LT(code, 0x80u) << "unexpected escape " << s.substr(i, 7);
            out += char(code);
            i += 6;
            continue;
        }
        EXPECT_NE(s[i], '&') << "unexpected entity at " << s.substr(i, 8);
        out += s[i];
    }
    return out;
}

// The cells of a worksheet part as the xlsx writer lays them out: inline strings and numbers.
Table parseSheetXml(const std::string& xml) {
    Table table;
    std::size_t p = 0;
    while ((p = xml.find("<c r=\"", p)) != std::string::npos) {
        p += 6;
        std::size_t col = 0, row = 0, q = p;
        while (xml[q] >= 'A' && xml[q] <= 'Z') col = col * 26 + std::size_t(xml[q++] - 'A' + 1);
        while (xml[q] >= '0' && xml[q] <= '9') row = row * 10 + std::size_t(xml[q++] - '0');
        --col;
        --row;
        const std::size_t tagEnd = xml.find('>', q);
        if (xml[tagEnd - 1] == '/') continue;  // an empty cell with a format only
        const std::size_t end = xml.find("</c>", tagEnd);
        const std::string inner = xml.substr(tagEnd + 1, end - tagEnd - 1);
        WorkbookCell cell;
        if (inner.find("<is>") != std::string::npos) {
            const std::size_t t = inner.find('>', inner.find("<t"));
            cell = unescapeXml(std::string_view(inner).substr(t + 1, inner.find("</t>") - t - 1));
        } else if (const std::size_t v = inner.find("<v>"); v != std::string::npos) {
            cell = std::strtod(inner.c_str() + v + 3, nullptr);
        }
        if (table.size() <= row) table.resize(row + 1);
        if (table[row].size() <= col) table[row].resize(col + 1);
        table[row][col] = std::move(cell);
        p = end;
    }
    return table;
}

// What the sheet must hold: the captions, then rows [first, last) of the source, empty texts
// and values no cell can hold read back as empty cells.
Table expectedSheet(const Columns& columns, WorkbookRows& source, std::size_t first,
                    std::size_t last) {
    Table t;
    t.emplace_back();
    for (const auto& c : columns) {
        t.back().push_back(c.caption.empty() ? WorkbookCell{} : WorkbookCell{c.caption});
    }
    std::vector<WorkbookCell> row(columns.size());
    for (std::size_t r = first; r < last; ++r) {
        std::fill(row.begin(), row.end(), WorkbookCell{});
        source.readRow(r, row);
        for (auto& cell : row) {
            if (const double* v = std::get_if<double>(&cell); v && !std::isfinite(*v)) cell = {};
            if (const std::string* s = std::get_if<std::string>(&cell); s && s->empty()) {
                cell = {};
            }
        }
        t.push_back(row);
    }
    return t;
}

// Cell by cell; numbers exactly unless a tolerance is given (.xlsx stores them as text).
void expectSameCells(const Table& actual, const Table& expected, double tolerance = 0) {
    std::size_t reported = 0;
    const std::size_t rows = std::max(actual.size(), expected.size());
    for (std::size_t r = 0; r < rows && reported < 10; ++r) {
        const std::size_t cols = std::max(r < actual.size() ? actual[r].size() : 0,
                                          r < expected.size() ? expected[r].size() : 0);
        for (std::size_t c = 0; c < cols && reported < 10; ++c) {
            const WorkbookCell none;
            const WorkbookCell& a = r < actual.size() && c < actual[r].size() ? actual[r][c] : none;
            const WorkbookCell& e =
                r < expected.size() && c < expected[r].size() ? expected[r][c] : none;
            bool same = a == e;
            if (!same && tolerance > 0 && std::holds_alternative<double>(a) &&
                std::holds_alternative<double>(e)) {
                const double x = std::get<double>(a), y = std::get<double>(e);
                same = std::fabs(x - y) <= tolerance * std::max(1.0, std::fabs(y));
            }
            if (!same) {
                ++reported;
                ADD_FAILURE() << "cell row " << r << " column " << c << ": read " << describe(a)
                              << ", expected " << describe(e);
            }
        }
    }
}

// A compound file read the way any reader reads it: the FAT gathered from the header's slots
// and the DIFAT chain, the directory and the Workbook stream followed through the FAT.
struct Compound {
    std::vector<std::uint32_t> fatSectors;
    std::vector<std::uint32_t> fat;
    std::uint32_t difatEnd = 0;  // what the last DIFAT sector links to
    std::string workbook;
};

Compound readWorkbookStream(const std::string& f) {
    Compound cf;
    if (f.size() < 512 || f.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") != 0) {
        ADD_FAILURE() << "not a compound file";
        return cf;
    }
    auto at = [&](std::uint32_t sector) -> std::size_t {
        const std::size_t pos = (std::size_t(sector) + 1) * 512;
        if (pos + 512 > f.size()) {
            ADD_FAILURE() << "sector " << sector << " beyond the end of the file";
            return 0;
        }
        return pos;
    };
    const std::uint32_t fatCount = le32(f, 44);
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(fatCount, 109); ++i) {
        cf.fatSectors.push_back(le32(f, 76 + 4 * i));
    }
    std::uint32_t next = le32(f, 68);
    for (std::uint32_t d = 0; d < le32(f, 72); ++d) {
        const std::size_t pos = at(next);
        for (std::uint32_t k = 0; k < 127 && cf.fatSectors.size() < fatCount; ++k) {
            cf.fatSectors.push_back(le32(f, pos + 4 * k));
        }
        next = le32(f, pos + 508);
    }
    cf.difatEnd = next;
    for (std::uint32_t s : cf.fatSectors) {
        const std::size_t pos = at(s);
        for (int k = 0; k < 128; ++k) cf.fat.push_back(le32(f, pos + 4 * k));
    }
    auto chain = [&](std::uint32_t start) {
        std::string data;
        for (std::uint32_t s = start, n = 0; s != 0xFFFFFFFE; s = cf.fat[s], ++n) {
            if (s >= cf.fat.size() || n > cf.fat.size()) {
                ADD_FAILURE() << "broken chain at sector " << s;
                break;
            }
            data.append(f, at(s), 512);
        }
        return data;
    };
    const std::string dir = chain(le32(f, 48));
    for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
        if (dir.compare(e, 16, std::string("W\0o\0r\0k\0b\0o\0o\0k\0", 16)) == 0 &&
            dir[e + 66] == 2) {
            cf.workbook = chain(le32(dir, e + 116)).substr(0, le32(dir, e + 120));
        }
    }
    return cf;
}

std::string utf16ToUtf8(const std::u16string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            ADD_FAILURE() << "half a surrogate pair at unit " << i;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            out += {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                    char(0x80 | (cp & 0x3F))};
        } else {
            out += {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                    char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        }
    }
    return out;
}

// The records of a BIFF stream: type, stream position of the header, body.
struct Record {
    std::uint16_t type;
    std::size_t pos;
    std::string body;
};

std::vector<Record> globalsRecords(const std::string& stream) {
    std::vector<Record> records;
    for (std::size_t p = 0; p + 4 <= stream.size();) {
        const std::uint16_t type = le16(stream, p), len = le16(stream, p + 2);
        records.push_back({type, p, stream.substr(p + 4, len)});
        p += 4 + len;
        if (type == 0x000A) break;  // the globals end here
    }
    return records;
}

// Where each shared string starts (stream position and the start of its record) and its text.
struct SharedString {
    std::size_t pos;
    std::size_t recordPos;
    std::string text;
};

std::vector<SharedString> sharedStringsWithPositions(const std::string& stream) {
    std::vector<SharedString> strings;
    const auto records = globalsRecords(stream);
    std::size_t r = 0;
    while (r < records.size() && records[r].type != 0x00FC) ++r;
    if (r == records.size()) {
        ADD_FAILURE() << "no SST record";
        return strings;
    }
    std::size_t off = 8;  // after the two counts
    const std::uint32_t unique = le32(records[r].body, 4);
    auto bodyEnd = [&] { return off >= records[r].body.size(); };
    auto nextRecord = [&] {
        ++r;
        off = 0;
        if (r >= records.size() || records[r].type != 0x003C) {
            ADD_FAILURE() << "SST ends without a CONTINUE record";
            return false;
        }
        return true;
    };
    for (std::uint32_t i = 0; i < unique; ++i) {
        if (bodyEnd() && !nextRecord()) return strings;
        const std::string* body = &records[r].body;
        SharedString s{records[r].pos + 4 + off, records[r].pos, {}};
        const std::size_t units = le16(*body, off);
        bool wide = (*body)[off + 2] & 1;
        EXPECT_EQ((*body)[off + 2] & 0x0C, 0) << "no rich text or phonetic data written";
        off += 3;
        std::u16string text;
        while (text.size() < units) {
            if (bodyEnd()) {
                // Readers that convert each piece on its own need whole pairs in each.
                EXPECT_FALSE(!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
                    << "a surrogate pair split between two records";
                if (!nextRecord()) return strings;
                body = &records[r].body;
                wide = (*body)[off++] & 1;  // each CONTINUE repeats the character width
            }
            if (wide) {
                text += char16_t(le16(*body, off));
                off += 2;
            } else {
                text += char16_t(static_cast<unsigned char>((*body)[off++]));
            }
        }
        s.text = utf16ToUtf8(text);
        strings.push_back(std::move(s));
    }
    return strings;
}

std::vector<std::string> readSharedStrings(const std::string& stream) {
    std::vector<std::string> texts;
    for (auto& s : sharedStringsWithPositions(stream)) texts.push_back(std::move(s.text));
    return texts;
}

// EXTSST, the index Excel uses to find strings: every bucket must point at its first string.
void checkExtSst(const std::string& stream) {
    const auto strings = sharedStringsWithPositions(stream);
    for (const Record& rec : globalsRecords(stream)) {
        if (rec.type != 0x00FF) continue;
        const std::size_t perBucket = le16(rec.body, 0);
        const std::size_t buckets = (rec.body.size() - 2) / 8;
        EXPECT_GE(perBucket, 8u);
        EXPECT_EQ(buckets, (strings.size() + perBucket - 1) / perBucket);
        for (std::size_t b = 0; b < buckets && b * perBucket < strings.size(); ++b) {
            const SharedString& first = strings[b * perBucket];
            EXPECT_EQ(le32(rec.body, 2 + 8 * b), first.pos) << "bucket " << b;
            EXPECT_EQ(le16(rec.body, 6 + 8 * b), first.pos - first.recordPos) << "bucket " << b;
        }
        return;
    }
    ADD_FAILURE() << "no EXTSST record";
}

class WorkbookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("korvell-workbook-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

const Columns kColumns = {{"款号"}, {"数量"}, {"颜色"}, {""}, {"备注"}};

Table sampleRows() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {"K2024-001", 0.0, "藏青", "x", "正常"},
        {"K2024-002", -1.5, "红色", {}, "含 emoji 👕🧶"},
        {"K2024-003", 1e10, "", 3.0, "Ünïcödé café"},
        {"K2024-004", 0.1, "白色", {}, {}},
        {{}, 123456789.125, "混纺 <&> \"引号\" 'single'", -0.0, "  两边空格  "},
        {"K2024-006", nan, "红色", std::numeric_limits<double>::infinity(), "换行\n第二行"},
        {"K2024-007", 1e-300, "藏青", 9007199254740993.0, std::string(300, 'w')},
        {"ctrl \x01 \x1f", "_x0041_ stays", "tab\there", {}, "\r\n"},
        {"short row"},  // fewer cells than columns: the rest empty
    };
}

TEST_F(WorkbookTest, XlsCellsComeBackAsWritten) {
    WorkbookRowsInMemory rows(sampleRows());
    const std::string path = file("sample.xls");
    ASSERT_TRUE(WriteXls(path, kColumns, rows));
    const ReadBook book = readXls(path);
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Sheet1");
    EXPECT_EQ(book.sheets[0].cells.size(), rows.rowCount() + 1);
    expectSameCells(book.sheets[0].cells, expectedSheet(kColumns, rows, 0, rows.rowCount()));
    // Distinct texts are stored once: captions and cell texts, "红色" and "藏青" repeated.
    EXPECT_EQ(book.sharedStrings, 26u);
}

TEST_F(WorkbookTest, XlsLongAndManyTextsSpanContinueRecords) {
    static const char* const kWords[] = {"衫", "裤", "裙", "袜", "针织", "梭织"};
    std::string chinese;  // about 12,000 bytes as UTF-16: the SST and one CONTINUE record
    for (int i = 0; i < 4500; ++i) chinese += kWords[i % 6];
    std::string latin(8500, 'L');  // longer than a record, split once
    for (std::size_t i = 0; i < latin.size(); i += 7) latin[i] = char('a' + i % 26);
    Table table;
    table.push_back({chinese, latin});
    // Emoji after prefixes of different lengths: each text is split at a different place.
    for (int prefix = 0; prefix < 4; ++prefix) {
        std::string emoji(std::size_t(prefix), 'p');
        for (int i = 0; i < 2000; ++i) emoji += i % 2 ? "😀" : "中";
        table.push_back({emoji, double(prefix)});
    }
    for (int i = 0; i < 30000; ++i) {
        table.push_back({"款号-" + std::to_string(i) + (i % 3 ? " 红色" : " white"), double(i)});
    }
    WorkbookRowsInMemory rows(std::move(table));
    const Columns columns = {{"文本"}, {"数"}};
    const std::string path = file("long.xls");
    ASSERT_TRUE(WriteXls(path, columns, rows));
    const ReadBook book = readXls(path);
    ASSERT_EQ(book.sheets.size(), 1u);
    expectSameCells(book.sheets[0].cells, expectedSheet(columns, rows, 0, rows.rowCount()));
    EXPECT_EQ(book.sharedStrings, 2u + 2u + 4u + 30000u);
    checkExtSst(readWorkbookStream(slurp(path)).workbook);
}

// libfreexl cannot read a shared string that runs over more than two records (it expects the
// rest of a split string in the next record), so texts that long are read back here with the
// test's own reader, as Excel reads them: across any number of CONTINUE records.
TEST_F(WorkbookTest, XlsTextsOverSeveralRecordsAndTextsRepairedOrCut) {
    std::string chinese;
    for (int i = 0; i < 20000; ++i) chinese += i % 2 ? "棉" : "纱";
    std::string emojiRun = "a";
    for (int i = 0; i < 20000; ++i) emojiRun += "😀";  // 40,001 UTF-16 units
    std::string emojiCut = "a";
    for (int i = 0; i < 16383; ++i) emojiCut += "😀";  // 32,767 units: no half pair at the end
    struct Case {
        std::string written;
        std::string read;
    };
    const std::vector<Case> cases = {
        {chinese, chinese},
        {std::string(30000, 'L'), std::string(30000, 'L')},
        {"ok \xff bad", "ok \xEF\xBF\xBD bad"},            // stray byte
        {"cut \xE4\xB8", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},  // truncated sequence
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong slash
        {std::string(40000, 'x'), std::string(32767, 'x')},
        {emojiRun, emojiCut},
    };
    Table table;
    Table expected = {{std::string("t")}};
    std::vector<std::string> strings = {"t"};
    for (const Case& c : cases) {
        table.push_back({c.written});
        expected.push_back({c.read});
        strings.push_back(c.read);
    }
    WorkbookRowsInMemory rows(std::move(table));
    const std::string xls = file("several.xls");
    ASSERT_TRUE(WriteXls(xls, {{"t"}}, rows));
    const std::string stream = readWorkbookStream(slurp(xls)).workbook;
    const std::vector<std::string> read = readSharedStrings(stream);
    ASSERT_EQ(read.size(), strings.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(read[i] == strings[i])
            << "string " << i << ": read " << describe(WorkbookCell{read[i]}) << ", expected "
            << describe(WorkbookCell{strings[i]});
    }
    checkExtSst(stream);

    const std::string xlsx = file("several.xlsx");
    ASSERT_TRUE(WriteXlsx(xlsx, {{"t"}}, rows));
    expectSameCells(parseSheetXml(readZip(xlsx)["xl/worksheets/sheet1.xml"]), expected);
}

// Row r of a generated list: a text per row, shared texts, numbers, holes.
void generatedRow(std::size_t r, std::vector<WorkbookCell>& cells) {
    static const char* const kColours[] = {"藏青", "红色", "白色", "黑色", "米白"};
    for (std::size_t c = 0; c < cells.size(); ++c) {
        switch (c % 4) {
            case 0:
                cells[c] = "D" + std::to_string(r) + "-" + std::to_string(c);
                break;
            case 1:
                cells[c] = double(r) * 0.25 - double(c);
                break;
            case 2:
                if (r % 7 != 3) cells[c] = kColours[(r + c) % 5];
                break;
            default:
                if (r % 5 != 0) cells[c] = double(r % 1000) * 1000.0 + double(c);
        }
    }
}

Columns generatedColumns(std::size_t n) {
    Columns columns;
    for (std::size_t c = 0; c < n; ++c) columns.push_back({"列" + std::to_string(c + 1)});
    return columns;
}

TEST_F(WorkbookTest, XlsRowsBeyond65536ContinueOnFurtherSheets) {
    // data rows -> rows of each sheet, header included
    const std::vector<std::pair<std::size_t, std::vector<std::size_t>>> cases = {
        {65535, {65536}},
        {65536, {65536, 2}},
        {65536 + 5, {65536, 7}},
    };
    const Columns columns = generatedColumns(2);
    for (const auto& [dataRows, sheetRows] : cases) {
        SCOPED_TRACE(dataRows);
        WorkbookRowsFromFunction rows(dataRows, generatedRow);
        const std::string path = file("split.xls");
        ASSERT_TRUE(WriteXls(path, columns, rows));
        const ReadBook book = readXls(path);
        ASSERT_EQ(book.sheets.size(), sheetRows.size());
        std::size_t first = 0;
        for (std::size_t s = 0; s < sheetRows.size(); ++s) {
            EXPECT_EQ(book.sheets[s].name, "Sheet" + std::to_string(s + 1));
            ASSERT_EQ(book.sheets[s].cells.size(), sheetRows[s]);
            const std::size_t last = first + sheetRows[s] - 1;
            expectSameCells(book.sheets[s].cells, expectedSheet(columns, rows, first, last));
            first = last;
        }
    }
}

// About 10 MB of records: more FAT sectors than the header's 109 slots list.
TEST_F(WorkbookTest, XlsBigEnoughForDifatSectors) {
    const Columns columns = generatedColumns(8);
    WorkbookRowsFromFunction rows(65536 + 5, generatedRow);
    const std::string path = file("big.xls");
    ASSERT_TRUE(WriteXls(path, columns, rows));
    const ReadBook book = readXls(path);
    EXPECT_GT(book.fatSectors, 109u);
    checkExtSst(readWorkbookStream(slurp(path)).workbook);
    ASSERT_EQ(book.sheets.size(), 2u);
    expectSameCells(book.sheets[0].cells, expectedSheet(columns, rows, 0, 65535));
    expectSameCells(book.sheets[1].cells, expectedSheet(columns, rows, 65535, 65541));
}

// The FAT and DIFAT of the compound file, read back by the reader above from a file image
// whose stream sectors are left blank: every sector is marked, the stream chained in order.
TEST(CompoundLayout, FatAndDifatCoverEverySector) {
    using namespace xls_detail;
    // Stream sectors around the edges: 109 FAT sectors in the header, then 1 and 2 DIFAT
    // sectors (13842 stream sectors fill 109 FAT sectors exactly).
    const std::vector<std::uint64_t> sizes = {
        4096,        4097,        13841 * 512, 13842 * 512, 13842 * 512 + 1,
        13843 * 512, 29900 * 512, 30080 * 512, 30081 * 512, 30081 * 512 - 3,
    };
    for (const std::uint64_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        const CompoundLayout l = PlanCompoundFile(bytes);
        const std::uint32_t streamSectors = std::uint32_t((bytes + 511) / 512);
        ASSERT_EQ(l.streamSectors, streamSectors);
        const auto head = CompoundHeader(l);
        const auto tail = CompoundTail(l, bytes);
        ASSERT_EQ(tail.size(), std::size_t(l.totalSectors - streamSectors) * 512);
        std::string image(head.begin(), head.end());
        image.append(std::size_t(streamSectors) * 512, 'S');
        image.append(tail.begin(), tail.end());

        const Compound cf = readWorkbookStream(image);
        EXPECT_EQ(cf.difatEnd, 0xFFFFFFFEu);
        // As small as it can be: the FAT just covers the file, the DIFAT just the FAT.
        const std::uint32_t fatCount = std::uint32_t(cf.fatSectors.size());
        EXPECT_EQ(fatCount, (l.totalSectors + 127) / 128);
        EXPECT_EQ(l.difatSectors, fatCount > 109 ? (fatCount - 109 + 126) / 127 : 0);
        EXPECT_EQ(cf.workbook, std::string(bytes, 'S'));
        for (std::uint32_t f : cf.fatSectors) EXPECT_EQ(cf.fat[f], 0xFFFFFFFDu);
        for (std::uint32_t d = 0; d < l.difatSectors; ++d) {
            EXPECT_EQ(cf.fat[l.firstDifatSector + d], 0xFFFFFFFCu);
        }
        EXPECT_EQ(cf.fat[l.directorySector], 0xFFFFFFFEu);
        for (std::size_t i = l.totalSectors; i < cf.fat.size(); ++i) {
            EXPECT_EQ(cf.fat[i], 0xFFFFFFFFu);
        }
    }
}

// The two writers, for the behaviours they share.
struct Writer {
    const char* name;
    bool (*write)(const std::string&, const Columns&, WorkbookRows&, const WorkbookProgress&);
};
const Writer kWriters[] = {{"sheet.xls", WriteXls}, {"sheet.xlsx", WriteXlsx}};

TEST_F(WorkbookTest, EmptyListGivesTheHeaderAlone) {
    WorkbookRowsInMemory none({});
    ASSERT_TRUE(WriteXls(file("empty.xls"), kColumns, none));
    const ReadBook book = readXls(file("empty.xls"));
    ASSERT_EQ(book.sheets.size(), 1u);
    expectSameCells(book.sheets[0].cells, expectedSheet(kColumns, none, 0, 0));

    ASSERT_TRUE(WriteXlsx(file("empty.xlsx"), kColumns, none));
    auto zip = readZip(file("empty.xlsx"));
    EXPECT_EQ(zip.count("xl/worksheets/sheet2.xml"), 0u);
    expectSameCells(parseSheetXml(zip["xl/worksheets/sheet1.xml"]),
                    expectedSheet(kColumns, none, 0, 0));
}

TEST_F(WorkbookTest, ProgressRunsUpToTheTotalAndCancelLeavesNoFile) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        const Columns columns = generatedColumns(3);
        WorkbookRowsFromFunction rows(10000, generatedRow);
        std::vector<std::pair<std::size_t, std::size_t>> calls;
        const std::string path = file(w.name);
        ASSERT_TRUE(w.write(path, columns, rows, [&](std::size_t done, std::size_t total) {
            calls.emplace_back(done, total);
            return true;
        }));
        ASSERT_GE(calls.size(), 3u);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            EXPECT_LE(calls[i - 1].first, calls[i].first);
            EXPECT_EQ(calls[i].second, 10000u);
        }
        EXPECT_EQ(calls.back(), std::make_pair(std::size_t(10000), std::size_t(10000)));

        // Stopped at the first report: nothing written, a file already there untouched, no
        // temporary file left open.
        auto stop = [](std::size_t, std::size_t) { return false; };
        auto openFiles = [] {
            return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
        };
        const auto filesBefore = openFiles();
        fs::remove(path);
        EXPECT_FALSE(w.write(path, columns, rows, stop));
        EXPECT_FALSE(fs::exists(path));
        std::ofstream(path) << "older export";
        EXPECT_FALSE(w.write(path, columns, rows, stop));
        EXPECT_EQ(slurp(path), "older export");
        EXPECT_EQ(openFiles(), filesBefore);
    }
}

TEST_F(WorkbookTest, UnwritableFileRaisesAnErrorNamingIt) {
    WorkbookRowsInMemory rows(sampleRows());
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        std::vector<std::string> paths = {file("no such folder/") + w.name, dir_.string()};
        // A full disk, where the system offers one to write to.
        if (fs::is_character_file("/dev/full")) paths.push_back("/dev/full");
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            try {
                w.write(path, kColumns, rows, {});
                ADD_FAILURE() << "no error";
            } catch (const WorkbookError& e) {
                EXPECT_EQ(std::string(e.what()).rfind("无法写入文件：" + path, 0), 0u) << e.what();
            }
        }
        EXPECT_TRUE(fs::is_character_file("/dev/full") || !fs::exists("/dev/full"));
    }
    // More columns than an Excel 97-2003 sheet has.
    EXPECT_THROW(WriteXls(file("wide.xls"), generatedColumns(257), rows), WorkbookError);
    EXPECT_FALSE(fs::exists(file("wide.xls")));
}

TEST_F(WorkbookTest, XlsxCellsComeBackAsWritten) {
    WorkbookRowsInMemory rows(sampleRows());
    const std::string path = file("sample.xlsx");
    ASSERT_TRUE(WriteXlsx(path, kColumns, rows));
    EXPECT_EQ(slurp(path).substr(0, 2), "PK");
    auto zip = readZip(path);
    ASSERT_EQ(zip.count("xl/worksheets/sheet1.xml"), 1u);
    EXPECT_EQ(zip.count("xl/worksheets/sheet2.xml"), 0u);
    expectSameCells(parseSheetXml(zip["xl/worksheets/sheet1.xml"]),
                    expectedSheet(kColumns, rows, 0, rows.rowCount()), 1e-15);
}

TEST_F(WorkbookTest, XlsxRowsContinueOnFurtherSheets) {
    const Columns columns = generatedColumns(4);
    WorkbookRowsFromFunction rows(7, generatedRow);
    const std::string path = file("split.xlsx");
    // Four rows a sheet: the header and three rows, so 7 rows take three sheets.
    ASSERT_TRUE(xlsx_detail::WriteXlsxSheets(path, columns, rows, {}, 4));
    auto zip = readZip(path);
    EXPECT_EQ(zip.count("xl/worksheets/sheet4.xml"), 0u);
    const std::string& book = zip["xl/workbook.xml"];
    for (std::size_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const std::string name = "Sheet" + std::to_string(s + 1);
        EXPECT_NE(book.find("name=\"" + name + "\""), std::string::npos);
        expectSameCells(parseSheetXml(zip["xl/worksheets/sheet" + std::to_string(s + 1) + ".xml"]),
                        expectedSheet(columns, rows, 3 * s, std::min<std::size_t>(7, 3 * s + 3)),
                        1e-15);
    }
}

TEST_F(WorkbookTest, WriteWorkbookWritesTheChosenFormat) {
    WorkbookRowsInMemory rows(sampleRows());
    ASSERT_TRUE(WriteWorkbook(WorkbookFormat::Xls, file("a.xls"), kColumns, rows));
    ASSERT_TRUE(WriteWorkbook(WorkbookFormat::Xlsx, file("a.xlsx"), kColumns, rows));
    EXPECT_EQ(slurp(file("a.xls")).substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    EXPECT_EQ(slurp(file("a.xlsx")).substr(0, 2), "PK");
}

// libxlsxwriter (with minizip and libcrypto behind it) is opened on the first .xlsx export, not
// linked: start-up does without it, and a machine without the package is told what to install.
TEST(XlsxWriterLibrary, MissingLibraryIsNamedAndTheProgramsDoNotLinkIt) {
    try {
        xlsx_detail::CheckXlsxWriterLibrary("libxlsxwriter-korvell-not-installed.so.4");
        FAIL() << "loaded a library that does not exist";
    } catch (const WorkbookError& e) {
        EXPECT_NE(std::string(e.what()).find("Excel 文件写出库未安装（libxlsxwriter4）"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_NO_THROW(xlsx_detail::CheckXlsxWriterLibrary());

    std::string libs;
    ASSERT_TRUE(test::LinkedLibraries(KORVELL_ADMIN_PATH, libs)) << libs;
    EXPECT_NE(libs.find("libsqlite3"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libxlsxwriter"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libcrypto"), std::string::npos) << libs;
}

TEST(ExportFileName, AppendsTheExtensionOnlyWhenMissing) {
    struct Case {
        const char* typed;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"订单", "xls", "订单.xls"},
        {"订单", ".xls", "订单.xls"},
        {"订单.xls", "xls", "订单.xls"},
        {"a.XLS", "xls", "a.XLS"},
        {"a.Xls", ".xls", "a.Xls"},
        {"a.xls", "xlsx", "a.xls.xlsx"},
        {"a.xlsx", "xls", "a.xlsx.xls"},
        {"a.xlsx", "xlsx", "a.xlsx"},
        {"/home/wq/报表/a.XLSX", "xlsx", "/home/wq/报表/a.XLSX"},
        {"axls", "xls", "axls.xls"},  // the dot belongs to the extension
        {"a.xls.", "xls", "a.xls..xls"},
        {"xls", "xls", "xls.xls"},
        {".xls", "xls", ".xls"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportFileName(c.typed, c.extension), c.expected)
            << c.typed << " + " << c.extension;
    }
}

}  // namespace
}  // namespace korvell::framework
