// Data layer figures: the dataset against the backend's raw C API, and the dialect layer.
//   korvell_bench --benchmark_filter=Sqlite
// Set KORVELL_BENCH_PG to a libpq conninfo to include PostgreSQL. After the table it prints the
// ratio of each dataset figure (CPU time) to its raw counterpart, against its goal.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "db/connection.h"
#include "db/dialect.h"
#include "db/query.h"

using namespace korvell;

namespace {

// The labels in printRatios spell out this number and the next one, so they have to be changed
// along with them.
constexpr int kWalkRows = 100000;
constexpr int kAppendRows = 30000;

// The tag keeps the files of one process apart: the walk database stays open for the whole run
// while the insert benchmarks delete and recreate theirs.
std::string benchFile(const char* tag) {
    auto dir = std::filesystem::temp_directory_path() / "korvell-bench";
    std::filesystem::create_directories(dir);
    auto p = dir / (std::string(tag) + "_" + std::to_string(::getpid()) + ".db");
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(p.string() + s);
    return p.string();
}

// PgFixture searches this text for INTEGER PRIMARY KEY and replaces it, so those words must stay
// as they are. The inserts without a column list rely on the order of the ten columns.
const char* kCreate =
    "CREATE TABLE bench (id INTEGER PRIMARY KEY, ddh TEXT, clbm TEXT, clmc TEXT, ys TEXT, cm TEXT, "
    "sl REAL, dh REAL, rq TEXT, bz TEXT)";

// Ten columns of the kinds an order line holds: texts, quantities, a date.
void fill(db::Connection& c, int rows) {
    // The insert below uses SQLite's ?1 placeholders, so this works for SQLite connections;
    // PgFixture has its own loop with $1.
    c.execNative(kCreate);
    db::Transaction tx(c);
    for (int i = 0; i < rows; ++i) {
        // The values repeat in cycles: row index 899 gives KZD202612999 and index 900 starts again
        // at KZD202612100. No column is left null, which the walks below can count on.
        std::vector<db::Value> p{db::Value(i + 1),
                                 db::Value("KZD202612" + std::to_string(100 + i % 900)),
                                 db::Value("CL" + std::to_string(i % 5000)),
                                 db::Value("全棉汗布 " + std::to_string(i % 77)),
                                 db::Value("Navy Blue"),
                                 db::Value("XL"),
                                 db::Value(i * 1.5),
                                 db::Value(0.35),
                                 db::Value("2026-12-16"),
                                 db::Value("备注 remark")};
        c.execNative("INSERT INTO bench VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)", p);
    }
    tx.commit();
}

// Members are initialised in the order they are declared, so the path exists before the connection
// opens it, and both before the constructor fills the table.
struct SqliteWalkFixture {
    std::string path = benchFile("walk");
    std::unique_ptr<db::Connection> conn = db::Connection::openSqlite(path);
    SqliteWalkFixture() { fill(*conn, kWalkRows); }
};

// Built on first use, so a filtered run that never touches this table does not pay for its 100,000
// rows. It then lives until the process ends and is shared by every benchmark that calls this.
SqliteWalkFixture& walkData() {
    static SqliteWalkFixture f;
    return f;
}

void BM_SqliteRawWalk(benchmark::State& state) {
    sqlite3* db = nullptr;
    // A second handle on the fixture's own file, so the raw walk and the dataset walk read exactly
    // the same rows.
    sqlite3_open(walkData().path.c_str(), &db);
    for (auto _ : state) {
        // The statement is prepared inside the loop, so the raw figure includes that cost in each
        // round.
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select * from bench", -1, &s, nullptr);
        std::size_t bytes = 0;
        double sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < 10; ++i) {
                // SQLite stores a type with each value, so the type is asked for per cell. Numbers
                // are summed and the text columns land in the default branch.
                switch (sqlite3_column_type(s, i)) {
                    case SQLITE_INTEGER:
                        sum += static_cast<double>(sqlite3_column_int64(s, i));
                        break;
                    case SQLITE_FLOAT:
                        sum += sqlite3_column_double(s, i);
                        break;
                    default:
                        // Copy the text out, as any program that keeps its rows must.
                        std::string t(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                      sqlite3_column_bytes(s, i));
                        bytes += t.size();
                }
            }
        }
        sqlite3_finalize(s);
        // Without a use of the results the compiler could drop the reading that is being measured.
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}

// Shared by SQLite and PostgreSQL, as the statement reads the same for both. The query object is
// made once and opened anew in each round.
void walkQuery(db::Connection& c, benchmark::State& state) {
    db::Query q(c);
    q.setSql("select * from bench");
    for (auto _ : state) {
        q.open();
        std::size_t bytes = 0;
        double sum = 0;
        // The fields are known only once the query is open, and their number does not change
        // during the walk.
        const int n = q.fieldCount();
        while (!q.eof()) {
            for (int i = 0; i < n; ++i) {
                // Reads by position through a reference, so neither a name lookup nor a copy of
                // the value is counted here; BM_SqliteQueryWalkByName measures access by name.
                const db::Value& v = q.cell(q.recNo(), i);
                // textIf gives a pointer for text and null for other values, so one call both
                // tests the type and fetches the string. The rest is added up as numbers.
                if (const std::string* t = v.textIf())
                    bytes += t->size();
                else
                    sum += v.asDouble();
            }
            q.next();
        }
        benchmark::DoNotOptimize(bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}

void BM_SqliteQueryWalk(benchmark::State& state) {
    walkQuery(*walkData().conn, state);
}

// Looks up each of the ten fields by name in every row, a million lookups per round. Numbers are
// turned into strings as well, so this figure is not comparable with the raw walk and has no line
// among the ratios.
void BM_SqliteQueryWalkByName(benchmark::State& state) {
    db::Query q(*walkData().conn);
    q.setSql("select * from bench");
    const char* names[] = {"id", "ddh", "clbm", "clmc", "ys", "cm", "sl", "dh", "rq", "bz"};
    for (auto _ : state) {
        q.open();
        std::size_t bytes = 0;
        while (!q.eof()) {
            for (const char* n : names) bytes += q.field(n).asString().size();
            q.next();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}

void BM_SqliteRawInsert(benchmark::State& state) {
    for (auto _ : state) {
        // Deleting the old file, opening the new one and creating the table are not timed; the
        // clock runs from BEGIN to COMMIT.
        state.PauseTiming();
        std::string path = benchFile("rawins");
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // In WAL mode with synchronous NORMAL a commit is appended to the log without a sync each
        // time. The ratio to the dataset is meaningful only while the dataset's connection runs
        // with the same settings.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        // The id is left out so that SQLite assigns it, and RETURNING hands it back for each row.
        sqlite3_prepare_v2(db,
                           "INSERT INTO bench (ddh,clbm,clmc,ys,cm,sl,dh,rq,bz) VALUES "
                           "(?1,?2,?3,?4,?5,?6,?7,?8,?9) RETURNING id",
                           -1, &s, nullptr);
        for (int i = 0; i < kAppendRows; ++i) {
            std::string ddh = "KZD202612" + std::to_string(100 + i % 900);
            std::string clbm = "CL" + std::to_string(i % 5000);
            // Both strings are locals of this pass, so SQLite is told to copy them. The length -1
            // means up to the terminating zero.
            sqlite3_bind_text(s, 1, ddh.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, clbm.c_str(), -1, SQLITE_TRANSIENT);
            // A literal lives as long as the program, so SQLITE_STATIC spares the copy.
            sqlite3_bind_text(s, 3, "全棉汗布", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 4, "Navy Blue", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 5, "XL", -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 6, i * 1.5);
            sqlite3_bind_double(s, 7, 0.35);
            sqlite3_bind_text(s, 8, "2026-12-16", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 9, "备注", -1, SQLITE_STATIC);
            // RETURNING makes the insert yield a row before it is done, so a single step would
            // leave the statement unfinished.
            while (sqlite3_step(s) == SQLITE_ROW) {
            }
            // Makes the statement ready for the next row's values; binding to one that has not
            // been reset is refused.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The commit has been timed, closing the file is not. The clock must run again before the
        // body ends, as the library expects every pause to be matched.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAppendRows);
}

void appendQuery(db::Connection& c) {
    db::Query q(c);
    // The condition is never true, so the query opens empty but with all its fields, ready for
    // appending.
    q.setSql("select * from bench where 1=0");
    q.open();
    // One transaction around all the rows, like the raw benchmark's BEGIN and COMMIT. With a
    // commit for each row the commits would outweigh the work of the dataset.
    db::Transaction tx(c);
    for (int i = 0; i < kAppendRows; ++i) {
        // Each row goes through append, one setField per column and post. As in the raw insert, id
        // is not set.
        q.append();
        q.setField("ddh", db::Value("KZD202612" + std::to_string(100 + i % 900)));
        q.setField("clbm", db::Value("CL" + std::to_string(i % 5000)));
        q.setField("clmc", db::Value("全棉汗布"));
        q.setField("ys", db::Value("Navy Blue"));
        q.setField("cm", db::Value("XL"));
        q.setField("sl", db::Value(i * 1.5));
        q.setField("dh", db::Value(0.35));
        q.setField("rq", db::Value("2026-12-16"));
        q.setField("bz", db::Value("备注"));
        q.post();
    }
    tx.commit();
}

void BM_SqliteQueryAppend(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string path = benchFile("qins");
        auto c = db::Connection::openSqlite(path);
        c->execNative(kCreate);
        state.ResumeTiming();
        appendQuery(*c);
        state.PauseTiming();
        // The connection is closed off the clock. The query and the transaction were locals of
        // appendQuery, so their destruction has already been timed.
        c.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAppendRows);
}

// A statement of about 1 KB in the server dialect, as the screens write them.
std::string kilobyteStatement() {
    // Mixes what the translation has to tell apart: names with and without brackets, the dbo
    // prefix, LEFT and RIGHT as functions, and a plus sign that joins texts in one place and adds
    // numbers in another.
    std::string s =
        " insert into [tmp_PC-01_boms](id,[ddh],[dylx],[clbm],[clmc],[clgg],mltz,sfyt,[mf],[kz],"
        "[sl],[dyms],[mssl],mc,bw,ys,cm,msmc)  SELECT dbo.boms.id,dbo.boms.ddh, dbo.boms.dylx, "
        "dbo.boms.clbm, dbo.clda.clmc, dbo.clda.clgg,dbo.boms.mltz,dbo.boms.sfyt, dbo.boms.mf, "
        "dbo.boms.kz, dbo.boms.sl, dbo.clda.dyms, dbo.boms.mssl,dbo.boms.mc,dbo.boms.bw,"
        "dbo.boms.ys,dbo.boms.cm,dbo.boms.msmc \n FROM dbo.clda INNER JOIN \n dbo.boms ON "
        "dbo.clda.clbm = dbo.boms.clbm \n WHERE boms.ddh= 'KZD202612001' and boms.clbm+'/'+"
        "LEFT(boms.ys,4) <> 'x' and RIGHT(boms.ddh,3) like '%0_'";
    while (s.size() < 1024) s += " and boms.sl+1 > 0";
    return s;
}

// Calls the translator directly, past any connection and its cache. For that reason the PostgreSQL
// dialect can be measured without a server.
void translateBench(benchmark::State& state, db::Backend backend) {
    const std::string sql = kilobyteStatement();
    for (auto _ : state) benchmark::DoNotOptimize(db::translateSql(sql, backend));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sql.size()));
}

void BM_TranslateUncachedSqlite(benchmark::State& state) {
    translateBench(state, db::Backend::SQLite);
}
void BM_TranslateUncachedPostgres(benchmark::State& state) {
    translateBench(state, db::Backend::PostgreSQL);
}

void BM_TranslateCached(benchmark::State& state) {
    const std::string sql = kilobyteStatement();
    auto& c = *walkData().conn;
    // Translates once before the clock starts, so that every timed call finds the statement in the
    // cache.
    c.translate(sql);
    // Only the address of the result is taken, so no copy of the translated text enters the
    // figure.
    for (auto _ : state) benchmark::DoNotOptimize(&c.translate(sql));
}

// PostgreSQL, when a server is given.
const char* pgInfo() {
    const char* v = std::getenv("KORVELL_BENCH_PG");
    return v && *v ? v : nullptr;
}

// Construct only when pgInfo() is not null; the benchmarks check that before they call pgData.
struct PgFixture {
    std::unique_ptr<db::Connection> conn;
    PgFixture() {
        conn = db::Connection::openPostgres(pgInfo());
        // No schema is set up here, so a table named bench that the connection sees by default is
        // dropped and replaced. The database given must not hold one that matters.
        conn->execNative("DROP TABLE IF EXISTS bench");
        std::string create = kCreate;
        // 19 is the length of INTEGER PRIMARY KEY. In PostgreSQL that type alone would not number
        // the rows; BY DEFAULT still lets the loop below write its own ids.
        create.replace(create.find("INTEGER PRIMARY KEY"), 19,
                       "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        conn->execNative(create);
        db::Transaction tx(*conn);
        for (int i = 0; i < kWalkRows; ++i) {
            std::vector<db::Value> p{db::Value(i + 1),
                                     db::Value("KZD202612" + std::to_string(100 + i % 900)),
                                     db::Value("CL" + std::to_string(i % 5000)),
                                     db::Value("全棉汗布"),
                                     db::Value("Navy Blue"),
                                     db::Value("XL"),
                                     db::Value(i * 1.5),
                                     db::Value(0.35),
                                     db::Value("2026-12-16"),
                                     db::Value("备注")};
            conn->execNative("INSERT INTO bench VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)", p);
        }
        tx.commit();
    }
};

// Built once, on the first benchmark that needs it, and before that benchmark's timed loop.
PgFixture& pgData() {
    static PgFixture f;
    return f;
}

void BM_PostgresRawWalk(benchmark::State& state) {
    if (!pgInfo()) return state.SkipWithError("KORVELL_BENCH_PG not set");
    // Called for its effect alone: it makes sure that the table exists and is committed before the
    // raw connection below reads it.
    pgData();
    PGconn* c = PQconnectdb(pgInfo());
    for (auto _ : state) {
        // PQexec returns only when all rows have arrived, so the transfer is part of each round.
        PGresult* r = PQexec(c, "select * from bench");
        std::size_t bytes = 0;
        const int rows = PQntuples(r);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < 10; ++j) {
                // Every value arrives as text and is copied out with its length, numbers included;
                // nothing is converted to a number here.
                std::string t(PQgetvalue(r, i, j), PQgetlength(r, i, j));
                bytes += t.size();
            }
        PQclear(r);
        benchmark::DoNotOptimize(bytes);
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kWalkRows);
}

void BM_PostgresQueryWalk(benchmark::State& state) {
    if (!pgInfo()) return state.SkipWithError("KORVELL_BENCH_PG not set");
    walkQuery(*pgData().conn, state);
}

}  // namespace

// The function names are also the keys under which RatioReporter keeps the times, so renaming one
// means changing the pairs in printRatios. The two of a pair need the same time unit, since the
// stored times are in the unit set here.
BENCHMARK(BM_SqliteRawWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteQueryWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteQueryWalkByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteRawInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteQueryAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateUncachedSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateUncachedPostgres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostgresRawWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostgresQueryWalk)->Unit(benchmark::kMillisecond);

namespace {

// The console table, and the CPU time of every benchmark kept for the ratios (the median when
// the benchmarks are repeated).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, as the library's own reporter does by default.
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    median_[name] = r.GetAdjustedCPUTime();
                    wallMs_[name] = r.GetAdjustedRealTime();
                }
            } else {
                single_[name] = r.GetAdjustedCPUTime();
                if (!wallMs_.count(name) || r.repetitions <= 1)
                    wallMs_[name] = r.GetAdjustedRealTime();
            }
        }
    }

    // Prints each wall-time goal whose benchmark ran (they run in milliseconds), MET or MISSED.
    void printGoals() const {
        struct Goal {
            const char* what;
            const char* benchmark;
            double ms;
        };
        const Goal goals[] = {
            {"整单汇报 save 40 x 40 cells, SQLite", "BM_StageReportSaveSqlite", 200},
            {"整单汇报 save 40 x 40 cells, PostgreSQL", "BM_StageReportSavePostgres", 200},
            {"整单汇报 dialog's data, SQLite", "BM_StageReportLoadSqlite", 100},
            {"整单汇报 dialog's data, PostgreSQL", "BM_StageReportLoadPostgres", 100},
        };
        bool header = false;
        for (const Goal& g : goals) {
            const auto it = wallMs_.find(g.benchmark);
            if (it == wallMs_.end()) continue;
            if (!header) std::printf("\ngoals (wall time):\n");
            header = true;
            std::printf("  %-44s %8.1f ms (goal: at most %.0f ms)  %s\n", g.what, it->second, g.ms,
                        it->second <= g.ms ? "MET" : "MISSED");
        }
    }

    // Prints "dataset / raw" for each pair both of which ran.
    void printRatios() const {
        struct Pair {
            const char* what;
            const char* dataset;
            const char* raw;
            double goal;  // 0: no goal set
        };
        const Pair pairs[] = {
            {"SQLite: walk 100,000 rows x 10 columns", "BM_SqliteQueryWalk", "BM_SqliteRawWalk", 2},
            {"SQLite: append 30,000 rows", "BM_SqliteQueryAppend", "BM_SqliteRawInsert", 0},
            {"PostgreSQL: walk 100,000 rows x 10 columns", "BM_PostgresQueryWalk",
             "BM_PostgresRawWalk", 2},
        };
        std::printf("\nratios of CPU time, dataset / raw C API:\n");
        for (const Pair& p : pairs) {
            double d = time(p.dataset), r = time(p.raw);
            // time() gives 0 for a benchmark that did not run, for instance because of a filter.
            // This check also keeps the division below from having a zero divisor.
            if (d <= 0 || r <= 0) {
                std::printf("  %-44s not measured%s\n", p.what,
                            std::string(p.what).starts_with("PostgreSQL")
                                ? " (set KORVELL_BENCH_PG to a libpq conninfo)"
                                : "");
                continue;
            }
            // With 30 ms for the dataset and 20 ms for the raw walk the line shows 1.50 and meets
            // the goal of 2. The unrounded ratio is compared, so 2.004 prints as 2.00 and still
            // counts as missed. A goal of 0 prints the ratio alone.
            if (p.goal > 0)
                std::printf("  %-44s %.2f (goal: at most %.1f)%s\n", p.what, d / r, p.goal,
                            d / r > p.goal ? "  MISSED" : "");
            else
                std::printf("  %-44s %.2f\n", p.what, d / r);
        }
    }

  private:
    double time(const std::string& name) const {
        if (auto it = median_.find(name); it != median_.end()) return it->second;
        if (auto it = single_.find(name); it != single_.end()) return it->second;
        return 0;
    }
    std::map<std::string, double> median_, single_, wallMs_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    reporter.printGoals();
    benchmark::Shutdown();
    return 0;
}
