// A 2,000-line plan sheet to PDF: the plan read from an embedded database, laid out and written
// by the program's renderer (offscreen), as 打印计划 and korvell-pdf do; beside it a purchase
// order of 200 priced lines and a receipt slip, under the company's full head with its logo.
// Goal: under 50 ms a page.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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
#include "flow/flow_documents.h"
#include "framework/print/print_document.h"
#include "framework/print/print_renderer_window.h"
#include "plans/plan_sheet.h"
#include "schema/schema.h"

using namespace korvell;

namespace {

constexpr const char* kOrder = "KZD202601001";
constexpr int kLines = 2000;
constexpr int kPurchaseLines = 200;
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
        conn->exec("insert into xsdd (djh, dhkh, pm) values ('KZD202601001', 'DH-1', '针织开衫')");
        conn->begin();
        for (int i = 1; i <= kLines; ++i)
            conn->exec("insert into jhbs (ddh, jhlx, mc, bw, ys, cm, dh, ddsl, sl) values ('" +
                       std::string(kOrder) + "', '面料', " +
                       db::quoteLiteral("精梳棉汗布" + std::to_string(i)) +
                       ", '大身', '藏青', 'XL', 0.3125, 1200, " + std::to_string(i * 3.75) + ")");
        // The company's head with a logo, a supplier, 200 priced entries and a receipt.
        QImage logo(240, 120, QImage::Format_RGB32);
        logo.fill(QColor(0x1A, 0x30, 0x70));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        const std::vector<std::pair<const char*, std::string>> profile = {
            {"单位地址", "浙江省杭州市萧山区建设一路88号"},
            {"联系电话", "0571-8266 1234"},
            {"电子邮件", "office@example.com"},
            {"开户银行", "工商银行萧山支行"},
            {"单位标志", framework::Base64Encode(std::string(png.constData(), png.size()))},
            {"送货地址", "萧山原料仓库"},
            {"采购条款", "货到验收合格后付款。"}};
        for (const auto& [name, value] : profile)
            conn->exec("insert into xtsz (xmm, xmz) values (" + db::quoteLiteral(name) + ", " +
                       db::quoteLiteral(value) + ")");
        conn->exec("insert into gysda (gysbm, gysmc) values ('G01', '东方纺织')");
        conn->exec(
            "insert into clda (clbm, clmc, clgg, dw) values ('M001', '精梳棉汗布', '40S', "
            "'米'), ('A001', '树脂纽扣', '18L', '个')");
        for (int i = 1; i <= kPurchaseLines; ++i)
            conn->exec(std::string("insert into mfljh (ddh, dylx, dyjd, clbm, mf, kz, ys, gysbm, "
                                   "sl, dj, jhdhrq) values ('") +
                       kOrder + "', '经销面料', '订货', '" + (i % 3 ? "M001" : "A001") +
                       "', '180', '220', '藏青', 'G01', " + std::to_string(i * 12.5) + ", " +
                       std::to_string(20 + i % 9) + ".35, '2026-02-01')");
        conn->exec("insert into mflrk (jhbsid, ddh, dylx, sl, rkrq, djbh) values ('1', '" +
                   std::string(kOrder) + "', '经销面料', 120, '2026-02-03', 'RK2026020001')");
        conn->commit();
    }
    ~Fixture() {
        conn.reset();
        std::filesystem::remove(dbPath);
        std::filesystem::remove(pdfPath);
    }

    // One document to PDF; its page count.
    int write(const framework::PrintDocument& doc) {
        int pages = 0;
        framework::WritePdf(doc, QString::fromStdString(pdfPath), &pages);
        return pages;
    }
    int run() { return write(plans::PlanSheet(*conn, kOrder, "面料")); }
    int purchase() { return write(flow::PurchaseOrder(*conn, kOrder, "G01")); }
    int slip() { return write(flow::StockSlip(*conn, flow::kStockIn, "1")); }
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

void BM_PurchaseOrder200LinesToPdf(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) pages = fixture().purchase();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PurchaseOrder200LinesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReceiptSlipToPdf(benchmark::State& state) {
    for (auto _ : state) fixture().slip();
}
BENCHMARK(BM_ReceiptSlipToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The verdict on the median of five runs, wall-clock time; the processor time beside it
    // shows how much of that was waiting on a busy machine.
    bool met = true;
    auto verdict = [&](const char* what, int (Fixture::*print)()) {
        std::vector<double> ms, cpuMs;
        int pages = 0;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpuStart = std::clock();
            pages = (fixture().*print)();
            cpuMs.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(ms.begin(), ms.end());
        std::sort(cpuMs.begin(), cpuMs.end());
        const double perPage = pages > 0 ? ms[2] / pages : 0;
        const bool ok = pages > 0 && perPage < kGoalMsPerPage;
        met = met && ok;
        std::printf(
            "%s: %d pages in %.1f ms (%.1f ms of processor time), "
            "%.2f ms a page (goal < %.0f ms): %s\n",
            what, pages, ms[2], cpuMs[2], perPage, kGoalMsPerPage, ok ? "MET" : "MISSED");
    };
    verdict("plan sheet of 2000 lines", &Fixture::run);
    verdict("purchase order of 200 priced lines", &Fixture::purchase);
    verdict("receipt slip", &Fixture::slip);
    std::printf("print goal: %s\n", met ? "MET" : "MISSED");
    return 0;
}
