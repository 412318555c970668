#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/export/workbook.h"

namespace korvell::framework {

// Writes an Excel 97-2003 workbook (BIFF8 records in a compound file): a header row of the
// captions, then the rows; texts through the shared string table, numbers as doubles, empty
// cells left out. A sheet holds at most 65,536 rows with its header; more rows continue on
// further sheets, each starting with the header again. Returns false when `progress` stopped
// it (no file is left behind then); throws WorkbookError when the file cannot be written.
bool WriteXls(const std::string& path, const std::vector<WorkbookColumn>& columns,
              WorkbookRows& rows, const WorkbookProgress& progress = {});

namespace xls_detail {

inline constexpr std::size_t kRowsPerSheet = 65536;
inline constexpr std::size_t kMaxColumns = 256;

// Where everything sits in the compound file (512-byte sectors, numbered after the header):
// the Workbook stream from sector 0, then one directory sector, the FAT sectors and the DIFAT
// sectors that list FAT sectors beyond the 109 the header holds.
struct CompoundLayout {
    std::uint32_t streamSectors = 0;
    std::uint32_t directorySector = 0;
    std::uint32_t firstFatSector = 0;
    std::uint32_t fatSectors = 0;
    std::uint32_t firstDifatSector = 0;
    std::uint32_t difatSectors = 0;
    std::uint32_t totalSectors = 0;
};

CompoundLayout PlanCompoundFile(std::uint64_t streamBytes);

// The 512-byte header, and the sectors after the stream (directory, FAT, DIFAT) for a Workbook
// stream of streamBytes bytes.
std::vector<std::uint8_t> CompoundHeader(const CompoundLayout& layout);
std::vector<std::uint8_t> CompoundTail(const CompoundLayout& layout, std::uint64_t streamBytes);

}  // namespace xls_detail

}  // namespace korvell::framework
