// Every screen with ten years of a large factory's data: each step a person takes (open a list
// or picker and see its first rows, load and browse orders, open the bill-of-materials editor
// and the plan screen of one order, 查询 and a row click on each order screen, the two side
// panels, generating and saving one order's plan) timed through the screens' own models on a
// database of --scale orders and on one of 1 % of that, side by side. Each figure is the
// median of several runs. Goals, each printed with MET or MISSED:
//   - every step at full scale within 2x of the same step at 1 %;
//   - no step a person waits for above 150 ms;
//   - the side panels hold the window's thread for at most 16 ms;
//   - the program's memory after opening every list at full scale under 300 MB, measured in a
//     process of its own that only opens the stored database and the lists (as the program
//     does), so that building the data and the timed steps before it do not count and a first
//     run on a new machine gives the figure a later run gives.
//
//   korvell_scale_bench [--scale ORDERS] [--reps N] [--filter TEXT] [--rebuild] [--pg-only]
//
// The databases are built once (SQLite files under $TMPDIR/korvell-scale, PostgreSQL schemas
// ks_ORDERS when KORVELL_BENCH_PG holds a libpq conninfo) and reused by later runs.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/subsystems.h"
#include "bom/bom_editor.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/quoting.h"
#include "flow/fabric_plan.h"
#include "flow/stock_balance.h"
#include "flow/stock_movement.h"
#include "framework/base_screens.h"
#include "framework/dialogs.h"
#include "framework/screen.h"
#include "orders/order_entry.h"
#include "orders/order_overview.h"
#include "orders/order_picker.h"
#include "plans/plan_generation.h"
#include "progress/process_reports.h"
#include "schema/integrity.h"
#include "schema/roles.h"
#include "schema/schema.h"
#include "shell/main_window.h"
#include "state/data_module.h"
#include "state/shared_state.h"
#include "tools/demo_data.h"

using namespace korvell;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kWaitGoalMs = 150;
constexpr double kPanelThreadGoalMs = 16;
constexpr double kRatioGoal = 2.0;
constexpr double kMemoryGoalMb = 300;
// Bump when the generated data changes, so that stored databases are built again. The tag
// also names the generator, so that a database another generator made is never reused.
constexpr int kDataVersion = 3;  // 3: the demo generator
constexpr const char* kGenerator = "demo";

// The database a run works on.
struct ScaleData {
    int orders = 0;
    std::string middleOrder;  // an order a third of the way in, with plans and receipts
};

// Nobody at the keyboard: questions answer OK, pickers pick pickOrder (order picker) or
// nothing, progress runs to the end.
class BenchDialogs : public framework::Dialogs {
  public:
    state::SharedState* shared = nullptr;
    std::string pickOrder;
    void message(const std::string&, const std::string&, framework::Icon) override {}
    framework::Answer ask(const std::string&, const std::string&, framework::Icon,
                          framework::Buttons) override {
        return framework::Answer::Ok;
    }
    void error(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    std::optional<std::string> saveFileName(const std::vector<framework::FileFilter>&,
                                            int*) override {
        return std::nullopt;
    }
    bool runModal(framework::ScreenModel& screen) override {
        screen.FormShow();
        shared->PickResult = screen.screenClass() == "TFddSel" ? pickOrder : std::string();
        return true;
    }
    framework::Progress* beginProgress(const std::string&, std::size_t) override {
        return &progress_;
    }
    void endProgress() override {}

  private:
    struct Always : framework::Progress {
        bool step(std::size_t, std::size_t) override { return true; }
    } progress_;
};

// One database opened as a workstation opens it, with the models' context.
struct Workstation {
    state::SharedState shared;
    state::DataModule dm;
    BenchDialogs dialogs;
    framework::AppContext ctx{shared, dm, dialogs};
    ScaleData data;
    std::unique_ptr<framework::ScreenModel> held;  // a screen left open between steps
    shell::TFMain::PanelData panels;

    explicit Workstation(std::unique_ptr<db::Connection> conn) {
        dm.open(std::move(conn));
        dialogs.shared = &shared;
        shared.WorkstationName = "BENCH";
        shared.CurrentUserCode = "admin";
        shared.CurrentUserName = "系统管理员";
    }
    db::Connection& conn() { return dm.conn(); }
    std::unique_ptr<framework::ScreenModel> screen(const std::string& cls) {
        auto s = framework::CreateScreen(cls, ctx);
        if (!s) throw std::runtime_error("no screen " + cls);
        return s;
    }
};

struct Options {
    int scale = 30000;
    int reps = 5;
    std::string filter;
    bool rebuild = false;
    bool pgOnly = false;
    std::string memoryOf;  // "SQLite" or "PostgreSQL": only measure the memory (a child run)
    // PostgreSQL as an office's server has it: roles and grants, keys and checks, the timed
    // steps on the session of an operator holding every right (not the owner).
    bool guarded = false;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A step: prepare (not timed) then act (timed).
struct Step {
    std::string name;
    bool waited = true;  // a person waits for it (the 150 ms goal)
    std::function<void(Workstation&)> prepare;
    std::function<void(Workstation&)> act;
    // The work stays the same however many years the database holds (the 2× goal). A search
    // across every order's texts reads them all by its nature, and one month's orders are as many
    // in the first year as in the tenth (the 1 % database has fewer a month): such steps answer
    // to the 150 ms goal alone.
    bool sameAtScale = true;
};

double timeStep(Workstation& w, const Step& s, int reps) {
    std::vector<double> runs;
    const auto budget = Clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < reps; ++i) {
        if (s.prepare) s.prepare(w);
        const auto t0 = Clock::now();
        s.act(w);
        runs.push_back(ms(Clock::now() - t0));
        if (Clock::now() > budget && i >= 1) break;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

void fetchFirstRows(db::Query& q) {
    if (q.active() && q.fetchedCount() == 0 && !q.allFetched()) q.fetchMore(1);
}

// The order overview: its first screen of rows, a search typed and a month chosen over the
// whole list shown, and every order read to the end (the rows after the first screen come as
// the person scrolls). The screen stays open after each run, as it does for the person: closing
// it is not what anyone waits for.
void overviewSteps(std::vector<Step>& v) {
    auto open = [](Workstation& w) -> orders::TFddyl& {
        w.held.reset();
        w.held = std::make_unique<orders::TFddyl>(w.ctx);
        auto& s = dynamic_cast<orders::TFddyl&>(*w.held);
        s.FormShow();
        fetchFirstRows(s.GridQuery());
        return s;
    };
    auto shown = [](Workstation& w) -> orders::TFddyl& {
        return dynamic_cast<orders::TFddyl&>(*w.held);
    };
    v.push_back({"订单一览 first rows", true, [](Workstation& w) { w.held.reset(); },
                 [open](Workstation& w) { open(w); }});
    v.push_back({"订单一览 search typed for one order", true, [open](Workstation& w) { open(w); },
                 [shown](Workstation& w) {
                     auto& s = shown(w);
                     s.SearchText = w.data.middleOrder.substr(3);
                     s.FilterChanged();
                     fetchFirstRows(s.GridQuery());
                 },
                 false});
    // A month's orders are the same however many years lie before it; the 1 % database holds a
    // hundredth of a month's orders, so this step answers to the 150 ms goal alone.
    v.push_back({"订单一览 one month chosen, first rows", true, [open](Workstation& w) { open(w); },
                 [shown](Workstation& w) {
                     // KZDyyyymmnnn: that order's month.
                     const std::string& o = w.data.middleOrder;
                     auto& s = shown(w);
                     s.Month = o.substr(3, 4) + "-" + o.substr(7, 2);
                     s.FilterChanged();
                     fetchFirstRows(s.GridQuery());
                 },
                 false});
    // Every order read to the end: a figure to watch, not a wait (the grid reads as it scrolls).
    v.push_back({"订单一览 every row", false, [](Workstation& w) { w.held.reset(); },
                 [open](Workstation& w) { open(w).GridQuery().recordCount(); }, false});
}

std::vector<Step> steps() {
    std::vector<Step> v;
    auto list = [&](const std::string& name, const std::string& cls, const std::string& kind) {
        v.push_back({name, true, nullptr, [cls, kind](Workstation& w) {
                         w.shared.PlanKind = kind;
                         w.shared.PickResult.clear();
                         auto s = w.screen(cls);
                         s->FormShow();
                         if (auto* l = dynamic_cast<framework::TFBaseEditlb*>(s.get()))
                             fetchFirstRows(l->QEdit());
                     }});
    };
    // Master data and the lists that grow with the years.
    list("客户档案 list", "TFkhEditlb", "");
    list("供应商档案 list", "TFgysEditlb", "");
    list("材料档案 list", "TFcldaEditlb", "");
    list("二维表档案 list", "TFewbEditlb", "");
    list("外协对照表 list", "TFwxdzbEditlb", "");
    list("流程档案 list", "TFlcdaEditlb", "");
    list("权限设置", "TFqxsz", "");
    list("新单记要 list (V_bom)", "TFbomlr", "");
    for (const char* kind : {"面料", "染色", "织造", "棉纱", "辅料"})
        list(std::string(kind) + "计划 list (V_jhb)", "TFjhsclb", kind);
    for (const char* kind : {"面料", "染色", "织造", "棉纱", "辅料"})
        list(std::string(kind) + "计划汇报 list (V_jhbhb)", "TFjhhblb", kind);
    // 库存查询: per order (as it opens) and over all orders. Over all orders the first rows sum
    // a material's entries of every year, so that step answers to the 150 ms goal alone.
    list("库存查询 list per order (V_kccx_dd)", "TFkccx", "");
    v.push_back({"库存查询 over all orders (V_kccx)", true, nullptr,
                 [](Workstation& w) {
                     auto s = w.screen("TFkccx");
                     s->FormShow();
                     auto& l = dynamic_cast<flow::TFkccx&>(*s);
                     l.PerOrderClick();
                     fetchFirstRows(l.QEdit());
                 },
                 false});
    // Pickers with an empty search text.
    list("order picker (V_xsddsel)", "TFddSel", "");
    for (const char* kind : {"面料", "辅料"})
        list(std::string("plan picker ") + kind + " (V_jhsel)", "TFjhsel", kind);
    list("customer picker", "TFkhdasel", "");
    list("supplier picker", "TFgysdasel", "");
    list("material picker", "TFcldasel", "");
    // The order picker handed one order's number (a new plan on the order the person works
    // on, or the number typed into an order box): a search through every order's texts.
    v.push_back({"order picker searched for one order", true, nullptr,
                 [](Workstation& w) {
                     w.shared.PickResult = w.data.middleOrder;
                     auto s = w.screen("TFddSel");
                     s->FormShow();
                     if (auto* p = dynamic_cast<orders::TFddSel*>(s.get()))
                         fetchFirstRows(p->gridQuery());
                 },
                 false});

    // Order entry: load by number, then browse.
    auto orderEntry = [](Workstation& w) {
        auto s = w.screen("TFddlr");
        s->FormShow();
        return s;
    };
    v.push_back({"订单录入 load by number", true, nullptr, [orderEntry](Workstation& w) {
                     auto s = orderEntry(w);
                     auto& e = dynamic_cast<orders::TFddlr&>(*s);
                     e.SearchNumber = w.data.middleOrder;
                     e.RzButtonEdit2ButtonClick();
                 }});
    v.push_back({"订单录入 上张 and 下张", true, nullptr, [orderEntry](Workstation& w) {
                     auto s = orderEntry(w);
                     auto& e = dynamic_cast<orders::TFddlr&>(*s);
                     e.SearchNumber = w.data.middleOrder;
                     e.RzButtonEdit2ButtonClick();
                     e.BtnPreviousRecordClick();
                     e.BtnNextRecordClick();
                 }});

    // The bill-of-materials editor and the plan screen of one order.
    v.push_back({"BOM editor for one order", true, nullptr, [](Workstation& w) {
                     w.shared.EditMode = "修改";
                     w.shared.PickResult = w.data.middleOrder;
                     auto s = w.screen("TFbomlredit");
                     s->FormShow();
                 }});
    v.push_back({"plan screen for one order", true, nullptr, [](Workstation& w) {
                     w.shared.EditMode = "修改";
                     w.shared.PlanKind = w.shared.MatrixCategory = "面料";
                     w.shared.PickResult = w.data.middleOrder;
                     auto s = w.screen("TFjhsc");
                     s->FormShow();
                 }});
    // Generating and saving one order's 面料 plan, taken away again after each run.
    auto dropPlan = [](Workstation& w) {
        db::Transaction tx(w.conn());
        const std::string o = db::quoteLiteral(w.data.middleOrder);
        w.conn().exec("delete from jhbs where ddh=" + o + " and jhlx='面料'");
        w.conn().exec("delete from jhb where ddh=" + o + " and jhlx='面料'");
        tx.commit();
    };
    // Picked from the picker as it opens without words; the search for the order the person
    // works on, which a new plan hands its picker, is timed on its own below.
    v.push_back({"generate and save one order's plan", true, dropPlan, [](Workstation& w) {
                     w.shared.CurrentOrder.clear();
                     w.shared.EditMode = "新增";
                     w.shared.PlanKind = "面料";
                     w.dialogs.pickOrder = w.data.middleOrder;
                     auto s = w.screen("TFjhsc");
                     s->FormShow();
                     auto& p = dynamic_cast<plans::TFjhsc&>(*s);
                     p.RzButtonEdit1ButtonClick();
                     p.BtnSaveClick();
                 }});

    // 查询 and a click on the first row, on each order screen.
    auto orderScreen = [&](const std::string& name, const std::string& cls) {
        v.push_back({name + " 查询", true, nullptr, [cls](Workstation& w) {
                         auto s = w.screen(cls);
                         s->FormShow();
                         auto& o = dynamic_cast<framework::OrderScreen&>(*s);
                         o.OrderBox = o.OrderNumber = w.data.middleOrder;
                         o.QueryClick();
                     }});
        v.push_back({name + " row click", true, nullptr, [cls](Workstation& w) {
                         auto s = w.screen(cls);
                         s->FormShow();
                         auto& o = dynamic_cast<framework::OrderScreen&>(*s);
                         o.OrderBox = o.OrderNumber = w.data.middleOrder;
                         o.QueryClick();
                         o.LeftQuery().first();
                         o.LeftGridClick();
                     }});
    };
    orderScreen("面辅料计划", "TFmfljh");
    orderScreen("面辅料入库", "TFmflrk");
    orderScreen("面辅料领用", "TFmflly");
    orderScreen("成衣流程汇报", "TFcylchb");
    orderScreen("外协面料流程汇报", "TFwxlchb");

    // A list left open, then anything else on the connection: the rest of the list's rows
    // are read before the next statement runs.
    v.push_back({"a statement after 面料计划汇报 list", true,
                 [](Workstation& w) {
                     w.held.reset();
                     w.shared.PlanKind = "面料";
                     w.held = w.screen("TFjhhblb");
                     w.held->FormShow();
                 },
                 [](Workstation& w) {
                     w.conn().exec("select * from xsdd where djh=" +
                                   db::quoteLiteral(w.data.middleOrder));
                     w.held.reset();
                 }});

    // The side panels, as the window's one-minute timer refreshes them: the statements run on
    // a connection of their own on another thread; the window's thread starts that and shows
    // the rows.
    v.push_back({"side panels read on their thread", false, nullptr, [](Workstation& w) {
                     shell::TFMain m(w.ctx);
                     auto task = m.PanelTask();
                     w.panels = task ? task() : shell::TFMain::ReadPanels(w.conn());
                 }});
    v.push_back({"side panels on the window's thread", false,
                 [](Workstation& w) {
                     if (!w.panels.statistics) w.panels = shell::TFMain::ReadPanels(w.conn());
                 },
                 [](Workstation& w) {
                     shell::TFMain m(w.ctx);
                     auto task = m.PanelTask();  // what the window hands its thread
                     (void)task;
                     m.ApplyPanels(w.panels);
                 }});
    overviewSteps(v);
    return v;
}

// Resident memory of this process, in MB.
double residentMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Every list open at once, as the navigation leaves them: each list screen once, and of the
// plan lists and the report lists the one of the kind opened last (opening another kind closes
// the open one). Resident memory after.
double memoryWithEveryList(Workstation& w) {
    std::vector<std::unique_ptr<framework::ScreenModel>> open;
    auto add = [&](const std::string& cls, const std::string& kind) {
        w.shared.PlanKind = kind;
        w.shared.PickResult.clear();
        for (auto& s : open)
            if (s && s->screenClass() == cls) s.reset();
        open.push_back(w.screen(cls));
        open.back()->FormShow();
        // Another statement on the connection (the next list's) reads every row of the lists
        // opened before.
        w.conn().exec("select 1");
    };
    for (const char* cls : {"TFkhEditlb", "TFgysEditlb", "TFcldaEditlb", "TFewbEditlb",
                            "TFwxdzbEditlb", "TFlcdaEditlb", "TFqxsz", "TFbomlr"})
        add(cls, "");
    for (const char* kind : {"面料", "染色", "织造", "棉纱", "辅料"}) {
        add("TFjhsclb", kind);
        add("TFjhhblb", kind);
    }
    return residentMb();
}

// memoryWithEveryList in a fresh run of this program on the stored database of `orders`
// (--memory-of), which prints the figure on its standard output.
double memoryInAFreshProcess(const char* backend, int orders, bool guarded) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("no pipe for the memory run");
    const std::string count = std::to_string(orders);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("the memory run could not be started");
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl("/proc/self/exe", "korvell_scale_bench", "--memory-of", backend, "--scale",
                count.c_str(), guarded ? "--guarded" : static_cast<char*>(nullptr),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        throw std::runtime_error("the memory run failed");
    return std::atof(text.c_str());
}

std::string scaleTag(int orders) {
    return std::to_string(orders) + "_" + kGenerator + "_v" + std::to_string(kDataVersion);
}

// The demo generator's scale for about that many orders.
int demoScale(int orders) {
    return std::max(1, (orders + demo::kOrdersPerScale - 1) / demo::kOrdersPerScale);
}

bool hasData(db::Connection& c, int orders) {
    try {
        db::ResultSet r = c.execNative("SELECT xmz FROM xtsz WHERE xmm = 'bench_scale'");
        return r.rowCount() == 1 && r.at(0, 0).asString() == scaleTag(orders);
    } catch (const std::exception&) {
        return false;
    }
}

void build(db::Connection& c, int orders, const char* backend) {
    const auto t0 = Clock::now();
    const int scale = demoScale(orders);
    std::fprintf(stderr, "%s: building %d orders (demo scale %d) ...", backend, orders, scale);
    schema::dropSchema(c);
    schema::createSchema(c);
    int shown = -1;
    const auto counts =
        demo::FillDemo(c, scale, [&](std::string_view step, std::size_t done, std::size_t total) {
            if (total == 0) {
                std::fprintf(stderr, " %.*s", static_cast<int>(step.size()), step.data());
                return;
            }
            const int tenth = static_cast<int>(done * 10 / total);
            if (tenth != shown) std::fprintf(stderr, " %d%%", tenth * 10);
            shown = tenth;
        });
    // The planner's statistics, as a server's autovacuum keeps them on a database in use.
    c.execNative("ANALYZE");
    c.execNative("INSERT INTO xtsz (xmm, xmz) VALUES ('bench_scale', '" + scaleTag(orders) + "')");
    std::fprintf(stderr, " done in %.0f s\n ", ms(Clock::now() - t0) / 1000);
    for (const auto& [table, rows] : counts)
        std::fprintf(stderr, " %s %lld", table.c_str(), static_cast<long long>(rows));
    std::fprintf(stderr, "\n");
}

ScaleData describe(db::Connection& c, int orders) {
    ScaleData d;
    d.orders = orders;
    db::ResultSet r =
        c.execNative("SELECT ddh FROM jhb WHERE jhlx = '面料' ORDER BY ddh LIMIT 1 OFFSET " +
                     std::to_string(demoScale(orders) * demo::kOrdersPerScale / 3));
    if (r.rowCount() == 0) throw std::runtime_error("no order with a plan in the database");
    d.middleOrder = r.at(0, 0).asString();
    return d;
}

std::unique_ptr<Workstation> openSqlite(int orders, bool rebuild) {
    auto dir = std::filesystem::temp_directory_path() / "korvell-scale";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("scale-" + std::to_string(orders) + ".db")).string();
    auto conn = db::Connection::openSqlite(path);
    // A stored database gets the views, view triggers and indexes of this build, so that a run
    // measures them without generating the data again (an index no longer made stays).
    if (rebuild || !hasData(*conn, orders))
        build(*conn, orders, "SQLite");
    else
        schema::UpgradeSchema(*conn);
    auto w = std::make_unique<Workstation>(std::move(conn));
    w->data = describe(w->conn(), orders);
    return w;
}

// The schema turned into a guarded one (once: a later run finds it so) and a session of an
// operator who holds every right of the catalogue.
std::unique_ptr<db::Connection> guardedSession(db::Connection& conn, const char* info,
                                               const std::string& schemaName) {
    const schema::RoleNames roles{schemaName};
    const std::string password = "bench operator";
    if (!schema::ownerRoleExists(conn, roles))
        schema::setupRoles(conn, roles,
                           conn.passwordVerifier(password, roles.operatorRole("admin")), false);
    // Also what an unguarded run made again since (its views).
    schema::handSchemaToOwner(conn, roles);
    conn.execNative("SET ROLE " + db::quoteNativeIdent(roles.owner()));
    if (!schema::hasIntegrity(conn)) {
        const std::vector<std::string> broken = schema::addIntegrity(conn);
        if (!broken.empty()) throw std::runtime_error("the data breaks a rule: " + broken.front());
    }
    schema::secureSchema(conn, roles);
    if (conn.execNative("SELECT 1 FROM yhb WHERE yhbm = 'bench'").rowCount() == 0)
        conn.execNative("INSERT INTO yhb (yhbm, yhxm, yhmm) VALUES ('bench', '测试', '')");
    conn.execNative("DELETE FROM yhqx WHERE yhid = 'bench'");
    conn.execNative("INSERT INTO yhqx (yhid, qxid, sfqx) SELECT 'bench', qxid, 1 FROM qxml");
    schema::setOperatorPassword(conn, "bench",
                                conn.passwordVerifier(password, roles.operatorRole("bench")));
    conn.execNative("RESET ROLE");
    auto op = db::Connection::openPostgres(
        std::string(info) + " user=" + db::quoteLiteral(roles.operatorRole("bench")) +
        " password=" + db::quoteLiteral(password));
    op->execNative("SET search_path TO " + schemaName);
    return op;
}

std::unique_ptr<Workstation> openPg(const char* info, int orders, bool rebuild, bool guarded) {
    auto conn = db::Connection::openPostgres(info);
    const std::string schemaName = "ks_" + std::to_string(orders);
    conn->execNative("CREATE SCHEMA IF NOT EXISTS " + schemaName);
    conn->execNative("SET search_path TO " + schemaName);
    // A stored database gets the views, view triggers and indexes of this build, so that a run
    // measures them without generating the data again (an index no longer made stays).
    if (rebuild || !hasData(*conn, orders))
        build(*conn, orders, "PostgreSQL");
    else if (!guarded)
        schema::UpgradeSchema(*conn);
    if (guarded) conn = guardedSession(*conn, info, schemaName);
    auto w = std::make_unique<Workstation>(std::move(conn));
    w->data = describe(w->conn(), orders);
    return w;
}

struct Row {
    std::string name;
    bool waited;
    bool sameAtScale;
    double small, full;
};

// The text padded with blanks to a width in terminal columns (a CJK character takes two).
std::string padded(const std::string& text, int width) {
    int columns = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        columns += len >= 3 ? 2 : 1;
        i += static_cast<std::size_t>(len);
    }
    return text + std::string(static_cast<std::size_t>(std::max(0, width - columns)), ' ');
}

int report(const char* backend, const std::vector<Row>& rows, double memory, double panelThread) {
    int missed = 0;
    std::printf("\n%s (%s)\n", backend, "median ms; full scale vs 1 %");
    std::printf("%-44s %10s %10s %7s  %s\n", "step", "1 %", "full", "ratio", "goals");
    for (const Row& r : rows) {
        const double ratio = r.full / std::max(r.small, 0.05);
        // Below a millisecond of difference the ratio is timer noise, not growth.
        const bool ratioOk = !r.sameAtScale || ratio <= kRatioGoal || r.full - r.small < 1.0;
        const bool waitOk = !r.waited || r.full <= kWaitGoalMs;
        missed += !ratioOk + !waitOk;
        const char* ratioGoal = !r.sameAtScale ? "" : ratioOk ? "2x MET" : "2x MISSED";
        const char* waitGoal = !r.waited ? "" : waitOk ? "150 ms MET" : "150 ms MISSED";
        std::printf("%s %10.2f %10.2f %7.2f  %s%s%s\n", padded(r.name, 44).c_str(), r.small, r.full,
                    ratio, ratioGoal, *ratioGoal && *waitGoal ? ", " : "", waitGoal);
    }
    const bool panelOk = panelThread <= kPanelThreadGoalMs;
    const bool memOk = memory <= kMemoryGoalMb;
    missed += !panelOk + !memOk;
    std::printf("%-44s %10s %10.2f %7s  16 ms %s\n", "panels: time on the window's thread", "",
                panelThread, "", panelOk ? "MET" : "MISSED");
    std::printf("%-44s %10s %10.0f %7s  300 MB %s\n", "memory after opening every list (MB)", "",
                memory, "", memOk ? "MET" : "MISSED");
    return missed;
}

int runBackend(const char* backend, const Options& o,
               const std::function<std::unique_ptr<Workstation>(int)>& open) {
    const int small = std::max(1, o.scale / 100);
    auto smallWs = open(small);
    auto fullWs = open(o.scale);
    std::vector<Row> rows;
    double panelThread = 0;
    for (const Step& s : steps()) {
        if (!o.filter.empty() && s.name.find(o.filter) == std::string::npos) continue;
        // Interleaved, so that other load on the machine falls on both alike.
        double a = timeStep(*smallWs, s, 1);
        double b = timeStep(*fullWs, s, 1);
        a = timeStep(*smallWs, s, o.reps);
        b = timeStep(*fullWs, s, o.reps);
        (void)a;
        rows.push_back({s.name, s.waited, s.sameAtScale, a, b});
        if (s.name == "side panels on the window's thread") panelThread = b;
        std::fprintf(stderr, "  %s %8.2f %8.2f\n", padded(s.name, 44).c_str(), a, b);
    }
    smallWs.reset();
    fullWs.reset();
    const double memory =
        memoryInAFreshProcess(backend, o.scale, o.guarded && std::string(backend) == "PostgreSQL");
    return report(backend, rows, memory, panelThread);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--scale")
            o.scale = std::stoi(next());
        else if (a == "--reps")
            o.reps = std::stoi(next());
        else if (a == "--filter")
            o.filter = next();
        else if (a == "--rebuild")
            o.rebuild = true;
        else if (a == "--pg-only")
            o.pgOnly = true;
        else if (a == "--memory-of")
            o.memoryOf = next();
        else if (a == "--guarded")
            o.guarded = true;
        else {
            std::fprintf(stderr,
                         "usage: korvell_scale_bench [--scale ORDERS] [--reps N] [--filter TEXT] "
                         "[--rebuild] [--pg-only] [--guarded]\n");
            return 2;
        }
    }
    framework::ModelTable table;
    RegisterSubsystems(table);

    if (!o.memoryOf.empty()) {
        // The stored database as a program opens it, every list opened, nothing else.
        try {
            const char* pg = std::getenv("KORVELL_BENCH_PG");
            std::unique_ptr<Workstation> w;
            if (o.memoryOf == "PostgreSQL" && pg && *pg)
                w = openPg(pg, o.scale, false, o.guarded);
            else if (o.memoryOf == "SQLite")
                w = openSqlite(o.scale, false);
            else
                throw std::runtime_error("no " + o.memoryOf + " database to measure");
            std::printf("%.1f\n", memoryWithEveryList(*w));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvell_scale_bench --memory-of: %s\n", e.what());
            return 1;
        }
    }

    int missed = 0;
    try {
        if (!o.pgOnly)
            missed += runBackend("SQLite", o, [&](int n) { return openSqlite(n, o.rebuild); });
        if (const char* pg = std::getenv("KORVELL_BENCH_PG"); pg && *pg)
            missed += runBackend("PostgreSQL", o,
                                 [&](int n) { return openPg(pg, n, o.rebuild, o.guarded); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvell_scale_bench: %s\n", e.what());
        return 1;
    }
    std::printf("\n%d goal(s) missed\n", missed);
    return missed == 0 ? 0 : 3;
}
