// Export figures: a full Excel 97-2003 sheet (65,536 rows with the header, 10 columns of texts
// and numbers) written by the program's own .xls writer, against libxlsxwriter writing the
// same cells to .xlsx. Goal: .xls not slower.
//   korvell_bench --benchmark_filter=Workbook

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/export/workbook.h"
#include "framework/export/xls_writer.h"
#include "framework/export/xlsx_writer.h"

using namespace korvell::framework;

namespace {

constexpr std::size_t kRows = 65535;  // plus the header: one full sheet

// Order lines as a list shows them: an order number per row, repeated colours, sizes and
// materials, quantities and prices, a remark on some rows.
WorkbookRows& benchRows() {
    static WorkbookRowsInMemory rows([] {
        static const char* const kColours[] = {"藏青", "红色", "白色", "黑色", "米白", "灰色"};
        static const char* const kSizes[] = {"S", "M", "L", "XL", "XXL"};
        std::vector<std::vector<WorkbookCell>> table;
        table.reserve(kRows);
        for (std::size_t r = 0; r < kRows; ++r) {
            std::vector<WorkbookCell> row;
            row.emplace_back("KV2024-" + std::to_string(100000 + r));
            row.emplace_back(kColours[r % 6]);
            row.emplace_back(kSizes[r % 5]);
            row.emplace_back("精梳棉针织面料 " + std::to_string(r % 40));
            row.emplace_back(double(r % 500 + 1));
            row.emplace_back(12.5 + double(r % 97) * 0.35);
            row.emplace_back(double(r % 500 + 1) * (12.5 + double(r % 97) * 0.35));
            row.emplace_back(double(20240101 + r % 28));
            row.emplace_back(0.03);
            if (r % 3 == 0)
                row.emplace_back("加急，先发" + std::to_string(r % 11) + "色");
            else
                row.emplace_back();
            table.push_back(std::move(row));
        }
        return table;
    }());
    return rows;
}

const std::vector<WorkbookColumn> kColumns = {{"订单号"}, {"颜色"}, {"尺码"}, {"材料名称"},
                                              {"数量"},   {"单价"}, {"金额"}, {"日期"},
                                              {"损耗"},   {"备注"}};

std::string outputFile(const char* extension) {
    auto dir = std::filesystem::temp_directory_path() / "korvell-bench";
    std::filesystem::create_directories(dir);
    return (dir / ("export_" + std::to_string(::getpid()) + "." + extension)).string();
}

void BM_WorkbookXls(benchmark::State& state) {
    WorkbookRows& rows = benchRows();
    const std::string path = outputFile("xls");
    for (auto _ : state) WriteXls(path, kColumns, rows);
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_WorkbookXlsx(benchmark::State& state) {
    WorkbookRows& rows = benchRows();
    const std::string path = outputFile("xlsx");
    for (auto _ : state) WriteXlsx(path, kColumns, rows);
    state.counters["bytes"] = double(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_WorkbookXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkbookXlsx)->Unit(benchmark::kMillisecond);
