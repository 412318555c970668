// 整单汇报 figures: saving one stage of an order with a 40 × 40 matrix (1,600 reports in one
// transaction, after the limits are checked again under the order's key) and loading the
// dialog's figures (the matrix, its route and every report of the order). Goals, printed after
// the table with MET or MISSED: saving within 200 ms and loading within 100 ms, each backend.
//   korvell_bench --benchmark_filter=StageReport
// Set KORVELL_BENCH_PG to a libpq conninfo to include PostgreSQL.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/quoting.h"
#include "framework/dialogs.h"
#include "framework/screen.h"
#include "progress/process_reports.h"
#include "progress/stage_report.h"
#include "schema/schema.h"
#include "state/comma_list.h"
#include "state/data_module.h"
#include "state/shared_state.h"

using namespace korvell;

namespace {

constexpr int kSide = 40;
const char* kOrder = "KZD202403001";

// Answers 是 to every question; any error ends the benchmark.
class YesDialogs : public framework::Dialogs {
  public:
    void message(const std::string& text, const std::string&, framework::Icon) override {
        throw std::runtime_error(text);
    }
    framework::Answer ask(const std::string&, const std::string&, framework::Icon,
                          framework::Buttons) override {
        return framework::Answer::Yes;
    }
    void error(const std::string& text) override { throw std::runtime_error(text); }
    std::optional<std::string> saveFileName(const std::vector<framework::FileFilter>&,
                                            int*) override {
        return std::nullopt;
    }
    bool runModal(framework::ScreenModel&) override { return false; }
    framework::Progress* beginProgress(const std::string&, std::size_t) override { return nullptr; }
    void endProgress() override {}
};

const char* pgInfo() {
    const char* v = std::getenv("KORVELL_BENCH_PG");
    return (v && *v) ? v : nullptr;
}

std::string pgSchema() {
    return "kb_stages_" + std::to_string(::getpid());
}

// A fresh database with an order of 40 sizes × 40 colours, a route of six stages, and the first
// stage already reported for every cell.
struct StageBench {
    db::Backend backend;
    std::string sqlitePath;
    state::SharedState shared;
    state::DataModule dm;
    YesDialogs dialogs;
    framework::AppContext ctx{shared, dm, dialogs};

    explicit StageBench(db::Backend b) : backend(b) {
        std::unique_ptr<db::Connection> conn;
        if (b == db::Backend::SQLite) {
            auto dir = std::filesystem::temp_directory_path() / "korvell-bench";
            std::filesystem::create_directories(dir);
            sqlitePath = (dir / ("stages_" + std::to_string(::getpid()) + ".db")).string();
            for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(sqlitePath + s);
            conn = db::Connection::openSqlite(sqlitePath);
        } else {
            conn = db::Connection::openPostgres(pgInfo());
            conn->execNative("DROP SCHEMA IF EXISTS " + pgSchema() + " CASCADE");
            conn->execNative("CREATE SCHEMA " + pgSchema());
            conn->execNative("SET search_path TO " + pgSchema());
        }
        schema::createSchema(*conn);
        dm.open(std::move(conn));
        shared.WorkstationName = "BENCH";
        shared.CurrentUserName = "张三";
        seed();
    }

    ~StageBench() {
        try {
            if (backend == db::Backend::PostgreSQL)
                dm.conn().execNative("DROP SCHEMA IF EXISTS " + pgSchema() + " CASCADE");
        } catch (...) {
        }
        dm.close();
        if (!sqlitePath.empty())
            for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(sqlitePath + s);
    }

    void seed() {
        db::Connection& c = dm.conn();
        std::vector<std::string> sizes, colours;
        for (int i = 0; i < kSide; ++i) {
            sizes.push_back("码" + std::to_string(i + 1));
            colours.push_back("色 " + std::to_string(i + 1));
        }
        db::Transaction tx(c);
        c.exec("insert into xsdd (djh, rq, dhkh, pm, hbtbt, hbt, lbt) values (" +
               db::quoteLiteral(kOrder) + ", '2024-03-01', 'DH-40', '针织T恤', '尺码', " +
               db::quoteLiteral(state::writeCommaList(sizes)) + ", " +
               db::quoteLiteral(state::writeCommaList(colours)) + ")");
        int px = 0;
        for (const char* stage : {"裁剪", "缝制", "整烫", "检验", "包装", "装箱"})
            c.exec("insert into ddlc (ddh, px, lc) values (" + db::quoteLiteral(kOrder) + ", " +
                   std::to_string(++px) + ", " + db::quoteLiteral(stage) + ")");
        for (const std::string& s : sizes)
            for (const std::string& col : colours) {
                c.exec("insert into xsdds (djh, hbt, lbt, sl) values (" + db::quoteLiteral(kOrder) +
                       ", " + db::quoteLiteral(s) + ", " + db::quoteLiteral(col) + ", 100)");
                c.exec("insert into cylc (ddh, hbt, lbt, dyjd, sl) values (" +
                       db::quoteLiteral(kOrder) + ", " + db::quoteLiteral(s) + ", " +
                       db::quoteLiteral(col) + ", '裁剪', 100)");
            }
        tx.commit();
    }

    std::unique_ptr<progress::TFzdhb> shown() {
        shared.PickResult = kOrder;
        shared.StageList = progress::TFcylchb::StagesOf(dm.QRead(), kOrder);
        auto d = std::make_unique<progress::TFzdhb>(ctx);
        d->FormShow();
        return d;
    }
};

void stageSave(benchmark::State& state, db::Backend backend) {
    StageBench b(backend);
    for (auto _ : state) {
        state.PauseTiming();
        b.dm.conn().exec("delete from cylc where dyjd='缝制'");
        auto d = b.shown();
        d->StageChange(1);  // 缝制, all 1,600 cells filled from what was cut
        d->FillClick();
        state.ResumeTiming();
        d->BtnSaveClick();
        if (!d->closed()) state.SkipWithError("not saved");
    }
    state.counters["cells"] = kSide * kSide;
}

void stageLoad(benchmark::State& state, db::Backend backend) {
    StageBench b(backend);
    for (auto _ : state) {
        auto d = b.shown();
        benchmark::DoNotOptimize(d->data.cellCount());
    }
}

void BM_StageReportSaveSqlite(benchmark::State& state) {
    stageSave(state, db::Backend::SQLite);
}
void BM_StageReportLoadSqlite(benchmark::State& state) {
    stageLoad(state, db::Backend::SQLite);
}
void BM_StageReportSavePostgres(benchmark::State& state) {
    if (!pgInfo()) {
        state.SkipWithError("KORVELL_BENCH_PG not set");
        return;
    }
    stageSave(state, db::Backend::PostgreSQL);
}
void BM_StageReportLoadPostgres(benchmark::State& state) {
    if (!pgInfo()) {
        state.SkipWithError("KORVELL_BENCH_PG not set");
        return;
    }
    stageLoad(state, db::Backend::PostgreSQL);
}

}  // namespace

BENCHMARK(BM_StageReportSaveSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StageReportLoadSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StageReportSavePostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StageReportLoadPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
