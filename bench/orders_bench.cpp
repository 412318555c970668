// Order entry figures: saving an order with a 40 × 40 matrix (its cells stored, then the
// order shown again, which rebuilds the matrix table) and loading it, against inserting and
// reading the same 1,600 cells with the backend's raw C API.
//   korvell_bench --benchmark_filter=Order
// Set KORVELL_BENCH_PG to a libpq conninfo to include PostgreSQL.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/connection.h"
#include "framework/dialogs.h"
#include "framework/screen.h"
#include "orders/order_entry.h"
#include "schema/schema.h"
#include "state/comma_list.h"
#include "state/data_module.h"
#include "state/shared_state.h"

using namespace korvell;

namespace {

// Measures three paths over a matrix of one size on SQLite and PostgreSQL: saving through the
// order screen, loading through it, and raw inserts followed by a read back. Each benchmark builds
// an OrderBench, which opens an empty database, creates the schema and puts the order screen on
// that connection; its destructor takes the database away again. The raw variants borrow only the
// schema and the labels from it and work over a database handle of their own. Clearing tables and
// filling in the order stay outside the timed part.
constexpr int kSide = 40;

// Answers as a clerk who presses OK; any error ends the benchmark.
class QuietDialogs : public framework::Dialogs {
  public:
    void message(const std::string&, const std::string&, framework::Icon) override {}
    framework::Answer ask(const std::string&, const std::string&, framework::Icon,
                          framework::Buttons) override {
        return framework::Answer::Ok;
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

// Labels count from 1 and keep the prefix as given, so "色 " yields "色 1" to "色 40" with the blank
// inside.
std::vector<std::string> titles(const char* prefix) {
    std::vector<std::string> t;
    for (int i = 0; i < kSide; ++i) t.push_back(prefix + std::to_string(i + 1));
    return t;
}

// An empty variable counts as unset, so callers need to test for null only.
const char* pgInfo() {
    const char* v = std::getenv("KORVELL_BENCH_PG");
    return (v && *v) ? v : nullptr;
}

// The process id keeps parallel runs apart, while within one run the fixture and the raw
// connection arrive at the same name.
std::string pgSchema() {
    return "kb_orders_" + std::to_string(::getpid());
}

// A fresh database with the program's schema, and the order screen on it.
struct OrderBench {
    db::Backend backend;
    // Stays empty for PostgreSQL; the destructor takes a non-empty path as the sign that there are
    // files to delete.
    std::string sqlitePath;
    state::SharedState shared;
    state::DataModule dm;
    QuietDialogs dialogs;
    // Initialised from the three members above, so it has to stay declared after them.
    framework::AppContext ctx{shared, dm, dialogs};
    std::unique_ptr<orders::TFddlr> entry;
    std::vector<std::string> sizes = titles("码");
    std::vector<std::string> colours = titles("色 ");

    explicit OrderBench(db::Backend b) : backend(b) {
        std::unique_ptr<db::Connection> conn;
        if (b == db::Backend::SQLite) {
            auto dir = std::filesystem::temp_directory_path() / "korvell-bench";
            std::filesystem::create_directories(dir);
            sqlitePath = (dir / ("orders_" + std::to_string(::getpid()) + ".db")).string();
            // A file left by an earlier process with the same id would bring old rows along.
            // SQLite's -wal and -shm side files go with it, and removing a file that does not
            // exist is no error.
            for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(sqlitePath + s);
            conn = db::Connection::openSqlite(sqlitePath);
        } else {
            conn = db::Connection::openPostgres(pgInfo());
            conn->execNative("DROP SCHEMA IF EXISTS " + pgSchema() + " CASCADE");
            conn->execNative("CREATE SCHEMA " + pgSchema());
            // The search path belongs to this session alone. Unqualified table names now resolve
            // to the new schema here, but any further connection has to set the path itself.
            conn->execNative("SET search_path TO " + pgSchema());
        }
        // Must run before the move below, which leaves conn empty.
        schema::createSchema(*conn);
        dm.open(std::move(conn));
        // The same name appears in tmp_BENCH_ewb, the table enterOrder updates, so change both
        // together.
        shared.WorkstationName = "BENCH";
        shared.CurrentUserName = "张三";
        entry = std::make_unique<orders::TFddlr>(ctx);
    }

    // The schema is dropped while the connection is still open, and the files are deleted only
    // after it is closed. Exceptions from the drop are swallowed, because one leaving a destructor
    // would end the program.
    ~OrderBench() {
        try {
            if (backend == db::Backend::PostgreSQL)
                dm.conn().execNative("DROP SCHEMA IF EXISTS " + pgSchema() + " CASCADE");
        } catch (...) {
        }
        dm.close();
        if (!sqlitePath.empty())
            for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(sqlitePath + s);
    }

    // Called before each timed save, so later iterations meet the same empty tables as the first
    // and the figure does not drift with the iteration count.
    void clearOrders() {
        for (const char* t : {"delete from xsdd", "delete from xsdds", "delete from spxx"})
            dm.conn().exec(t);
    }

    // 新单, the header, a 40 × 40 matrix with a quantity in every cell.
    void enterOrder() {
        orders::TFddlr& e = *entry;
        e.BtnInsertRecordClick();
        e.BulkStyle = "DH-40";
        e.ProductName = "针织T恤";
        e.Reviewer = "admin/系统管理员";
        // Colours come second and become the columns that the update below names; sizes come third
        // and make the rows.
        e.LayOutMatrix({"尺码", state::writeCommaList(colours), state::writeCommaList(sizes)});
        // One statement fills the whole matrix. The text starts "[色 1] = id * 1, [色 2] = id * 2",
        // so the row with id 3 gets 6 under 色 2. The brackets are needed because the column names
        // contain a blank.
        std::string set;
        for (int c = 0; c < kSide; ++c)
            set += (c ? ", [" : "[") + colours[static_cast<std::size_t>(c)] + "] = id * " +
                   std::to_string(c + 1);
        dm.conn().exec("update [tmp_BENCH_ewb] set " + set);
    }
};

void orderSave(benchmark::State& state, db::Backend backend) {
    OrderBench b(backend);
    for (auto _ : state) {
        state.PauseTiming();
        b.clearOrders();
        b.enterOrder();
        state.ResumeTiming();
        b.entry->BtnSaveClick();  // store, then show the order again (rebuild)
    }
    state.counters["cells"] = kSide * kSide;
}

// The order is entered and saved once before the loop, so an iteration covers only the search and
// the load.
void orderLoad(benchmark::State& state, db::Backend backend) {
    OrderBench b(backend);
    b.enterOrder();
    b.entry->BtnSaveClick();
    // A copy of the number, so it does not depend on what loading does to the screen's fields.
    const std::string number = b.entry->Edit1;
    for (auto _ : state) {
        // Set on every pass, so each load starts from the same search text whatever the click
        // leaves there.
        b.entry->SearchNumber = number;
        b.entry->RzButtonEdit2ButtonClick();
    }
}

// The same cells with the raw API: 1,600 prepared inserts in one transaction, read back.
void BM_OrderRawCellsSqlite(benchmark::State& state) {
    OrderBench b(db::Backend::SQLite);
    // The raw handle below then works on the file without the fixture's connection beside it.
    // Tables and labels remain usable.
    b.dm.close();
    sqlite3* db = nullptr;
    sqlite3_open(b.sqlitePath.c_str(), &db);
    sqlite3_stmt* ins = nullptr;
    // Both statements are prepared outside the loop, so parsing is not part of the figure.
    sqlite3_prepare_v2(db, "INSERT INTO xsdds (djh, hbt, lbt, sl) VALUES (?1, ?2, ?3, ?4)", -1,
                       &ins, nullptr);
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT hbt, lbt, sl FROM xsdds WHERE djh = ?1", -1, &sel, nullptr);
    double sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM xsdds", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // Takes the write lock at once, and the 1,600 inserts share one commit instead of paying
        // for one each.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                // SQLITE_STATIC means SQLite keeps the pointer without copying. That holds here
                // because the literal and the label vectors outlive the step.
                sqlite3_bind_text(ins, 1, "KZD202403001", -1, SQLITE_STATIC);
                sqlite3_bind_text(ins, 2, b.sizes[static_cast<std::size_t>(r)].c_str(), -1,
                                  SQLITE_STATIC);
                sqlite3_bind_text(ins, 3, b.colours[static_cast<std::size_t>(c)].c_str(), -1,
                                  SQLITE_STATIC);
                sqlite3_bind_double(ins, 4, (r + 1) * (c + 1));
                sqlite3_step(ins);
                // A statement must be reset before it can be bound again for the next cell.
                sqlite3_reset(ins);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_bind_text(sel, 1, "KZD202403001", -1, SQLITE_STATIC);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            // Copying into strings makes the read pay for handing over the text; the column
            // pointer is valid only until the next step.
            std::string hbt(reinterpret_cast<const char*>(sqlite3_column_text(sel, 0)));
            std::string lbt(reinterpret_cast<const char*>(sqlite3_column_text(sel, 1)));
            sum += sqlite3_column_double(sel, 2);
        }
        sqlite3_reset(sel);
    }
    // Keeps the sum in use, so the compiler cannot drop the work that feeds it.
    benchmark::DoNotOptimize(sum);
    // Statements are finalized first, since sqlite3_close refuses a connection that still has
    // some.
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_close(db);
}

void BM_OrderRawCellsPostgres(benchmark::State& state) {
    // Checked before the fixture is built, because its constructor connects with this value.
    if (!pgInfo()) {
        state.SkipWithError("KORVELL_BENCH_PG not set");
        return;
    }
    OrderBench b(db::Backend::PostgreSQL);
    PGconn* c = PQconnectdb(pgInfo());
    // Has to precede the prepare, which looks up xsdds through the search path.
    PQclear(PQexec(c, ("SET search_path TO " + pgSchema()).c_str()));
    PQclear(PQprepare(c, "ins", "INSERT INTO xsdds (djh, hbt, lbt, sl) VALUES ($1, $2, $3, $4)", 4,
                      nullptr));
    double sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PQclear(PQexec(c, "DELETE FROM xsdds"));
        state.ResumeTiming();
        PQclear(PQexec(c, "BEGIN"));
        for (int r = 0; r < kSide; ++r) {
            for (int col = 0; col < kSide; ++col) {
                // A named string, so the pointer placed in values stays valid until the insert has
                // run.
                const std::string sl = std::to_string((r + 1) * (col + 1));
                const char* values[4] = {
                    "KZD202403001", b.sizes[static_cast<std::size_t>(r)].c_str(),
                    b.colours[static_cast<std::size_t>(col)].c_str(), sl.c_str()};
                // Every cell is a round trip to the server, and each result must be cleared or it
                // leaks.
                PQclear(PQexecPrepared(c, "ins", 4, values, nullptr, nullptr, 0));
            }
        }
        PQclear(PQexec(c, "COMMIT"));
        const char* key[1] = {"KZD202403001"};
        // Unlike the insert, this query is sent unprepared, so the server parses it on every pass.
        PGresult* res = PQexecParams(c, "SELECT hbt, lbt, sl FROM xsdds WHERE djh = $1", 1, nullptr,
                                     key, nullptr, nullptr, 0);
        for (int i = 0; i < PQntuples(res); ++i) {
            std::string hbt(PQgetvalue(res, i, 0));
            std::string lbt(PQgetvalue(res, i, 1));
            sum += std::atof(PQgetvalue(res, i, 2));
        }
        PQclear(res);
    }
    benchmark::DoNotOptimize(sum);
    PQfinish(c);
}

void BM_OrderSaveSqlite(benchmark::State& state) {
    orderSave(state, db::Backend::SQLite);
}
void BM_OrderLoadSqlite(benchmark::State& state) {
    orderLoad(state, db::Backend::SQLite);
}
void BM_OrderSavePostgres(benchmark::State& state) {
    if (!pgInfo()) {
        state.SkipWithError("KORVELL_BENCH_PG not set");
        return;
    }
    orderSave(state, db::Backend::PostgreSQL);
}
void BM_OrderLoadPostgres(benchmark::State& state) {
    if (!pgInfo()) {
        state.SkipWithError("KORVELL_BENCH_PG not set");
        return;
    }
    orderLoad(state, db::Backend::PostgreSQL);
}

}  // namespace

BENCHMARK(BM_OrderRawCellsSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderSaveSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderLoadSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderRawCellsPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderSavePostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderLoadPostgres)->Unit(benchmark::kMillisecond);
