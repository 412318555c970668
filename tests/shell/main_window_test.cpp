#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "framework/child_screens.h"
#include "shell/login.h"
#include "shell/shell_fixture.h"

namespace korvell::shell {
namespace {

using framework::Answer;
using framework::AppContext;
using framework::ScreenModel;

// A stand-in for a screen of a later function: remembers the plan kind it was shown with.
class StandIn : public ScreenModel {
  public:
    StandIn(AppContext& ctx, std::string cls) : ScreenModel(ctx), cls_(std::move(cls)) {}
    // The name is given at construction, so this one class can pose as several screens.
    std::string screenClass() const override { return cls_; }
    // Copied at show time, so a later change of PlanKind in the state does not alter what this
    // instance reports.
    void FormShow() override { shownWithPlanKind = state().PlanKind; }
    std::string shownWithPlanKind;
    // Counts on over all tests of the run and is not set back, so no two instances share a serial,
    // and 0 is free to mean none.
    static inline int made = 0;
    const int serial = ++made;  // tells a fresh instance from the one before

  private:
    std::string cls_;
};

std::vector<std::string> captions(const std::vector<NavigationGroup>& nav) {
    std::vector<std::string> out;
    for (const NavigationGroup& g : nav) out.push_back(g.caption);
    return out;
}

class MainWindowTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // No login runs in this fixture, so the open connection, the host and the operator code
        // that a login would leave behind are set by hand.
        connect();
        ctx.host = &host;
        state.CurrentUserCode = "admin";
    }
    void TearDown() override {
        // The screens are closed while the host and the database are still there. The pointer is
        // cleared next, because host is a member of this class and is destroyed before the base
        // part that holds ctx.
        host.screens.closeAllScreens();
        ctx.host = nullptr;
        ShellTest::TearDown();
    }

    // Grants operator `code` the rights with these identifiers (sfqx 1) and lists the others of
    // the catalogue as not granted (sfqx 0), as the rights screen leaves them.
    void grant(const std::string& code, const std::set<std::string>& granted) {
        db::ResultSet all = conn().exec("select qxid from qxml");
        for (std::size_t r = 0; r < all.rowCount(); ++r) {
            std::string id = all.at(r, 0).asString();
            // Every right of the catalogue gets a row: count() gives 1 for a granted identifier
            // and 0 for the rest. An identifier that the catalogue lacks gets no row, so a
            // mistyped one is silently not granted.
            conn().exec("insert into yhqx (yhid, qxid, sfqx) values (" + db::quoteLiteral(code) +
                        ", " + db::quoteLiteral(id) + ", " + (granted.count(id) ? "1" : "0") + ")");
        }
    }

    test::FakeScreenHost host{ctx};
    TFMain main{ctx};
};

TEST_P(MainWindowTest, ShowCompletesTheStateAndBuildsTheWholeCatalogueForAdmin) {
    // The company name is a row of the settings table, found by its name in xmm, with the value in
    // xmz.
    conn().exec("update xtsz set xmz='针织一厂' where xmm='单位名称'");
    main.FormShow();
    EXPECT_EQ(state.CurrentUserName, "系统管理员");
    EXPECT_EQ(main.operatorPane, "admin/系统管理员");
    EXPECT_EQ(state.CompanyName, "针织一厂");
    EXPECT_EQ(main.companyPane, "针织一厂");
    EXPECT_FALSE(main.ended());
    EXPECT_TRUE(dialogs.shown.empty());

    // The test adds no rights rows for admin and still expects all seven groups, in this order.
    EXPECT_EQ(captions(main.navigation),
              (std::vector<std::string>{"系统管理", "基础档案", "订单管理", "生产计划", "计划汇报",
                                        "面辅料管理", "流程汇报"}));
    EXPECT_EQ(main.navigation[0].items, (std::vector<std::string>{"系统设置", "权限设置"}));
    EXPECT_EQ(
        main.navigation[3].items,
        (std::vector<std::string>{"面料计划", "染色计划", "织造计划", "棉纱计划", "辅料计划"}));
    // Every item of the catalogue opens something: its caption is in the dispatch table.
    std::size_t items = 0;
    for (const NavigationGroup& g : main.navigation) {
        for (const std::string& item : g.items) {
            ++items;
            EXPECT_NE(FindNavigationTarget(item), nullptr) << item;
        }
    }
    // Each caption was found in the table above, so equal totals also mean, as long as captions
    // are distinct, that the table has no row which the catalogue does not offer.
    EXPECT_EQ(items, NavigationTargets().size());
}

TEST_P(MainWindowTest, AnotherVersionEndsTheProgramWithoutTheExitQuestion) {
    // Three ways to miss the expected 0.95: another number, the same number with a trailing blank,
    // and no row at all. The second shows that the value is compared exactly, without trimming.
    const char* updates[] = {
        "update xtsz set xmz='0.96' where xmm='版本'",
        "update xtsz set xmz='0.95 ' where xmm='版本'",
        "delete from xtsz where xmm='版本'",
    };
    for (const char* update : updates) {
        SCOPED_TRACE(update);
        conn().exec(update);
        dialogs.clear();
        // The host and ctx are shared by the three cases, so their traces are wiped before each;
        // the window is made anew because ended() would stay true.
        host.calls.clear();
        ctx.terminateRequested = false;
        TFMain m(ctx);
        m.FormShow();
        // Exactly one text means that the question of CloseQuery was not asked on this way out.
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"服务器版本已经更新，请及时更新！！"});
        EXPECT_EQ(host.calls, std::vector<std::string>{"terminate"});
        EXPECT_TRUE(m.ended());
        EXPECT_TRUE(m.navigation.empty());
        // The first two cases leave a changed row and the third leaves none, so deleting before
        // inserting restores a single 0.95 row in all of them.
        conn().exec("delete from xtsz where xmm='版本'");
        conn().exec("insert into xtsz (xmm, xmz) values ('版本', '0.95')");
    }
}

// The show steps in two halves, as the start-up runs them (the reading beside the splash): the
// reading changes nothing and shows nothing; the applying then does what FormShow does, also
// for a database of another version, whose navigation is then not even read.
TEST_P(MainWindowTest, ShowStepsReadFirstAndApplyAfter) {
    conn().exec("update xtsz set xmz='针织一厂' where xmm='单位名称'");
    TFMain::ShowData read = main.ReadShowData();
    EXPECT_TRUE(state.CurrentUserName.empty());
    EXPECT_TRUE(state.CompanyName.empty());
    EXPECT_TRUE(main.operatorPane.empty());
    EXPECT_TRUE(main.navigation.empty());
    EXPECT_TRUE(dialogs.shown.empty());
    // Checked before the next step, because ApplyShowData takes the data by move and read is used
    // up afterwards.
    EXPECT_TRUE(read.currentVersion);
    main.ApplyShowData(std::move(read));
    EXPECT_EQ(main.operatorPane, "admin/系统管理员");
    EXPECT_EQ(state.CompanyName, "针织一厂");
    EXPECT_EQ(main.navigation.size(), 7u);
    EXPECT_FALSE(main.ended());

    conn().exec("update xtsz set xmz='0.96' where xmm='版本'");
    // A second window is needed, since main has already been shown with the right version.
    TFMain other(ctx);
    TFMain::ShowData stale = other.ReadShowData();
    EXPECT_FALSE(stale.currentVersion);
    EXPECT_TRUE(stale.navigation.empty());
    EXPECT_TRUE(dialogs.shown.empty());
    // The reading only notes the mismatch in currentVersion; the message and the end of the
    // program wait for ApplyShowData.
    EXPECT_FALSE(other.ended());
    other.ApplyShowData(std::move(stale));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"服务器版本已经更新，请及时更新！！"});
    EXPECT_TRUE(other.ended());
    EXPECT_TRUE(other.navigation.empty());
}

TEST_P(MainWindowTest, NavigationFollowsTheOperatorsRights) {
    addOperator("u1", "张三", "");
    // Group 基础档案 with two of its items; 订单录入 granted but its group is not; a right
    // of 基础档案 not granted.
    grant("u1", {"10", "1001", "1004", "2001"});
    addOperator("u2", "李四", "");
    // This operator has a row for every right, all with sfqx 0, while u3 has no rows. Both must
    // come out as no rights.
    grant("u2", {});
    addOperator("u3", "王五", "");  // no rights rows at all

    state.CurrentUserCode = "u1";
    main.FormShow();
    // 10 is the group and 1001 and 1004 are its items. 2001 belongs to group 20, which is not
    // granted, so the item disappears with its group.
    ASSERT_EQ(main.navigation.size(), 1u);
    EXPECT_EQ(main.navigation[0].caption, "基础档案");
    EXPECT_EQ(main.navigation[0].items, (std::vector<std::string>{"客户档案", "材料档案"}));

    for (const char* code : {"u2", "u3"}) {
        state.CurrentUserCode = code;
        // The navigation still holds the group of u1 on the first pass, so an empty result also
        // shows that BuildNavigation replaces the old list and does not add to it.
        main.BuildNavigation();
        EXPECT_TRUE(main.navigation.empty()) << code;
    }
}

// A group row of the catalogue without a parent number goes into the item statement as a
// quoted value like any other: the group shows, empty, and the navigation is still built.
TEST_P(MainWindowTest, GroupWithoutANumberShowsEmpty) {
    conn().exec("insert into qxml (qxid, qxm, fid, zid) values ('98', '空组', null, '-1')");
    addOperator("u1", "张三", "");
    // 98 has to be granted too, or the new group would be left out for want of the right and the
    // null number would not be tried.
    grant("u1", {"10", "1001", "98"});
    state.CurrentUserCode = "u1";
    main.BuildNavigation();
    ASSERT_EQ(captions(main.navigation), (std::vector<std::string>{"基础档案", "空组"}));
    EXPECT_EQ(main.navigation[0].items, (std::vector<std::string>{"客户档案"}));
    EXPECT_TRUE(main.navigation[1].items.empty());
}

TEST_P(MainWindowTest, ReLoginRebuildsForTheNewOperator) {
    addOperator("u1", "张三", "pw");
    grant("u1", {"20", "2001"});
    main.FormShow();
    // The registration lasts as long as this object. A screen is opened through it so that the
    // re-login has something to close.
    test::ScopedScreen screen("TFddlr",
                              [](AppContext& c) { return std::make_unique<StandIn>(c, "TFddlr"); });
    host.showScreen("TFddlr");
    ASSERT_EQ(host.screens.screens().size(), 1u);
    // Drops the "show TFddlr" entry, so the list below holds only what the re-login asks for.
    host.calls.clear();

    dialogs.onModal("TFLogin", [&](ScreenModel& s) {
        auto& login = dynamic_cast<TFLogin&>(s);
        login.Edit3 = "u1";
        login.Edit1 = "pw";
        dialogs.call([&] { login.Label3Click(); });
    });
    main.ReLoginClick();
    EXPECT_EQ(host.calls, std::vector<std::string>{"closeAll"});
    EXPECT_TRUE(host.screens.screens().empty());
    EXPECT_EQ(state.CurrentUserCode, "u1");
    EXPECT_EQ(main.operatorPane, "u1/张三");
    // The navigation shrinks from the seven groups of admin to the one that u1 may see, so it was
    // built for the new code and not kept.
    ASSERT_EQ(main.navigation.size(), 1u);
    EXPECT_EQ(main.navigation[0].items, std::vector<std::string>{"订单录入"});
    EXPECT_FALSE(main.ended());
    EXPECT_TRUE(dm.isOpen());
}

TEST_P(MainWindowTest, ReLoginLeftWithTheExitButtonEndsTheProgram) {
    main.FormShow();
    dialogs.onModal("TFLogin", [](ScreenModel& s) { dynamic_cast<TFLogin&>(s).Label4Click(); });
    main.ReLoginClick();
    // The child screens are closed on this path as well, ahead of the termination, although nobody
    // logs in.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"closeAll", "terminate"}));
    EXPECT_TRUE(main.ended());
}

TEST_P(MainWindowTest, ReLoginCountsOnFromTheStartUpPresses) {
    main.FormShow();
    ctx.loginAttemptCount = 1;  // the press that logged in at start-up
    dialogs.onModal("TFLogin", [&](ScreenModel& s) {
        auto& login = dynamic_cast<TFLogin&>(s);
        login.Edit3 = "admin";
        login.Edit1 = "wrong";
        dialogs.call([&] { login.Label3Click(); });
        // The first failure emptied Edit1, so it is filled again. With the count starting at 1,
        // this press is number 3 and reaches the limit.
        login.Edit1 = "wrong";
        dialogs.call([&] { login.Label3Click(); });
    });
    main.ReLoginClick();
    EXPECT_EQ(dialogs.texts(),
              (std::vector<std::string>{"警告！密码输入错误", "非法用户！任一键退出系统"}));
    // The login has already asked the host to end the program. The main window then sees a login
    // closed without OK and must not ask a second time.
    EXPECT_EQ(host.terminated, 1);
}

TEST_P(MainWindowTest, ExitQuestion) {
    for (Answer a : {Answer::Cancel, Answer::Ok}) {
        dialogs.clear();
        // The answer has to be set before CloseQuery puts the question. Only Ok lets the closing
        // go on.
        dialogs.answer(a);
        EXPECT_EQ(main.CloseQuery(), a == Answer::Ok);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "您是否真的要退出本系统？");
        EXPECT_EQ(dialogs.shown[0].caption, "友情提示");
        EXPECT_EQ(dialogs.shown[0].buttons, framework::Buttons::OkCancel);
    }
}

TEST_P(MainWindowTest, PanelsShowTheirRowsAndKeepThemWhenAStatementFails) {
    main.RefreshPanels();
    std::vector<std::string> names;
    for (const PanelRow& r : main.statistics) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"本月订单数", "本月订单数量", "未审核订单",
                                               "本月入库数量", "本月领用数量"}));
    names.clear();
    for (const PanelRow& r : main.warnings) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"待审核订单", "已审核未录BOM", "BOM未下面料计划",
                                               "到货逾期"}));
    // Counts as whole numbers, quantities in the quantities' format.
    for (const PanelRow& r : main.statistics)
        EXPECT_EQ(r.value, r.name.ends_with("数量") ? "0.00" : "0") << r.name;

    // The general query keeps what a screen left in it.
    dm.QRead().setSql("select * from yhb");
    dm.QRead().open();

    conn().exec("drop view zjmyjxx");
    const auto before = main.warnings;
    main.RefreshPanels();
    ASSERT_EQ(main.warnings.size(), before.size());
    EXPECT_EQ(main.warnings[3].name, before[3].name);
    EXPECT_EQ(main.statistics.size(), 5u);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(dm.QRead().field("yhbm").asString(), "admin");

    // Without a connection both panels stay as they were.
    dm.close();
    main.RefreshPanels();
    EXPECT_EQ(main.statistics.size(), 5u);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The window reads the panels on another thread: the reading gets a connection of its own to
// the same database (the same PostgreSQL schema too) and sees what was committed.
TEST_P(MainWindowTest, PanelsAreReadOnAConnectionOfTheirOwn) {
    const bool pg = backend() == db::Backend::PostgreSQL;
    // The expression for today differs per backend, hence execNative. In SQLite date('now') is
    // UTC; 'localtime' keeps the order in the local current month when the test runs around
    // midnight.
    conn().execNative(std::string("insert into xsdd (djh, rq) values ('P1', ") +
                      (pg ? "current_date" : "date('now', 'localtime')") + ")");
    std::function<TFMain::PanelData()> task = main.PanelTask();
    ASSERT_TRUE(task);
    TFMain::PanelData read;
    // Only the function returned by PanelTask runs on the worker. The join comes before read is
    // touched again, so the two threads do not use it at the same time.
    std::thread worker([&] { read = task(); });
    worker.join();
    // Each panel can be unset on its own, which is how a failed statement is reported; both must
    // be set here.
    ASSERT_TRUE(read.statistics && read.warnings);
    main.ApplyPanels(std::move(read));
    ASSERT_EQ(main.statistics.size(), 5u);
    EXPECT_EQ(main.statistics[0].name, "本月订单数");
    EXPECT_EQ(main.statistics[0].value, "1");
    EXPECT_EQ(main.warnings.size(), 4u);

    // A panel whose statement fails keeps its rows; the other one is read.
    conn().exec("drop view zjmtj");
    conn().exec("insert into xsdd (djh) values ('P2')");
    read = main.PanelTask()();
    EXPECT_FALSE(read.statistics);
    ASSERT_TRUE(read.warnings);
    main.ApplyPanels(std::move(read));
    // ApplyPanels skips the unset statistics, so the 1 from the first reading is still there.
    EXPECT_EQ(main.statistics[0].value, "1");
}

// ---- dispatch ----

class DispatchTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const char* cls : {"TFjhsclb", "TFjhhblb", "TFddlr", "TFkhEditlb", "TFxtsz"}) {
            standIns_.push_back(std::make_unique<test::ScopedScreen>(
                cls, [cls](AppContext& c) { return std::make_unique<StandIn>(c, cls); }));
        }
    }
    // The open stand-in of that class (null when a real screen is registered for it).
    StandIn* open(const std::string& cls) { return dynamic_cast<StandIn*>(host.screens.find(cls)); }

    // Each registration ends with its object, so they are kept in the fixture; held in SetUp they
    // would be gone before the test body starts.
    std::vector<std::unique_ptr<test::ScopedScreen>> standIns_;
};

TEST_P(DispatchTest, ChildScreensOpenOncePerClass) {
    main.OpenNavigationItem("订单录入");
    main.OpenNavigationItem("订单录入");
    main.OpenNavigationItem("客户档案");
    // The main window asks the host to show the class both times. Keeping one instance per class
    // is the work of ChildScreens, which is why three requests leave two screens.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"show TFddlr", "show TFddlr", "show TFkhEditlb"}));
    EXPECT_EQ(host.screens.screens().size(), 2u);
}

TEST_P(DispatchTest, PlanListsAreReopenedForTheNewKind) {
    main.OpenNavigationItem("染色计划");
    const int first = open("TFjhsclb") ? open("TFjhsclb")->serial : 0;
    main.OpenNavigationItem("面料计划");
    main.OpenNavigationItem("棉纱计划汇报");
    // 染色计划 and 面料计划 share the class TFjhsclb and differ only in PlanKind, so the open list has to
    // be closed to load the other kind. The close is sent without asking first whether one is
    // open, as the first entry shows.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"close TFjhsclb", "show TFjhsclb", "close TFjhsclb",
                                        "show TFjhsclb", "close TFjhhblb", "show TFjhhblb"}));
    EXPECT_EQ(state.PlanKind, "棉纱");
    EXPECT_EQ(host.screens.screens().size(), 2u);
    if (StandIn* list = open("TFjhsclb")) {
        EXPECT_NE(list->serial, first);
        // Holds only if PlanKind is set before the screen is shown: FormShow copied 面料 then, while
        // the state has since moved on to 棉纱.
        EXPECT_EQ(list->shownWithPlanKind, "面料");
        EXPECT_EQ(open("TFjhhblb")->shownWithPlanKind, "棉纱");
    }
}

TEST_P(DispatchTest, ModalCaptionsRunADialog) {
    // The script has to close the dialog itself; passing true closes it with OK.
    dialogs.onModal("TFxtsz", [](ScreenModel& s) { s.Close(true); });
    main.OpenNavigationItem("系统设置");
    EXPECT_EQ(host.calls, std::vector<std::string>{"modal TFxtsz"});
    EXPECT_EQ(dialogs.modalRuns, std::vector<std::string>{"TFxtsz"});
    // A modal screen is not kept among the child screens.
    EXPECT_TRUE(host.screens.screens().empty());
}

TEST_P(DispatchTest, CaptionsThatMatchNoRowDoNothing) {
    // A value that none of the captions below stands for, so a match on a trimmed "面料计划 " would be
    // seen as a change to 面料.
    state.PlanKind = "织造";
    for (const char* caption : {"订单录入 ", " 订单录入", "面料计划 ", "未知功能", ""}) {
        main.OpenNavigationItem(caption);
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(state.PlanKind, "织造");
}

TEST_P(DispatchTest, ScreensNotBuiltYetDoNothing) {
    for (const NavigationTarget& t : NavigationTargets()) {
        // Only rows without a registered screen are tried, so the test covers fewer rows as more
        // screens are registered.
        if (framework::IsScreenRegistered(t.screenClass)) continue;
        host.calls.clear();
        // A marker that shows whether PlanKind is written before the registration is checked; an
        // unregistered screen must leave it alone.
        state.PlanKind = "x";
        main.OpenNavigationItem(t.caption);
        EXPECT_TRUE(host.calls.empty()) << t.caption;
        EXPECT_EQ(state.PlanKind, "x") << t.caption;
    }
}

KORVELL_ON_EACH_BACKEND(MainWindowTest);
KORVELL_ON_EACH_BACKEND(DispatchTest);

// ---- ShowScreen without a database ----

class Counting : public ScreenModel {
  public:
    // With fail set, FormShow throws a database error, as a screen does whose first statement
    // fails.
    Counting(AppContext& ctx, std::string cls, bool fail)
        : ScreenModel(ctx), cls_(std::move(cls)), fail_(fail) {}
    // Lets a test see that a screen was really destroyed and not just dropped from the list.
    ~Counting() override { ++destroyed; }
    std::string screenClass() const override { return cls_; }
    void FormShow() override {
        if (fail_) throw db::DbError("no such table: V_nothing");
    }
    static inline int destroyed = 0;

  private:
    std::string cls_;
    bool fail_;
};

TEST(ChildScreens, OneInstancePerClassAndFailuresOpenNothing) {
    // No fixture and no connection: ChildScreens needs only a context, and the data module stays
    // closed.
    state::SharedState state;
    state::DataModule dm;
    test::ScriptedDialogs dialogs;
    AppContext ctx{state, dm, dialogs};
    test::ScopedScreen a("TTestScreenA", [](AppContext& c) {
        return std::make_unique<Counting>(c, "TTestScreenA", false);
    });
    test::ScopedScreen b("TTestScreenB", [](AppContext& c) {
        return std::make_unique<Counting>(c, "TTestScreenB", true);
    });
    // Only the exact class counts: a screen of a similar name is another one.
    test::ScopedScreen a2("TTestScreenA2", [](AppContext& c) {
        return std::make_unique<Counting>(c, "TTestScreenA2", false);
    });

    framework::ChildScreens screens(ctx);
    std::vector<std::string> events;
    // The three callbacks write into one list, so the order between opening, raising and closing
    // can be compared as well.
    screens.onOpened = [&](ScreenModel& s) { events.push_back("opened " + s.screenClass()); };
    screens.onActivate = [&](ScreenModel& s) { events.push_back("raised " + s.screenClass()); };
    screens.onClosing = [&](ScreenModel& s) { events.push_back("closing " + s.screenClass()); };

    // The counter is static and keeps what other tests added, so it starts from zero here.
    Counting::destroyed = 0;
    screens.showScreen("TTestScreenA");
    screens.showScreen("TTestScreenA");
    screens.showScreen("TTestScreenA2");
    screens.showScreen("TTestScreenB");  // its show step fails: swallowed, discarded
    screens.showScreen("TTestNotRegistered");
    // The second request for A raises the open screen. B leaves no entry, so onOpened is called
    // only after FormShow has succeeded.
    EXPECT_EQ(events, (std::vector<std::string>{"opened TTestScreenA", "raised TTestScreenA",
                                                "opened TTestScreenA2"}));
    EXPECT_EQ(screens.screens().size(), 2u);
    EXPECT_EQ(screens.find("TTestScreenB"), nullptr);
    // The one destroyed object is the failed B; A and A2 are still open.
    EXPECT_EQ(Counting::destroyed, 1);
    EXPECT_TRUE(dialogs.shown.empty());

    // A screen that closed itself is gone; the next opening makes a new one.
    ScreenModel* first = screens.find("TTestScreenA");
    first->Close();
    events.clear();
    screens.showScreen("TTestScreenA");
    // The list was cleared after Close(), so the closing entry comes from the following
    // showScreen: a screen that closes itself is taken out then, not inside its own Close(). From
    // here on the pointer first must not be used.
    EXPECT_EQ(events, (std::vector<std::string>{"closing TTestScreenA", "opened TTestScreenA"}));
    EXPECT_EQ(screens.screens().size(), 2u);

    events.clear();
    screens.closeScreen("TTestScreenA");
    screens.closeScreen("TTestScreenA");  // none open: nothing
    EXPECT_EQ(events, std::vector<std::string>{"closing TTestScreenA"});
    // Takes away A2, the one screen still open after A was closed by name.
    screens.closeAllScreens();
    EXPECT_TRUE(screens.screens().empty());
}

TEST(ChildScreens, ModalShowStepErrorGoesToTheErrorBox) {
    state::SharedState state;
    state::DataModule dm;
    test::ScriptedDialogs dialogs;
    AppContext ctx{state, dm, dialogs};
    test::ScopedScreen b("TTestDialogB", [](AppContext& c) {
        return std::make_unique<Counting>(c, "TTestDialogB", true);
    });
    framework::ChildScreens screens(ctx);
    // The same failing FormShow that showScreen swallows is reported when the screen is shown
    // modally, and the failed dialog leaves nothing open.
    screens.showModal("TTestDialogB");
    EXPECT_EQ(dialogs.errors(), std::vector<std::string>{"no such table: V_nothing"});
    EXPECT_TRUE(screens.screens().empty());
}

}  // namespace
}  // namespace korvell::shell
