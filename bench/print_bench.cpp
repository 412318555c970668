// A 2,000-line plan sheet to PDF: the plan read from an embedded database, laid out and written
// by the program's renderer (offscreen), as 打印计划 and korvell-pdf do. Goal: under 50 ms a page.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/quoting.h"
#include "framework/print_renderer_window.h"
#include "plans/plan_sheet.h"
#include "schema/schema.h"

using namespace korvell;

namespace {

// Times one plan sheet on its way from database rows to a PDF file, first as a registered
// benchmark and then in five further runs from which main prints a verdict. Both go through one
// shared Fixture, created at the first call of fixture(), so the rows are inserted once and each
// run reads them again and writes to the same PDF path. The QGuiApplication in main has to exist
// before any run, because the renderer draws through Qt.
constexpr const char* kOrder = "KZD202601001";
constexpr int kLines = 2000;
constexpr double kGoalMsPerPage = 50;

struct Fixture {
    std::string dbPath, pdfPath;
    std::unique_ptr<db::Connection> conn;

    Fixture() {
        const auto dir = std::filesystem::temp_directory_path() / "korvell-bench";
        std::filesystem::create_directories(dir);
        const std::string tag = "print_" + std::to_string(::getpid());
        dbPath = (dir / (tag + ".db")).string();
        pdfPath = (dir / (tag + ".pdf")).string();
        std::filesystem::remove(dbPath);
        conn = db::Connection::openSqlite(dbPath);
        schema::createSchema(*conn);
        // The number is spelled out here and must equal kOrder, which the plan lines and the query
        // use.
        conn->exec("insert into xsdd (djh, dhkh, pm) values ('KZD202601001', 'DH-1', '针织开衫')");
        // One transaction around the loop, so 2,000 inserts cost a single commit.
        conn->begin();
        for (int i = 1; i <= kLines; ++i)
            conn->exec("insert into jhbs (ddh, jhlx, mc, bw, ys, cm, dh, ddsl, sl) values ('" +
                       std::string(kOrder) + "', '面料', " +
                       db::quoteLiteral("精梳棉汗布" + std::to_string(i)) +
                       ", '大身', '藏青', 'XL', 0.3125, 1200, " + std::to_string(i * 3.75) + ")");
        conn->commit();
    }
    ~Fixture() {
        // Closes the database before its file is deleted.
        conn.reset();
        std::filesystem::remove(dbPath);
        std::filesystem::remove(pdfPath);
    }

    // One sheet to PDF; its page count.
    int run() {
        // Remains 0 if WritePdf sets no count, and main then reports MISSED.
        int pages = 0;
        const framework::PrintDocument doc = plans::PlanSheet(*conn, kOrder, "面料");
        framework::WritePdf(doc, QString::fromStdString(pdfPath), &pages);
        return pages;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PlanSheet2000LinesToPdf(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) pages = fixture().run();
    state.counters["pages"] = pages;
    // The rate divides pages by elapsed seconds and the inversion turns that over, giving seconds
    // per page: 40 pages in each of 10 iterations over 8 s make 0.02, or 20 ms.
    state.counters["ms_per_page"] =
        benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanSheet2000LinesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is built; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees only the program name, leaving the benchmark flags to Initialize. It holds this
    // count by reference, so the variable must outlive app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The verdict on the median of five runs, wall-clock time; the processor time beside it
    // shows how much of that was waiting on a busy machine.
    std::vector<double> ms, cpuMs;
    int pages = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        pages = fixture().run();
        cpuMs.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    // The two lists are sorted separately, so the medians at index 2 may come from different runs.
    std::sort(ms.begin(), ms.end());
    std::sort(cpuMs.begin(), cpuMs.end());
    const double perPage = pages > 0 ? ms[2] / pages : 0;
    std::printf(
        "plan sheet of %d lines: %d pages in %.1f ms (%.1f ms of processor time), "
        "%.2f ms a page (goal < %.0f ms): %s\n",
        kLines, pages, ms[2], cpuMs[2], perPage, kGoalMsPerPage,
        pages > 0 && perPage < kGoalMsPerPage ? "MET" : "MISSED");
    return 0;
}
