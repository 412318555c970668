#include "framework/export/xls_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>

// The workbook is built in memory as BIFF8 records (the Workbook stream) and then written in one
// pass inside a compound file: header, stream sectors, directory, FAT, DIFAT. The records are
// written little-endian straight from the host's values.
static_assert(std::endian::native == std::endian::little, "the BIFF writer assumes little-endian");

namespace korvell::framework {

namespace wd = workbook_detail;

namespace xls_detail {

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kIdsPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderDifatSlots = 109;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

void put16(std::uint8_t* p, std::uint16_t v) {
    std::memcpy(p, &v, 2);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
void put64(std::uint8_t* p, std::uint64_t v) {
    std::memcpy(p, &v, 8);
}

std::uint32_t ceilDiv(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint32_t>((a + b - 1) / b);
}

// One 128-byte directory entry.
void putDirectoryEntry(std::uint8_t* p, std::u16string_view name, std::uint8_t type,
                       std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    std::memset(p, 0, 128);
    for (std::size_t i = 0; i < name.size(); ++i) put16(p + 2 * i, name[i]);
    put16(p + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));  // with the terminator
    p[66] = type;
    p[67] = 1;  // black: a one-node tree is trivially a valid red-black tree
    put32(p + 68, kNoStream);
    put32(p + 72, kNoStream);
    put32(p + 76, child);
    put32(p + 116, start);
    put64(p + 120, size);
}

}  // namespace

CompoundLayout PlanCompoundFile(std::uint64_t streamBytes) {
    CompoundLayout l;
    l.streamSectors = ceilDiv(streamBytes, kSectorSize);
    l.directorySector = l.streamSectors;
    // The FAT covers every sector, its own and the DIFAT's included: grow both until they fit.
    std::uint32_t fat = 0, difat = 0;
    for (;;) {
        const std::uint64_t total = std::uint64_t(l.streamSectors) + 1 + fat + difat;
        const std::uint32_t needFat = ceilDiv(total, kIdsPerSector);
        const std::uint32_t needDifat =
            needFat > kHeaderDifatSlots ? ceilDiv(needFat - kHeaderDifatSlots, kIdsPerSector - 1)
                                        : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    l.fatSectors = fat;
    l.firstFatSector = l.directorySector + 1;
    l.difatSectors = difat;
    l.firstDifatSector = difat ? l.firstFatSector + fat : kEndOfChain;
    l.totalSectors = l.streamSectors + 1 + fat + difat;
    return l;
}

std::vector<std::uint8_t> CompoundHeader(const CompoundLayout& l) {
    std::vector<std::uint8_t> h(kSectorSize, 0);
    static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h.data(), kSignature, 8);
    put16(&h[24], 0x003E);  // minor version
    put16(&h[26], 0x0003);  // major version 3: 512-byte sectors
    put16(&h[28], 0xFFFE);  // byte order mark
    put16(&h[30], 9);       // sector size 2^9
    put16(&h[32], 6);       // mini sector size 2^6
    put32(&h[44], l.fatSectors);
    put32(&h[48], l.directorySector);
    put32(&h[56], 4096);  // streams below this size would belong to the mini stream
    put32(&h[60], kEndOfChain);
    put32(&h[68], l.firstDifatSector);
    put32(&h[72], l.difatSectors);
    for (std::uint32_t i = 0; i < kHeaderDifatSlots; ++i) {
        put32(&h[76 + 4 * i], i < l.fatSectors ? l.firstFatSector + i : kFreeSect);
    }
    return h;
}

std::vector<std::uint8_t> CompoundTail(const CompoundLayout& l, std::uint64_t streamBytes) {
    const std::size_t sectors = 1 + l.fatSectors + l.difatSectors;
    std::vector<std::uint8_t> t(sectors * kSectorSize, 0);

    std::uint8_t* dir = t.data();
    putDirectoryEntry(dir, u"Root Entry", 5, 1, kEndOfChain, 0);
    putDirectoryEntry(dir + 128, u"Workbook", 2, kNoStream, 0, streamBytes);
    for (int i = 2; i < 4; ++i) {  // unused entries: zero but for the three links
        put32(dir + 128 * i + 68, kNoStream);
        put32(dir + 128 * i + 72, kNoStream);
        put32(dir + 128 * i + 76, kNoStream);
    }

    std::uint8_t* fat = t.data() + kSectorSize;
    const std::uint32_t fatEntries = l.fatSectors * kIdsPerSector;
    for (std::uint32_t s = 0; s < fatEntries; ++s) {
        std::uint32_t v = kFreeSect;
        if (s + 1 < l.streamSectors) {
            v = s + 1;
        } else if (s + 1 == l.streamSectors || s == l.directorySector) {
            v = kEndOfChain;
        } else if (s >= l.firstFatSector && s < l.firstFatSector + l.fatSectors) {
            v = kFatSect;
        } else if (l.difatSectors && s >= l.firstDifatSector &&
                   s < l.firstDifatSector + l.difatSectors) {
            v = kDifSect;
        }
        put32(fat + 4 * s, v);
    }

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    std::uint8_t* difat = fat + std::size_t(l.fatSectors) * kSectorSize;
    for (std::uint32_t d = 0; d < l.difatSectors; ++d) {
        std::uint8_t* p = difat + std::size_t(d) * kSectorSize;
        for (std::uint32_t k = 0; k < kIdsPerSector - 1; ++k) {
            const std::uint32_t fatIndex = kHeaderDifatSlots + d * (kIdsPerSector - 1) + k;
            put32(p + 4 * k, fatIndex < l.fatSectors ? l.firstFatSector + fatIndex : kFreeSect);
        }
        put32(p + kSectorSize - 4,
              d + 1 < l.difatSectors ? l.firstDifatSector + d + 1 : kEndOfChain);
    }
    return t;
}

}  // namespace xls_detail

namespace {

using namespace xls_detail;

// A growing byte buffer without the zero-filling of std::vector::resize: millions of small
// records go through it.
class Bytes {
  public:
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_.get(); }
    std::uint8_t* at(std::size_t pos) { return data_.get() + pos; }

    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(n);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = n;
    }
    std::uint8_t* grow(std::size_t n) {
        if (size_ + n > capacity_) reserve(std::max(size_ + n, capacity_ * 2 + 4096));
        std::uint8_t* p = data_.get() + size_;
        size_ += n;
        return p;
    }
    void u8(std::uint8_t v) { *grow(1) = v; }
    void u16(std::uint16_t v) { std::memcpy(grow(2), &v, 2); }
    void u32(std::uint32_t v) { std::memcpy(grow(4), &v, 4); }
    void raw(const void* p, std::size_t n) {
        if (n) std::memcpy(grow(n), p, n);
    }

    // A record with a fixed body.
    void record(std::uint16_t type, std::initializer_list<std::uint8_t> body) {
        u16(type);
        u16(static_cast<std::uint16_t>(body.size()));
        raw(body.begin(), body.size());
    }
    // Starts a record whose length is patched by end().
    std::size_t begin(std::uint16_t type) {
        const std::size_t start = size_;
        u16(type);
        u16(0);
        return start;
    }
    void end(std::size_t start) {
        const auto len = static_cast<std::uint16_t>(size_ - start - 4);
        std::memcpy(at(start + 2), &len, 2);
    }

  private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

constexpr std::size_t kMaxRecordData = 8224;

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kWindow2 = 0x023E;

// Cell formats: 15 is the default cell XF Excel expects, 21 the bold centred header.
constexpr std::uint16_t kCellXf = 15;
constexpr std::uint16_t kHeaderXf = 21;

void writeBof(Bytes& b, std::uint16_t substream) {
    b.u16(kBof);
    b.u16(16);
    b.u16(0x0600);  // BIFF8
    b.u16(substream);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);       // file history flags
    b.u32(6);       // lowest BIFF version that can read all records
}

void writeFont(Bytes& b, bool bold) {
    static const std::u16string_view kName = u"宋体";
    const std::size_t start = b.begin(kFont);
    b.u16(240);                // 12 points, in twips
    b.u16(bold ? 0x0001 : 0);  // the old bold bit, which some readers still look at
    b.u16(0x7FFF);             // automatic colour
    b.u16(bold ? 700 : 400);   // weight
    b.u16(0);                  // no super/subscript
    b.u8(0);                   // no underline
    b.u8(0);                   // family
    b.u8(1);                   // the default character set
    b.u8(0);                   // reserved
    b.u8(static_cast<std::uint8_t>(kName.size()));
    b.u8(1);  // 16-bit characters
    for (char16_t c : kName) b.u16(c);
    b.end(start);
}

void writeXf(Bytes& b, std::uint16_t font, std::uint16_t format, bool style, std::uint8_t align,
             std::uint8_t usedAttributes) {
    b.u16(kXf);
    b.u16(20);
    b.u16(font);
    b.u16(format);
    // Locked; a style XF has the style bit and parent 0xFFF, a cell XF the parent style 0.
    b.u16(style ? 0xFFF5 : 0x0001);
    b.u8(align);
    b.u8(0);  // rotation
    b.u8(0);  // indent, shrink, reading order
    b.u8(usedAttributes);
    b.u32(0);       // no borders
    b.u32(0);       // no borders, no diagonal
    b.u16(0x20C0);  // pattern colours: system window text and background
}

// The records every BIFF8 workbook starts with. The fonts and XFs follow the defaults Excel
// itself writes; Excel refuses files without the 16 XFs it expects (0-14 style, 15 cell).
void writeGlobalsHead(Bytes& b) {
    writeBof(b, 0x0005);
    b.record(kCodepage, {0xB0, 0x04});  // 1200: strings are UTF-16
    b.u16(kWindow1);
    b.u16(18);
    for (std::uint16_t v : {0, 0, 0x3A5C, 0x23BE, 0x0038, 0, 0, 1, 600}) b.u16(v);
    b.record(kDateMode, {0, 0});
    // Font index 4 does not exist in BIFF: five records give the indices 0-3 and 5.
    for (int i = 0; i < 4; ++i) writeFont(b, false);
    writeFont(b, true);
    writeXf(b, 0, 0, true, 0x20, 0x00);
    for (int i = 1; i <= 14; ++i) writeXf(b, i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0x20, 0xF4);
    writeXf(b, 0, 0, false, 0x20, 0x00);
    for (std::uint16_t fmt : {0x2B, 0x29, 0x2C, 0x2A, 0x09}) writeXf(b, 1, fmt, true, 0x20, 0xF8);
    writeXf(b, 5, 0, false, 0x22, 0x18);  // header: font and alignment of its own
    // Built-in styles: XF index with the built-in bit, style number, outline level.
    const std::uint16_t styles[][2] = {{16, 3}, {17, 6}, {18, 4}, {19, 7}, {0, 0}, {20, 5}};
    for (const auto& s : styles) {
        b.u16(kStyle);
        b.u16(4);
        b.u16(0x8000 | s[0]);
        b.u8(static_cast<std::uint8_t>(s[1]));
        b.u8(0xFF);
    }
}

// The shared string table: each distinct text once, cells refer to it by index.
class SharedStrings {
  public:
    struct Entry {
        std::string_view text;  // clean UTF-8
        std::uint32_t units;
        bool latin1;
    };

    // Index of the text, added when new; width gets its display width.
    std::uint32_t add(std::string_view raw, std::size_t& width) {
        ++references_;
        auto it = index_.find(raw);
        if (it != index_.end()) {
            width = widths_[it->second];
            return it->second;
        }
        const auto idx = static_cast<std::uint32_t>(entries_.size());
        auto [pos, inserted] = index_.emplace(std::string(raw), idx);
        std::string_view clean = wd::CleanText(pos->first, scratch_);
        if (clean.data() != pos->first.data()) {
            cleaned_.emplace_back(clean);
            clean = cleaned_.back();
        }
        const wd::TextInfo info = wd::MeasureText(clean);
        entries_.push_back({clean, static_cast<std::uint32_t>(info.utf16Units), info.latin1});
        widths_.push_back(info.width);
        width = info.width;
        return idx;
    }

    std::uint32_t references() const { return references_; }
    const std::vector<Entry>& entries() const { return entries_; }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> index_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> widths_;
    std::deque<std::string> cleaned_;  // texts that needed repair; a deque keeps them in place
    std::string scratch_;
    std::uint32_t references_ = 0;
};

// SST and its CONTINUE records, then EXTSST. globals holds the stream from offset 0, so its
// positions are stream positions.
void writeSst(Bytes& g, const SharedStrings& sst) {
    const auto& entries = sst.entries();
    const std::uint32_t unique = static_cast<std::uint32_t>(entries.size());
    // EXTSST: one bucket per dsst strings, at most 128 buckets, at least 8 strings per bucket.
    const std::uint32_t dsst = std::max<std::uint32_t>(8, unique / 128 + 1);
    struct Bucket {
        std::uint32_t streamPos;
        std::uint16_t recordOffset;
    };
    std::vector<Bucket> buckets;

    std::size_t record = g.begin(kSst);
    g.u32(sst.references());
    g.u32(unique);
    auto room = [&] { return kMaxRecordData - (g.size() - record - 4); };
    auto nextRecord = [&] {
        g.end(record);
        record = g.begin(kContinue);
    };

    std::u16string utf16;
    for (std::uint32_t i = 0; i < unique; ++i) {
        const auto& e = entries[i];
        const std::size_t unit = e.latin1 ? 1 : 2;
        // A string's header and its first character (a whole surrogate pair) stay together.
        if (room() < 3 + 2 * unit) nextRecord();
        if (i % dsst == 0) {
            buckets.push_back({static_cast<std::uint32_t>(g.size()),
                               static_cast<std::uint16_t>(g.size() - record)});
        }
        g.u16(static_cast<std::uint16_t>(e.units));
        g.u8(e.latin1 ? 0 : 1);
        utf16.clear();
        wd::AppendUtf16(e.text, utf16);
        std::size_t done = 0;
        while (done < utf16.size()) {
            std::size_t n = std::min(utf16.size() - done, room() / unit);
            // Never split a surrogate pair between two records.
            if (n > 0 && done + n < utf16.size() && utf16[done + n - 1] >= 0xD800 &&
                utf16[done + n - 1] <= 0xDBFF) {
                --n;
            }
            if (n == 0) {
                // The rest goes on in a CONTINUE record that repeats the character width.
                nextRecord();
                g.u8(e.latin1 ? 0 : 1);
                continue;
            }
            if (e.latin1) {
                std::uint8_t* p = g.grow(n);
                for (std::size_t k = 0; k < n; ++k)
                    p[k] = static_cast<std::uint8_t>(utf16[done + k]);
            } else {
                g.raw(utf16.data() + done, 2 * n);
            }
            done += n;
        }
    }
    g.end(record);

    const std::size_t ext = g.begin(kExtSst);
    g.u16(static_cast<std::uint16_t>(dsst));
    for (const Bucket& b : buckets) {
        g.u32(b.streamPos);
        g.u16(b.recordOffset);
        g.u16(0);
    }
    g.end(ext);
}

// One sheet's cell records and what its head needs to know.
struct Sheet {
    Bytes cells;
    std::uint32_t rows = 0;  // rows used, header included
    std::vector<std::size_t> widths;
    Bytes head;
    Bytes tail;
    std::size_t size() const { return head.size() + cells.size() + tail.size(); }
};

void putNumber(Bytes& b, std::uint32_t row, std::uint16_t col, double v) {
    std::uint8_t* p = b.grow(18);
    put16(p, kNumber);
    put16(p + 2, 14);
    put16(p + 4, static_cast<std::uint16_t>(row));
    put16(p + 6, col);
    put16(p + 8, kCellXf);
    std::memcpy(p + 10, &v, 8);
}

void putLabel(Bytes& b, std::uint32_t row, std::uint16_t col, std::uint16_t xf,
              std::uint32_t index) {
    std::uint8_t* p = b.grow(14);
    put16(p, kLabelSst);
    put16(p + 2, 10);
    put16(p + 4, static_cast<std::uint16_t>(row));
    put16(p + 6, col);
    put16(p + 8, xf);
    put32(p + 10, index);
}

void finishSheet(Sheet& s, std::size_t columns, bool first) {
    writeBof(s.head, 0x0010);
    s.head.record(kDefColWidth, {8, 0});
    for (std::size_t c = 0; c < columns; ++c) {
        const auto width =
            static_cast<std::uint16_t>(wd::ColumnWidthFor(s.widths[c]) * 256);  // 1/256 char
        s.head.u16(kColInfo);
        s.head.u16(12);
        s.head.u16(static_cast<std::uint16_t>(c));
        s.head.u16(static_cast<std::uint16_t>(c));
        s.head.u16(width);
        s.head.u16(kCellXf);
        s.head.u16(0);
        s.head.u16(0);
    }
    s.head.u16(kDimensions);
    s.head.u16(14);
    s.head.u32(0);
    s.head.u32(columns ? s.rows : 0);  // one past the last row
    s.head.u16(0);
    s.head.u16(static_cast<std::uint16_t>(columns));  // one past the last column
    s.head.u16(0);

    s.tail.u16(kWindow2);
    s.tail.u16(18);
    // Grid lines, headers, zeros, outline symbols; the first sheet selected and shown.
    s.tail.u16(first ? 0x06B6 : 0x00B6);
    for (std::uint16_t v : {0, 0, 64, 0, 0, 0, 0, 0}) s.tail.u16(v);
    s.tail.record(kEof, {});
}

// Writes the finished stream inside a compound file; on failure removes what it wrote.
void writeFile(const std::string& path, const Bytes& globals, const std::vector<Sheet>& sheets) {
    std::uint64_t streamBytes = globals.size();
    for (const Sheet& s : sheets) streamBytes += s.size();
    // Shorter streams would have to live in the mini stream; zeros after the last EOF are
    // what other writers pad with too.
    const std::uint64_t padding = streamBytes < 4096 ? 4096 - streamBytes : 0;
    streamBytes += padding;
    if (streamBytes > 0x7FFFF000) wd::ThrowCannotWrite(path, "文件过大");
    const CompoundLayout layout = PlanCompoundFile(streamBytes);
    const auto header = CompoundHeader(layout);
    const auto tail = CompoundTail(layout, streamBytes);
    const std::vector<std::uint8_t> zeros(
        padding + (std::uint64_t(layout.streamSectors) * kSectorSize - streamBytes), 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) wd::ThrowCannotWrite(path, std::strerror(errno));
    int error = 0;  // the first failure's errno
    auto failed = [&] {
        if (!error) error = errno ? errno : EIO;
    };
    auto put = [&](const void* p, std::size_t n) {
        errno = 0;
        if (!error && n && std::fwrite(p, 1, n, f) != n) failed();
    };
    put(header.data(), header.size());
    put(globals.data(), globals.size());
    for (const Sheet& s : sheets) {
        put(s.head.data(), s.head.size());
        put(s.cells.data(), s.cells.size());
        put(s.tail.data(), s.tail.size());
    }
    put(zeros.data(), zeros.size());
    put(tail.data(), tail.size());
    errno = 0;
    if (!error && std::fflush(f) != 0) failed();
    errno = 0;
    if (std::fclose(f) != 0) failed();
    if (error) {
        std::error_code ec;
        // Only a file of our own goes; a device such as /dev/full stays.
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
        wd::ThrowCannotWrite(path, std::strerror(error));
    }
}

}  // namespace

bool WriteXls(const std::string& path, const std::vector<WorkbookColumn>& columns,
              WorkbookRows& rows, const WorkbookProgress& progress) {
    const std::size_t ncols = columns.size();
    if (ncols > kMaxColumns) {
        throw WorkbookError("无法写入文件：" + path + "（Excel 97-2003 工作簿最多 256 列）");
    }
    wd::CheckWritable(path);

    const std::size_t total = rows.rowCount();
    const std::size_t sheetCount = wd::SheetCount(total, kRowsPerSheet);
    const std::size_t perSheet = kRowsPerSheet - 1;

    SharedStrings sst;
    std::vector<Sheet> sheets(sheetCount);
    std::vector<WorkbookCell> cells(ncols);
    std::size_t done = 0;
    for (std::size_t si = 0; si < sheetCount; ++si) {
        Sheet& sheet = sheets[si];
        const std::size_t first = si * perSheet;
        const std::size_t last = std::min(total, first + perSheet);
        sheet.widths.assign(ncols, 0);
        // Room for a typical sheet at once; a wide sheet of mostly empty cells grows as needed.
        sheet.cells.reserve(std::min<std::size_t>((last - first + 1) * ncols * 16, 32u << 20));
        for (std::size_t c = 0; c < ncols; ++c) {
            if (columns[c].caption.empty()) continue;
            std::size_t width = 0;
            const std::uint32_t idx = sst.add(columns[c].caption, width);
            putLabel(sheet.cells, 0, static_cast<std::uint16_t>(c), kHeaderXf, idx);
            sheet.widths[c] = width;
        }
        std::uint32_t row = 1;
        for (std::size_t r = first; r < last; ++r, ++row) {
            std::fill(cells.begin(), cells.end(), WorkbookCell{});
            rows.readRow(r, cells);
            for (std::size_t c = 0; c < ncols; ++c) {
                const WorkbookCell& cell = cells[c];
                std::size_t width = 0;
                if (const double* v = std::get_if<double>(&cell)) {
                    if (!std::isfinite(*v)) continue;  // no such value in a cell
                    putNumber(sheet.cells, row, static_cast<std::uint16_t>(c), *v);
                    width = wd::NumberWidth(*v);
                } else if (const std::string* s = std::get_if<std::string>(&cell)) {
                    if (s->empty()) continue;
                    const std::uint32_t idx = sst.add(*s, width);
                    putLabel(sheet.cells, row, static_cast<std::uint16_t>(c), kCellXf, idx);
                } else {
                    continue;
                }
                if (width > sheet.widths[c]) sheet.widths[c] = width;
            }
            ++done;
            if (progress && done % wd::kProgressStep == 0 && !progress(done, total)) return false;
        }
        sheet.rows = row;
        finishSheet(sheet, ncols, si == 0);
    }
    if (progress && !progress(total, total)) return false;

    Bytes globals;
    writeGlobalsHead(globals);
    std::vector<std::size_t> boundSheetAt;
    for (std::size_t si = 0; si < sheetCount; ++si) {
        const std::string name = wd::SheetName(si);
        const std::size_t start = globals.begin(kBoundSheet);
        boundSheetAt.push_back(globals.size());
        globals.u32(0);  // stream position of the sheet's BOF, patched below
        globals.u8(0);   // visible
        globals.u8(0);   // worksheet
        globals.u8(static_cast<std::uint8_t>(name.size()));
        globals.u8(0);  // 8-bit characters
        globals.raw(name.data(), name.size());
        globals.end(start);
    }
    writeSst(globals, sst);
    globals.record(kEof, {});

    std::uint64_t offset = globals.size();
    for (std::size_t si = 0; si < sheetCount; ++si) {
        put32(globals.at(boundSheetAt[si]), static_cast<std::uint32_t>(offset));
        offset += sheets[si].size();
    }
    writeFile(path, globals, sheets);
    return true;
}

}  // namespace korvell::framework
