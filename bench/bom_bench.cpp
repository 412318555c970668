// Bill of materials figures: saving a bill of 200 lines through the editor and reopening it in
// modify mode, against the backend's raw C API writing and reading the same rows.
//   korvell_bench --benchmark_filter=Bom
// Set KORVELL_BENCH_PG to a libpq conninfo to include PostgreSQL.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bom/bom_editor.h"
#include "db/connection.h"
#include "db/quoting.h"
#include "framework/dialogs.h"
#include "framework/screen.h"
#include "orders/order_picker.h"
#include "schema/schema.h"
#include "state/data_module.h"
#include "state/shared_state.h"

using namespace korvell;

namespace {

// Each variant writes and checks this many lines, and it is also the item count of one iteration,
// so the rates shown are lines per second.
constexpr int kLines = 200;
// The raw variants spell this number out again in their delete and insert texts, so a change here
// has to be made there as well, or their old rows stay and the next insert adds to them.
constexpr const char* kOrder = "D2612-001";

// Answers nothing and shows nothing: the editor's only message here is "保存完成".
class SilentDialogs : public framework::Dialogs {
  public:
    void message(const std::string&, const std::string&, framework::Icon) override {}
    framework::Answer ask(const std::string&, const std::string&, framework::Icon,
                          framework::Buttons) override {
        return framework::Answer::Ok;
    }
    void error(const std::string&) override {}
    std::optional<std::string> saveFileName(const std::vector<framework::FileFilter>&,
                                            int*) override {
        return std::nullopt;
    }
    // The order picker lists the orders its search text finds and picks the first, as a double
    // click on it does; any other screen is closed unseen.
    bool runModal(framework::ScreenModel& screen) override {
        auto* picker = dynamic_cast<orders::TFddSel*>(&screen);
        if (!picker) return false;
        picker->FormShow();
        picker->cxGrid1DBTableView1DblClick();
        return picker->closed() && picker->modalOk();
    }
    framework::Progress* beginProgress(const std::string&, std::size_t) override { return nullptr; }
    void endProgress() override {}
};

// The process id keeps two runs at the same time apart. Within one process every SQLite variant
// gets the same path, so each call starts by deleting the file of the call before. The -wal and
// -shm companions go too, since SQLite would otherwise find a log beside a database it does not
// belong to.
std::string benchFile() {
    auto dir = std::filesystem::temp_directory_path() / "korvell-bench";
    std::filesystem::create_directories(dir);
    auto p = dir / ("bom_" + std::to_string(::getpid()) + ".db");
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(p.string() + s);
    return p.string();
}

// One line of the bill as every variant writes it.
struct Line {
    // Numbered from 1 in billLines; the raw variants read the bill back in this order.
    int id;
    std::string clbm, mf, kz, mltz, sfyt, bw, ys, cm, mc, dyms, msmc;
    double sl, mssl;
};

std::vector<Line> billLines() {
    std::vector<Line> lines;
    for (int i = 1; i <= kLines; ++i) {
        const bool yarn = i % 3 == 0;
        lines.push_back({i, "CL" + std::to_string(i % 40), "150", "180", "平纹", "否", "大身",
                         "红色,\"Navy Blue\"", "S,M,L,XL", "平纹 精梳棉纱 有效门幅150 克重180G/M2",
                         yarn ? "Y001" : "", yarn ? "精梳棉纱" : "", 1.25 + i * 0.01,
                         yarn ? 0.75 : 0.0});
    }
    return lines;
}

// The program's schema, forty materials and the order.
void prepare(db::Connection& c) {
    // The tables come first, outside the transaction that groups the rows below into one commit.
    schema::createSchema(c);
    db::Transaction tx(c);
    for (int i = 0; i < 40; ++i)
        c.exec("insert into clda (clbm, clmc, clgg, dylx, dw) values ('CL" + std::to_string(i) +
               "', '面料" + std::to_string(i) + "', '规格', '经销面料', '米')");
    // The sizes and colours of the order are the same texts that billLines puts into cm and ys, so
    // bill and order agree.
    c.exec("insert into xsdd (djh, dhkh, pm, hbt, lbt) values (" + db::quoteLiteral(kOrder) +
           ", 'DH-1', '男式T恤', 'S,M,L,XL', '红色,\"Navy Blue\"')");
    tx.commit();
}

// The stored bill, written once so that the editor has something to reopen.
void storeBill(db::Connection& c) {
    // Both tables are emptied completely rather than for one order; they hold nothing but this
    // benchmark's rows.
    db::Transaction tx(c);
    c.exec("delete from bom");
    c.exec("delete from boms");
    c.exec("insert into bom (ddh, lc, fc, rs, zs) values (" + db::quoteLiteral(kOrder) +
           ", '裁剪,缝制', 5, 3, 2)");
    // Only the fields that differ between lines, and a few texts, are taken from Line. The values
    // for mf, kz, mltz, sfyt, bw and cm are written out here and repeat those of billLines, so the
    // two places have to be changed together.
    for (const Line& l : billLines())
        c.exec(
            "insert into boms (id, ddh, dylx, clbm, mf, kz, sl, mltz, sfyt, bw, ys, cm, mc, "
            "dyms, msmc, mssl) values (" +
            std::to_string(l.id) + ", " + db::quoteLiteral(kOrder) + ", '经销面料', " +
            db::quoteLiteral(l.clbm) + ", '150', '180', " + db::formatNumber(l.sl) +
            ", '平纹', '否', '大身', " + db::quoteLiteral(l.ys) + ", 'S,M,L,XL', " +
            db::quoteLiteral(l.mc) + ", " + db::quoteLiteral(l.dyms) + ", " +
            db::quoteLiteral(l.msmc) + ", " + db::formatNumber(l.mssl) + ")");
    tx.commit();
}

// The editor: reopen the stored bill in modify mode, then save it (every line is written again).
void runEditor(benchmark::State& st, std::unique_ptr<db::Connection> conn) {
    // Everything up to the loop is untimed, because the library's clock starts with the first
    // iteration.
    state::SharedState shared;
    shared.WorkstationName = "BENCH-PC";
    state::DataModule dm;
    // The connection moves into the data module here, so from now on it is reached through
    // dm.conn().
    dm.open(std::move(conn));
    SilentDialogs dialogs;
    framework::AppContext ctx{shared, dm, dialogs};
    prepare(dm.conn());
    storeBill(dm.conn());
    for (auto _ : st) {
        // Mode and order number are set again in every round, so that a round does not rest on
        // what the editor left in the shared state the last time.
        shared.EditMode = "修改";
        shared.PickResult = kOrder;
        // A new editor for each round: its construction and its destruction at the end of the body
        // are both part of the measured time.
        bom::TFbomlredit editor(ctx);
        editor.FormShow();
        // Counted before the save, so that a reopen which loads too few lines is reported as an
        // error instead of showing up as a good time.
        if (editor.lines().recordCount() != kLines) st.SkipWithError("lines missing");
        editor.BitBtn1Click();
        // The closed state is taken as the sign of a completed save; an editor still open ends the
        // benchmark with an error.
        if (!editor.closed()) st.SkipWithError("not saved");
    }
    st.SetItemsProcessed(st.iterations() * kLines);
    // Has to build the same schema name as freshPg. On SQLite nothing is dropped, as the next
    // benchFile call removes the file.
    if (dm.conn().backend() == db::Backend::PostgreSQL)
        dm.conn().execNative("DROP SCHEMA IF EXISTS kb_bom_" + std::to_string(::getpid()) +
                             " CASCADE");
}

// The first save of a new bill: all 200 lines are new, so each gets its description and its
// number written before the copy (the lines are put into the scratch table untimed).
void runFirstSave(benchmark::State& st, std::unique_ptr<db::Connection> conn) {
    state::SharedState shared;
    shared.WorkstationName = "BENCH-PC";
    state::DataModule dm;
    dm.open(std::move(conn));
    SilentDialogs dialogs;
    framework::AppContext ctx{shared, dm, dialogs};
    prepare(dm.conn());
    // The editor takes an order chosen with its order box's picker only.
    if (!framework::IsScreenRegistered("TFddSel"))
        framework::RegisterScreen("TFddSel", [](framework::AppContext& c) {
            return std::make_unique<orders::TFddSel>(c);
        });
    for (auto _ : st) {
        st.PauseTiming();
        shared.EditMode = "新增";
        bom::TFbomlredit editor(ctx);
        editor.FormShow();
        editor.OrderBox = kOrder;
        editor.RzButtonEdit1ButtonClick();
        if (editor.OrderLabel != kOrder) st.SkipWithError("order not chosen");
        {
            db::Transaction tx(dm.conn());
            for (const Line& l : billLines())
                dm.conn().exec("insert into " + editor.scratchTable() +
                               " (ddh, dylx, clbm, clmc, mf, kz, sl, mltz, sfyt, bw, ys, cm, dyms, "
                               "msmc, mssl) values (" +
                               db::quoteLiteral(kOrder) + ", '经销面料', " +
                               db::quoteLiteral(l.clbm) + ", '面料', '150', '180', " +
                               db::formatNumber(l.sl) + ", '平纹', '否', '大身', " +
                               db::quoteLiteral(l.ys) + ", 'S,M,L,XL', " +
                               db::quoteLiteral(l.dyms) + ", " + db::quoteLiteral(l.msmc) + ", " +
                               db::formatNumber(l.mssl) + ")");
            tx.commit();
        }
        editor.lines().close();
        editor.lines().open();
        st.ResumeTiming();
        editor.BitBtn1Click();
        if (!editor.closed()) st.SkipWithError("not saved");
    }
    st.SetItemsProcessed(st.iterations() * kLines);
    if (dm.conn().backend() == db::Backend::PostgreSQL)
        dm.conn().execNative("DROP SCHEMA IF EXISTS kb_bom_" + std::to_string(::getpid()) +
                             " CASCADE");
}

// ---- SQLite ----

void BM_BomEditorReopenSave_Sqlite(benchmark::State& st) {
    // The library may call this function several times while it looks for a fitting iteration
    // count. Each call gets a new file and builds the schema again, outside the timed loop.
    runEditor(st, db::Connection::openSqlite(benchFile()));
}
BENCHMARK(BM_BomEditorReopenSave_Sqlite)->Unit(benchmark::kMillisecond);

void BM_BomEditorFirstSave_Sqlite(benchmark::State& st) {
    runFirstSave(st, db::Connection::openSqlite(benchFile()));
}
BENCHMARK(BM_BomEditorFirstSave_Sqlite)->Unit(benchmark::kMillisecond);

// Serves both sqlite3_exec, which ends with OK, and sqlite3_step, which ends with DONE or ROW. Any
// other code stops the benchmark with SQLite's own message.
void check(int rc, sqlite3* db, benchmark::State& st) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        st.SkipWithError(sqlite3_errmsg(db));
}

// The same rows with prepared statements: the bill written in one transaction, then read back
// with the material names, as the editor's grid shows it.
void BM_BomRawWriteRead_Sqlite(benchmark::State& st) {
    // The lower bound for the editor variants: the same lines without editor, dataset or
    // translation of SQL.
    const std::string path = benchFile();
    {
        // The block closes this connection before the raw handle opens the file, so the two never
        // compete for its locks.
        auto c = db::Connection::openSqlite(path);
        prepare(*c);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* ins = nullptr;
    // Prepared once, outside the loop, so that an iteration pays only for binding and stepping.
    // The value for dylx is a literal, which shifts the numbering: ?3 is already clbm.
    sqlite3_prepare_v2(db,
                       "insert into boms (id, ddh, dylx, clbm, mf, kz, sl, mltz, sfyt, bw, ys, "
                       "cm, mc, dyms, msmc, mssl) values (?1, ?2, '经销面料', ?3, ?4, ?5, ?6, "
                       "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
                       -1, &ins, nullptr);
    sqlite3_stmt* sel = nullptr;
    // The left join would keep a line whose material is absent, so the row count checked below
    // depends on boms alone.
    sqlite3_prepare_v2(db,
                       "select b.id, b.ddh, b.dylx, b.clbm, c.clmc, c.clgg, b.mltz, b.sfyt, b.mf, "
                       "b.kz, b.sl, c.dyms, b.mssl, b.mc, b.bw, b.ys, b.cm, b.msmc from boms b "
                       "left join clda c on c.clbm = b.clbm where b.ddh = ?1 order by b.id",
                       -1, &sel, nullptr);
    const std::vector<Line> lines = billLines();
    // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed for kOrder, which
    // becomes a temporary string that is gone when the call returns, well before the step.
    auto text = [](sqlite3_stmt* s, int i, const std::string& v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    for (auto _ : st) {
        // IMMEDIATE takes the write lock at the start instead of at the first delete.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, st);
        // Removing the bill first lets every round insert the same ids again. In the first round
        // there is nothing to delete, since prepare stores no bill.
        sqlite3_exec(db, "delete from bom where ddh='D2612-001'", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "delete from boms where ddh='D2612-001'", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "insert into bom (ddh, lc, fc, rs, zs) values ('D2612-001', '裁剪,缝制', 5, "
                     "3, 2)",
                     nullptr, nullptr, nullptr);
        for (const Line& l : lines) {
            // A statement that has been stepped must be reset before new values can be bound; on
            // the very first line this does nothing.
            sqlite3_reset(ins);
            sqlite3_bind_int(ins, 1, l.id);
            text(ins, 2, kOrder);
            text(ins, 3, l.clbm);
            text(ins, 4, l.mf);
            text(ins, 5, l.kz);
            sqlite3_bind_double(ins, 6, l.sl);
            text(ins, 7, l.mltz);
            text(ins, 8, l.sfyt);
            text(ins, 9, l.bw);
            text(ins, 10, l.ys);
            text(ins, 11, l.cm);
            text(ins, 12, l.mc);
            text(ins, 13, l.dyms);
            text(ins, 14, l.msmc);
            sqlite3_bind_double(ins, 15, l.mssl);
            // One step is enough, because an insert without RETURNING yields no rows and goes
            // straight to DONE.
            check(sqlite3_step(ins), db, st);
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, st);
        sqlite3_reset(sel);
        text(sel, 1, kOrder);
        int rows = 0;
        std::size_t bytes = 0;
        // Running on to the end of the rows also ends the read, so that it does not stay open into
        // the next round's transaction.
        while (sqlite3_step(sel) == SQLITE_ROW) {
            ++rows;
            // The bound 18 is the number of columns in the select above. For numeric columns
            // sqlite3_column_bytes first turns the value into text, so that conversion is measured
            // too.
            for (int c = 0; c < 18; ++c)
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(sel, c));
        }
        benchmark::DoNotOptimize(bytes);
        if (rows != kLines) st.SkipWithError("rows missing");
    }
    // Both statements are finalized first, since sqlite3_close refuses a connection that still has
    // prepared statements.
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_close(db);
    st.SetItemsProcessed(st.iterations() * kLines);
}
BENCHMARK(BM_BomRawWriteRead_Sqlite)->Unit(benchmark::kMillisecond);

// ---- PostgreSQL ----

const char* pgInfo() {
    const char* v = std::getenv("KORVELL_BENCH_PG");
    return (v && *v) ? v : nullptr;
}

// Call only after pgInfo() has given a conninfo. The schema is dropped before it is created,
// because an earlier variant or call in this process uses the same name. The search path belongs
// to the session, so a second connection has to set it for itself.
std::unique_ptr<db::Connection> freshPg() {
    auto c = db::Connection::openPostgres(pgInfo());
    const std::string schema = "kb_bom_" + std::to_string(::getpid());
    c->execNative("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    c->execNative("CREATE SCHEMA " + schema);
    c->execNative("SET search_path TO " + schema);
    return c;
}

void BM_BomEditorReopenSave_Postgres(benchmark::State& st) {
    if (!pgInfo()) return st.SkipWithError("KORVELL_BENCH_PG not set");
    runEditor(st, freshPg());
}
BENCHMARK(BM_BomEditorReopenSave_Postgres)->Unit(benchmark::kMillisecond);

void BM_BomEditorFirstSave_Postgres(benchmark::State& st) {
    if (!pgInfo()) return st.SkipWithError("KORVELL_BENCH_PG not set");
    runFirstSave(st, freshPg());
}
BENCHMARK(BM_BomEditorFirstSave_Postgres)->Unit(benchmark::kMillisecond);

void BM_BomRawWriteRead_Postgres(benchmark::State& st) {
    if (!pgInfo()) return st.SkipWithError("KORVELL_BENCH_PG not set");
    {
        // The connection ends with this block but the schema and its rows stay on the server,
        // where the raw connection below picks them up.
        auto c = freshPg();
        prepare(*c);
    }
    PGconn* pg = PQconnectdb(pgInfo());
    // Replaces libpq's default of printing notices to stderr, such as those a cascading drop
    // sends.
    PQsetNoticeProcessor(
        pg, [](void*, const char*) {}, nullptr);
    const std::string schema = "kb_bom_" + std::to_string(::getpid());
    PQclear(PQexec(pg, ("SET search_path TO " + schema).c_str()));
    // Comes after the search path is set, as the server looks up boms when it prepares the
    // statement. With no parameter types given, it infers them from the columns.
    PQclear(PQprepare(pg, "ins",
                      "insert into boms (id, ddh, dylx, clbm, mf, kz, sl, mltz, sfyt, bw, ys, cm, "
                      "mc, dyms, msmc, mssl) values ($1, $2, '经销面料', $3, $4, $5, $6, $7, $8, "
                      "$9, $10, $11, $12, $13, $14, $15)",
                      0, nullptr));
    PQclear(PQprepare(pg, "sel",
                      "select b.id, b.ddh, b.dylx, b.clbm, c.clmc, c.clgg, b.mltz, b.sfyt, b.mf, "
                      "b.kz, b.sl, c.dyms, b.mssl, b.mc, b.bw, b.ys, b.cm, b.msmc from boms b "
                      "left join clda c on c.clbm = b.clbm where b.ddh = $1 order by b.id",
                      0, nullptr));
    const std::vector<Line> lines = billLines();
    for (auto _ : st) {
        PQclear(PQexec(pg, "BEGIN"));
        PQclear(PQexec(pg, "delete from bom where ddh='D2612-001'"));
        PQclear(PQexec(pg, "delete from boms where ddh='D2612-001'"));
        PQclear(PQexec(pg,
                       "insert into bom (ddh, lc, fc, rs, zs) values ('D2612-001', "
                       "'裁剪,缝制', 5, 3, 2)"));
        for (const Line& l : lines) {
            // These strings need names of their own: the array below holds only pointers, which
            // must stay valid until PQexecPrepared returns.
            const std::string id = std::to_string(l.id), sl = db::formatNumber(l.sl),
                              mssl = db::formatNumber(l.mssl);
            // The order has to match $1 to $15 in the insert. All values travel as text, which is
            // why no lengths or formats are passed.
            const char* v[15] = {id.c_str(),     kOrder,         l.clbm.c_str(), l.mf.c_str(),
                                 l.kz.c_str(),   sl.c_str(),     l.mltz.c_str(), l.sfyt.c_str(),
                                 l.bw.c_str(),   l.ys.c_str(),   l.cm.c_str(),   l.mc.c_str(),
                                 l.dyms.c_str(), l.msmc.c_str(), mssl.c_str()};
            PGresult* r = PQexecPrepared(pg, "ins", 15, v, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK) st.SkipWithError(PQerrorMessage(pg));
            PQclear(r);
        }
        PQclear(PQexec(pg, "COMMIT"));
        const char* key[1] = {kOrder};
        PGresult* r = PQexecPrepared(pg, "sel", 1, key, nullptr, nullptr, 0);
        std::size_t bytes = 0;
        // The whole result is already in client memory here, so the loop only adds up lengths. If
        // the select fails there are no rows, and the count check below reports it.
        for (int row = 0; row < PQntuples(r); ++row)
            for (int c = 0; c < 18; ++c) bytes += static_cast<std::size_t>(PQgetlength(r, row, c));
        benchmark::DoNotOptimize(bytes);
        if (PQntuples(r) != kLines) st.SkipWithError("rows missing");
        PQclear(r);
    }
    // The connection from freshPg is gone by now, so this one removes the schema, after the timed
    // loop.
    PQclear(PQexec(pg, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str()));
    PQfinish(pg);
    st.SetItemsProcessed(st.iterations() * kLines);
}
BENCHMARK(BM_BomRawWriteRead_Postgres)->Unit(benchmark::kMillisecond);

}  // namespace
