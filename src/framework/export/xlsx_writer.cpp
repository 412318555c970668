#include "framework/export/xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "db/runtime_library.h"

namespace korvell::framework {

namespace wd = workbook_detail;

namespace {

// The library is opened on the first export, not linked: it brings minizip and OpenSSL's
// libcrypto with it, and loading those at every start-up costs the program time it only needs
// when someone writes a workbook.
constexpr const char* kXlsxWriterFile = "libxlsxwriter.so.4";

// clang-format off
#define KORVELL_XLSX_FUNCTIONS(X)                                                              \
    X(format_set_align) X(format_set_bold) X(lxw_strerror) X(lxw_workbook_free)                \
    X(workbook_add_format) X(workbook_add_worksheet) X(workbook_close) X(workbook_new_opt)     \
    X(worksheet_set_column) X(worksheet_write_number) X(worksheet_write_string)
// clang-format on

struct XlsxApi {
#define KORVELL_XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    KORVELL_XLSX_FUNCTIONS(KORVELL_XLSX_MEMBER)
#undef KORVELL_XLSX_MEMBER
};

// Opens the library and resolves every function; WorkbookError naming the package when it
// cannot.
void* openXlsxWriter(const char* file, XlsxApi& api) {
    std::string failure;
    void* handle = db::OpenRuntimeLibrary(
        file,
        [&](auto symbol) {
#define KORVELL_XLSX_RESOLVE(name) api.name = reinterpret_cast<decltype(api.name)>(symbol(#name));
            KORVELL_XLSX_FUNCTIONS(KORVELL_XLSX_RESOLVE)
#undef KORVELL_XLSX_RESOLVE
        },
        failure);
    if (!handle)
        throw WorkbookError("Excel 文件写出库未安装（libxlsxwriter4），不能导出 .xlsx 文件。\n" +
                            failure);
    return handle;
}

// Loaded on the first export and kept for the life of the process; a failed load is tried
// again next time (the package may have been installed meanwhile).
struct LoadedXlsxWriter {
    XlsxApi api;
    void* handle;
    LoadedXlsxWriter() : handle(openXlsxWriter(kXlsxWriterFile, api)) {}
};

const XlsxApi& xlsx() {
    static LoadedXlsxWriter loaded;
    return loaded.api;
}

// Owns the workbook until it is closed; a workbook given up on is freed without writing.
class WorkbookHandle {
  public:
    explicit WorkbookHandle(lxw_workbook* wb) : wb_(wb) {}
    ~WorkbookHandle() {
        if (!wb_) return;
        // Freeing the workbook leaves the temporary file of each constant-memory sheet open.
        for (lxw_worksheet* ws : sheets_) {
            if (ws->optimize_tmpfile) std::fclose(ws->optimize_tmpfile);
            ws->optimize_tmpfile = nullptr;
        }
        xlsx().lxw_workbook_free(wb_);
    }
    WorkbookHandle(const WorkbookHandle&) = delete;
    WorkbookHandle& operator=(const WorkbookHandle&) = delete;
    lxw_workbook* get() const { return wb_; }
    lxw_worksheet* addSheet(const std::string& name) {
        lxw_worksheet* ws = xlsx().workbook_add_worksheet(wb_, name.c_str());
        if (ws) sheets_.push_back(ws);
        return ws;
    }
    lxw_error close() {
        lxw_workbook* wb = wb_;
        wb_ = nullptr;
        return xlsx().workbook_close(wb);  // frees the workbook whatever the outcome
    }

  private:
    lxw_workbook* wb_;
    std::vector<lxw_worksheet*> sheets_;
};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Excel reads "_xHHHH_" in a text as an escaped character (that is how control characters are
// stored). A text holding such a sequence literally gets its underscore escaped as "_x005F_",
// as Excel itself does, so that it reads back as typed.
std::string_view protectEscapes(std::string_view text, std::string& out) {
    auto escapeAt = [&](std::size_t i) {
        return text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) &&
               isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_';
    };
    std::size_t i = text.find("_x");
    while (i != std::string_view::npos && !escapeAt(i)) i = text.find("_x", i + 1);
    if (i == std::string_view::npos) return text;
    out.assign(text.substr(0, i));
    for (; i < text.size(); ++i) {
        if (escapeAt(i)) out += "_x005F";
        out += text[i];
    }
    return out;
}

// Writes a clean text; one that escaping made too long for a cell goes in unescaped.
void writeText(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, std::string_view clean,
               lxw_format* format, std::string& scratch) {
    // Both possible views end in a NUL: a std::string's own text or the scratch.
    const std::string_view text = protectEscapes(clean, scratch);
    if (xlsx().worksheet_write_string(ws, row, col, text.data(), format) ==
            LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED &&
        text.data() != clean.data()) {
        xlsx().worksheet_write_string(ws, row, col, std::string(clean).c_str(), format);
    }
}

}  // namespace

bool WriteXlsx(const std::string& path, const std::vector<WorkbookColumn>& columns,
               WorkbookRows& rows, const WorkbookProgress& progress) {
    return xlsx_detail::WriteXlsxSheets(path, columns, rows, progress, xlsx_detail::kRowsPerSheet);
}

void xlsx_detail::CheckXlsxWriterLibrary(const char* file) {
    XlsxApi api;
    ::dlclose(openXlsxWriter(file ? file : kXlsxWriterFile, api));
}

bool xlsx_detail::WriteXlsxSheets(const std::string& path,
                                  const std::vector<WorkbookColumn>& columns, WorkbookRows& rows,
                                  const WorkbookProgress& progress, std::size_t rowsPerSheet) {
    rowsPerSheet = std::clamp<std::size_t>(rowsPerSheet, 2, kRowsPerSheet);
    const std::size_t ncols = columns.size();
    if (ncols > xlsx_detail::kMaxColumns) {
        throw WorkbookError("无法写入文件：" + path + "（工作簿最多 16384 列）");
    }
    wd::CheckWritable(path);

    // Constant memory: every row goes to a temporary file as soon as the next row starts.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const XlsxApi& api = xlsx();
    WorkbookHandle wb(api.workbook_new_opt(path.c_str(), &options));
    if (!wb.get()) wd::ThrowCannotWrite(path);
    lxw_format* header = api.workbook_add_format(wb.get());
    api.format_set_bold(header);
    api.format_set_align(header, LXW_ALIGN_CENTER);

    const std::size_t total = rows.rowCount();
    const std::size_t sheetCount = wd::SheetCount(total, rowsPerSheet);
    const std::size_t perSheet = rowsPerSheet - 1;
    std::vector<WorkbookCell> cells(ncols);
    std::vector<std::size_t> widths(ncols);
    std::string scratch, escaped;
    std::size_t done = 0;
    for (std::size_t si = 0; si < sheetCount; ++si) {
        lxw_worksheet* ws = wb.addSheet(wd::SheetName(si));
        if (!ws) wd::ThrowCannotWrite(path);
        std::fill(widths.begin(), widths.end(), 0);
        for (std::size_t c = 0; c < ncols; ++c) {
            if (columns[c].caption.empty()) continue;
            const std::string text(wd::CleanText(columns[c].caption, scratch));
            writeText(ws, 0, static_cast<lxw_col_t>(c), text, header, escaped);
            widths[c] = wd::MeasureText(text).width;
        }
        const std::size_t first = si * perSheet;
        const std::size_t last = std::min(total, first + perSheet);
        lxw_row_t row = 1;
        for (std::size_t r = first; r < last; ++r, ++row) {
            std::fill(cells.begin(), cells.end(), WorkbookCell{});
            rows.readRow(r, cells);
            for (std::size_t c = 0; c < ncols; ++c) {
                const auto col = static_cast<lxw_col_t>(c);
                std::size_t width = 0;
                if (const double* v = std::get_if<double>(&cells[c])) {
                    if (!std::isfinite(*v)) continue;
                    api.worksheet_write_number(ws, row, col, *v, nullptr);
                    width = wd::NumberWidth(*v);
                } else if (const std::string* s = std::get_if<std::string>(&cells[c])) {
                    if (s->empty()) continue;
                    const std::string_view text = wd::CleanText(*s, scratch);
                    writeText(ws, row, col, text, nullptr, escaped);
                    width = wd::MeasureText(text).width;
                }
                widths[c] = std::max(widths[c], width);
            }
            ++done;
            if (progress && done % wd::kProgressStep == 0 && !progress(done, total)) return false;
        }
        for (std::size_t c = 0; c < ncols; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            api.worksheet_set_column(ws, col, col, wd::ColumnWidthFor(widths[c]), nullptr);
        }
    }
    if (progress && !progress(total, total)) return false;

    const lxw_error err = wb.close();
    if (err != LXW_NO_ERROR) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
        wd::ThrowCannotWrite(path, api.lxw_strerror(err));
    }
    return true;
}

}  // namespace korvell::framework
