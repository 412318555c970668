#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvell::framework {

// A sheet as the export sees it, independent of any grid widget: column captions and rows of
// cells that are empty, a number or a text (UTF-8).
struct WorkbookColumn {
    std::string caption;
};

using WorkbookCell = std::variant<std::monostate, double, std::string>;

// Where the rows come from. The writers ask for one row at a time, in order, so a list of
// 100,000 rows is never copied as a whole.
class WorkbookRows {
  public:
    virtual ~WorkbookRows() = default;
    virtual std::size_t rowCount() const = 0;
    // Fills the cells of row `row`. `cells` arrives sized to the column count, every cell
    // empty; a cell left empty is written as an empty cell.
    virtual void readRow(std::size_t row, std::vector<WorkbookCell>& cells) = 0;
};

// Rows held in memory (short rows are padded with empty cells, long ones cut).
class WorkbookRowsInMemory final : public WorkbookRows {
  public:
    explicit WorkbookRowsInMemory(std::vector<std::vector<WorkbookCell>> rows)
        : rows_(std::move(rows)) {}
    std::size_t rowCount() const override { return rows_.size(); }
    void readRow(std::size_t row, std::vector<WorkbookCell>& cells) override;

  private:
    std::vector<std::vector<WorkbookCell>> rows_;
};

// Rows produced by a function, e.g. read from a dataset on demand.
class WorkbookRowsFromFunction final : public WorkbookRows {
  public:
    using Reader = std::function<void(std::size_t row, std::vector<WorkbookCell>& cells)>;
    WorkbookRowsFromFunction(std::size_t count, Reader reader)
        : count_(count), reader_(std::move(reader)) {}
    std::size_t rowCount() const override { return count_; }
    void readRow(std::size_t row, std::vector<WorkbookCell>& cells) override {
        reader_(row, cells);
    }

  private:
    std::size_t count_;
    Reader reader_;
};

// Called now and then during an export with the number of rows written so far and the total;
// returning false stops the export (the writer then leaves no file behind and returns false).
using WorkbookProgress = std::function<bool(std::size_t done, std::size_t total)>;

// A workbook that could not be written. what() is the message for the person, naming the file.
class WorkbookError : public std::runtime_error {
  public:
    explicit WorkbookError(const std::string& message) : std::runtime_error(message) {}
};

enum class WorkbookFormat { Xls, Xlsx };

// The save dialog's choices; the second one makes the export write .xlsx.
inline constexpr std::string_view kXlsFilterCaption = "Excel 97-2003 工作簿 (*.xls)";
inline constexpr std::string_view kXlsxFilterCaption = "Excel 工作簿 (*.xlsx)";

// "xls" or "xlsx".
std::string_view WorkbookExtension(WorkbookFormat format);

// The file name to write for a name the person typed: the extension (given with or without
// its dot) is appended unless the name already ends with it, letter case ignored, so "a.XLS"
// stays "a.XLS" and "a" becomes "a.xls".
std::string ExportFileName(std::string_view typed, std::string_view extension);

// Writes the sheet in the given format: WriteXls or WriteXlsx. Returns false when the progress
// callback stopped it; throws WorkbookError when the file cannot be written.
bool WriteWorkbook(WorkbookFormat format, const std::string& path,
                   const std::vector<WorkbookColumn>& columns, WorkbookRows& rows,
                   const WorkbookProgress& progress = {});

// Pieces shared by the two writers.
namespace workbook_detail {

// Texts longer than this (in UTF-16 units) are cut: a cell of either format holds no more.
inline constexpr std::size_t kMaxTextUnits = 32767;
// How many rows pass between two progress calls.
inline constexpr std::size_t kProgressStep = 4096;

// "无法写入文件：<path>", with the system's reason when there is one.
[[noreturn]] void ThrowCannotWrite(const std::string& path, const std::string& reason = {});

// Fails early, before any work, when path cannot be created or overwritten. Leaves an
// existing file as it was and removes a probe file it created.
void CheckWritable(const std::string& path);

// Number of sheets for `dataRows` rows when a sheet holds `rowsPerSheet` rows, header included.
// At least one: an empty list still gives a sheet with its header.
std::size_t SheetCount(std::size_t dataRows, std::size_t rowsPerSheet);

// "Sheet1", "Sheet2", ...
std::string SheetName(std::size_t index);

// text as valid UTF-8 (each malformed byte becomes U+FFFD) of at most kMaxTextUnits UTF-16
// units, never ending in half a character. Returns text itself (no copy) when it already is.
std::string_view CleanText(std::string_view text, std::string& scratch);

// Walks clean UTF-8 and reports what both writers need to know about a text.
struct TextInfo {
    std::size_t utf16Units = 0;  // length in UTF-16 units
    bool latin1 = true;          // every character below U+0100 (BIFF's compressed form)
    std::size_t width = 0;       // display width in character cells, wide characters as 2
};
TextInfo MeasureText(std::string_view cleanUtf8);

// Appends clean UTF-8 as UTF-16 code units.
void AppendUtf16(std::string_view cleanUtf8, std::u16string& out);

// Approximate display width of a number in the General format, in character cells.
std::size_t NumberWidth(double value);

// A column width for the widest content seen, in character cells, kept within sane limits.
double ColumnWidthFor(std::size_t widestContent);

}  // namespace workbook_detail

}  // namespace korvell::framework
