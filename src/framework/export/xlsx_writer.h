#pragma once

#include <string>
#include <vector>

#include "framework/export/workbook.h"

namespace korvell::framework {

// Writes an Excel workbook (.xlsx) through libxlsxwriter, laid out as WriteXls lays out .xls:
// a header row, then the rows; more than 1,048,576 rows (header included) continue on further
// sheets. Returns false when `progress` stopped it (no file is left behind then); throws
// WorkbookError when the file cannot be written.
bool WriteXlsx(const std::string& path, const std::vector<WorkbookColumn>& columns,
               WorkbookRows& rows, const WorkbookProgress& progress = {});

namespace xlsx_detail {
inline constexpr std::size_t kRowsPerSheet = 1048576;
inline constexpr std::size_t kMaxColumns = 16384;
// WriteXlsx with another sheet size, so that the continuation onto further sheets can be
// exercised without a million rows.
bool WriteXlsxSheets(const std::string& path, const std::vector<WorkbookColumn>& columns,
                     WorkbookRows& rows, const WorkbookProgress& progress,
                     std::size_t rowsPerSheet);
// Opens libxlsxwriter (or `file`) and closes it again; WorkbookError naming the package when
// it is missing. The program opens the library on the first export only.
void CheckXlsxWriterLibrary(const char* file = nullptr);
}  // namespace xlsx_detail

}  // namespace korvell::framework
