// Time until a list screen shows its first rows, for lists of growing length: the list query is
// opened (the list's show step), the list window is built and shown, and the clock stops when
// the grid has painted its rows. Prints one line per size; the last column is the time the
// dataset then takes to read the rest of the rows, i.e. what a list would cost if it waited
// for every row. Last it prints the ratio of the longest list's time to first paint to the
// shortest one's: a list shows its first rows at once however long it is.
// Then, per size, what a person waits for when sorting and searching the whole list: a click on
// a text column's header (the collation's order), on a number column's, the first word typed
// into the search box (every row is read and its texts gathered) and the next key.
//
//   korvell_grid_bench [rows ...]      (default: 1000 10000 100000)

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "db/query.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "state/data_module.h"
#include "state/shared_state.h"

using namespace korvell;

namespace {

// How much longer the longest list may take to show its first rows than the shortest.
constexpr double kFirstPaintGoal = 1.5;
// The longest a sort or a search of the longest list may keep the person waiting.
constexpr qint64 kSortSearchGoalMs = 1000;

// A list over the benchmark table, as a derived list opens its view in its show step.
class BenchList : public framework::TFBaseEditlb {
  public:
    using TFBaseEditlb::TFBaseEditlb;
    std::string screenClass() const override { return "TFbenchEditlb"; }
    void FormShow() override {
        db::Query& q = QEdit();
        q.close();
        q.clearSql();
        q.addSql("select * from bench_rows");
        q.open();
        FormShowBase();
    }
};

class PaintWatch : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void fill(db::Connection& conn, int rows) {
    conn.execNative("DROP TABLE IF EXISTS bench_rows");
    conn.execNative(
        "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, code TEXT, name TEXT, colour TEXT, "
        "size TEXT, qty REAL, price REAL, amount REAL, made TEXT, note TEXT)");
    conn.execNative(
        "INSERT INTO bench_rows (code, name, colour, size, qty, price, amount, made, note) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(rows) +
        ") SELECT printf('M%06d', i), '材料' || i, '红', 'XL', i % 97, 12.5, (i % 97) * 12.5, "
        "'2024-05-01', 'note ' || i FROM n");
}

}  // namespace

int main(int argc, char** argv) {
    // Runs without a display too (a build machine, CI): then on Qt's offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    QTemporaryDir dir;
    const std::string file = (dir.path() + "/bench.db").toStdString();
    state::SharedState state;
    state::DataModule dm;
    dm.open(state::openDatabase(file, "", dir.path().toStdString(), true));
    framework::QtDialogs dialogs;
    framework::AppContext ctx{state, dm, dialogs};

    std::printf("%8s %10s %10s %10s %10s %12s\n", "rows", "open ms", "window ms", "paint ms",
                "total ms", "read all ms");
    // The first list of a run also pays for loading the fonts: a small one first, not shown.
    sizes.insert(sizes.begin(), 10);
    bool warmUp = true;
    std::vector<std::pair<int, qint64>> totals;  // rows, ms to first paint
    struct SortSearch {
        int rows;
        qint64 textSort, numberSort, firstKey, nextKey;
    };
    std::vector<SortSearch> sortSearch;
    for (int rows : sizes) {
        fill(dm.conn(), rows);
        BenchList list(ctx);
        QElapsedTimer clock;
        clock.start();
        list.FormShow();
        const qint64 opened = clock.elapsed();
        framework::ListWindow window(list);
        window.resize(1000, 700);
        const qint64 built = clock.elapsed();
        PaintWatch watch;
        window.grid()->view()->viewport()->installEventFilter(&watch);
        window.show();
        while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 painted = clock.elapsed();
        // What the list would cost if the dataset read every row when opened.
        QElapsedTimer all;
        all.start();
        list.QEdit().recordCount();
        const qint64 readAll = all.elapsed();
        // Sorting and searching, on a fresh read of the list as a person meets it.
        list.FormShow();
        window.grid()->rebuild(list.grid);
        framework::DataGrid* grid = window.grid();
        auto timed = [](auto&& step) {
            QElapsedTimer t;
            t.start();
            step();
            return t.elapsed();
        };
        const qint64 textSort = timed([&] { grid->sortBy(grid->columnOf("name")); });
        const qint64 numberSort = timed([&] { grid->sortBy(grid->columnOf("qty"), false); });
        const qint64 firstKey = timed([&] { grid->setFilterText(QStringLiteral("材料1")); });
        const qint64 nextKey = timed([&] { grid->setFilterText(QStringLiteral("材料12")); });
        if (!warmUp) sortSearch.push_back({rows, textSort, numberSort, firstKey, nextKey});
        if (!warmUp) totals.emplace_back(rows, painted);
        if (!warmUp)
            std::printf("%8d %10lld %10lld %10lld %10lld %12lld\n", rows,
                        static_cast<long long>(opened), static_cast<long long>(built - opened),
                        static_cast<long long>(painted - built), static_cast<long long>(painted),
                        static_cast<long long>(readAll));
        warmUp = false;
        std::fflush(stdout);
    }
    if (totals.size() >= 2) {
        const auto& [fewRows, fewMs] = totals.front();
        const auto& [manyRows, manyMs] = totals.back();
        // Whole milliseconds: a short list paints in a few, so count at least one.
        const double ratio =
            static_cast<double>(std::max<qint64>(manyMs, 1)) / std::max<qint64>(fewMs, 1);
        std::printf("ratio of first paint, %d rows / %d rows: %.2f (goal: at most %.1f)\n",
                    manyRows, fewRows, ratio, kFirstPaintGoal);
    }
    std::printf("\n%8s %14s %14s %14s %14s\n", "rows", "text sort ms", "number sort ms",
                "first key ms", "next key ms");
    for (const SortSearch& r : sortSearch)
        std::printf("%8d %14lld %14lld %14lld %14lld\n", r.rows, static_cast<long long>(r.textSort),
                    static_cast<long long>(r.numberSort), static_cast<long long>(r.firstKey),
                    static_cast<long long>(r.nextKey));
    if (!sortSearch.empty()) {
        const SortSearch& r = sortSearch.back();
        const qint64 worst = std::max({r.textSort, r.numberSort, r.firstKey, r.nextKey});
        std::printf("longest sort or search step, %d rows: %lld ms (goal: at most %lld ms): %s\n",
                    r.rows, static_cast<long long>(worst),
                    static_cast<long long>(kSortSearchGoalMs),
                    worst <= kSortSearchGoalMs ? "MET" : "MISSED");
    }
    return 0;
}
