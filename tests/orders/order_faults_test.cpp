// Whatever statement of an order operation fails, the database keeps exactly what it held
// before the press; and order numbers stay unique when several workstations save at once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "orders/orders_test_support.h"

namespace korvell::orders {
namespace {

using framework::Answer;
using test::FaultyConnection;

// Fixture for fault injection on top of the order tests. It adds one sweep that repeats a button
// press, moving the failing statement one further each round, until the press gets its data
// stored.
class OrderFaultsTest : public test::OrdersTest {
  protected:
    // Every statement of `press` fails in turn, each on the state `prepare` sets up; the
    // database must hold exactly what it held before unless the fault came after the commit.
    // `done` checks the stored result of a press that went through (or failed after its
    // commit, while showing the result). Returns the number of statements that failed.
    int failEachStatement(FaultyConnection& f, const std::function<void()>& prepare,
                          const std::function<void()>& press, const std::function<void()>& done) {
        // No upper bound is needed: once n passes the last statement, nothing is injected and the
        // loop returns. A press of 7 statements with the commit last fails in rounds 1 to 7, and
        // round 8 returns 7.
        for (int n = 1;; ++n) {
            SCOPED_TRACE("statement " + std::to_string(n));
            prepare();
            // Taken after `prepare`, which may itself write, and before the fault is armed, so the
            // snapshot's own reads are not counted as statements of the press.
            const std::vector<std::string> before = storedOrders();
            dialogs.clear();
            f.armAfter(n);
            dialogs.call(press);
            f.disarm();
            // An answer queued by `prepare` stays unused when the fault strikes before the
            // question. Using it up here keeps it from answering a dialog of a later round.
            while (dialogs.pendingAnswers())  // the question never came
                dialogs.ask("", "", framework::Icon::None, framework::Buttons::Ok);
            // Either the press ran out of statements before the nth, or the fault came after the
            // commit. The data is stored in both cases, so `done` applies and `before` no longer
            // does.
            if (!f.injected || f.committed) {
                done();
                return n - 1;
            }
            EXPECT_EQ(storedOrders(), before);
            EXPECT_EQ(dialogs.errors(), std::vector<std::string>{FaultyConnection::kFault});
            // HasFailure looks at the whole test so far, not just this round. After a failure in
            // an earlier sweep, a later one stops at its first rolled-back round, so its statement
            // count may then be too low as well.
            if (::testing::Test::HasFailure()) return n;
        }
    }
};

// `first` has two roles: in the sweep over new orders it is the bystander that the counts exclude,
// and in the second sweep it is the order being changed.
TEST_P(OrderFaultsTest, NewAndChangedOrdersAreSavedWholeOrNotAtAll) {
    FaultyConnection& f = useFaultyConnection();
    TFddlr entry(ctx);
    const std::string first = saveOrder(entry, axes({"S", "M"}, {"红", "藏青"}));

    int failed = failEachStatement(
        f,
        [&] {
            // Each round starts the order afresh, because the form object outlives the failed save
            // of the round before.
            startOrder(entry, axes({"S", "M"}, {"红", "藏青"}), "DH-2");
            typeCell(entry, 1, "藏青", 6);
        },
        [&] { entry.BtnSaveClick(); },
        [&] {
            EXPECT_EQ(countWhere("xsdd", "dhkh='DH-2'"), 1);
            // Two sizes by two colours give four cell rows, though only one cell was typed: empty
            // cells are stored too.
            EXPECT_EQ(countWhere("xsdds", "djh<>'" + first + "'"), 4);
            EXPECT_EQ(countWhere("spxx", "djh<>'" + first + "'"), 1);
        });
    // The lower bound guards the sweep itself. If no fault were ever injected, the first round
    // would return 0 and the checks in `done` alone would still pass.
    EXPECT_GE(failed, 7);  // number, header, review request, cells, commit

    failed = failEachStatement(
        f,
        [&] {
            // Loading the order again drops what the failed round left in the form. The new values
            // are set after the load and BtnEditClick, so that they are what the save sees.
            entry.SearchNumber = first;
            entry.RzButtonEdit2ButtonClick();
            entry.BtnEditClick();
            entry.BulkStyle = "DH-1b";
            entry.Reviewer = "wang/王五";
            typeCell(entry, 0, "红", 9);
        },
        [&] { entry.BtnSaveClick(); },
        [&] {
            EXPECT_EQ(rows("select dhkh from xsdd where djh='" + first + "'"),
                      std::vector<std::string>{"DH-1b"});
            // Only the first cell was typed, so 9 comes first and the other three are zero.
            // Exactly four rows also shows that the old cells were replaced and not added to.
            EXPECT_EQ(rows("select sl from xsdds where djh='" + first + "' order by id"),
                      (std::vector<std::string>{"9", "0", "0", "0"}));
            // Of "wang/王五" the part before the slash goes into dsrbm.
            EXPECT_EQ(rows("select dsrbm from spxx where djh='" + first + "'"),
                      std::vector<std::string>{"wang"});
        });
    EXPECT_GE(failed, 9);  // two deletes more
}

TEST_P(OrderFaultsTest, DeleteAndRouteAreWholeOrNotAtAll) {
    FaultyConnection& f = useFaultyConnection();
    TFddlr entry(ctx);
    const std::string keep = saveOrder(entry, axes({"S"}, {"红"}));
    const std::string n = saveOrder(entry, axes({"S"}, {"红"}));
    conn().exec("insert into bom (ddh, lc) values ('" + keep + "', '裁剪')");
    // Only a reviewed order takes a route.
    conn().exec("update spxx set shr='李四', shrbm='li' where djh='" + keep + "'");
    // Both orders get a route step and a 订单工艺 row, so the delete has something to remove in each
    // table, and the rows of `keep` reveal a delete that reaches too far.
    for (const std::string& d : {keep, n}) {
        conn().exec("insert into ddlc (ddh, px, lc) values ('" + d + "', 0, '裁剪')");
        conn().exec("insert into spxx (djlx, djh, dsrbm, dsr) values ('订单工艺', '" + d +
                    "', 'li', '李四')");
    }

    int failed = failEachStatement(
        f,
        [&] {
            entry.SearchNumber = n;
            entry.RzButtonEdit2ButtonClick();
            // Queued ahead, since the confirmation is asked in the middle of the press.
            dialogs.answer(Answer::Ok);
        },
        [&] { entry.BtnDeleteClick(); },
        [&] {
            // Each entry carries its own key column, because ddlc names the order in ddh and the
            // other three in djh.
            for (const char* t :
                 {"xsdd where djh", "xsdds where djh", "spxx where djh", "ddlc where ddh"})
                EXPECT_EQ(conn()
                              .exec(std::string("select count(*) from ") + t + "='" + n + "'")
                              .at(0, 0)
                              .asInt(),
                          0);
            EXPECT_EQ(countWhere("ddlc", "ddh='" + keep + "'"), 1);
        });
    EXPECT_GE(failed, 9);  // three checks before and three in the transaction, four deletes

    std::unique_ptr<TFlcsz> editor;
    failed = failEachStatement(
        f,
        [&] {
            // A route saved successfully closes the editor, so each round builds a new one. The
            // pointer lives outside the lambdas because `press` and `done` use the same editor.
            editor = std::make_unique<TFlcsz>(ctx);
            // Set before FormShow: this is the only place where the editor is told which order to
            // work on.
            state.PickResult = keep;
            editor->FormShow();
            // 缝制 occurs twice on purpose: a route may repeat a step. The rows are told apart by
            // px, which counts from 0 in list order, and bom gets the same steps joined by commas.
            editor->Route = {"缝制", "裁剪", "缝制"};
        },
        [&] { editor->BtnOkClick(); },
        [&] {
            EXPECT_TRUE(editor->closed());
            EXPECT_EQ(rows("select px, lc from ddlc where ddh='" + keep + "' order by px"),
                      (std::vector<std::string>{"0|缝制", "1|裁剪", "2|缝制"}));
            EXPECT_EQ(rows("select lc from bom"), std::vector<std::string>{"缝制,裁剪,缝制"});
        });
    EXPECT_GE(failed, 5);  // delete, three steps, bom, commit
}

TEST_P(OrderFaultsTest, ReviewAndWithdrawalAreWholeOrNotAtAll) {
    FaultyConnection& f = useFaultyConnection();
    TFddlr entry(ctx);
    const std::string n = saveOrder(entry, axes({"S"}, {"红"}));
    // The order of the passes matters: the withdrawal works on the review that the first pass left
    // committed.
    for (const bool review : {true, false}) {
        SCOPED_TRACE(review ? "审核" : "弃审");
        const int failed = failEachStatement(
            f,
            [&] {
                entry.SearchNumber = n;
                entry.RzButtonEdit2ButtonClick();
                if (review)
                    dialogs.onModal("TFrysel", [](framework::ScreenModel& s) {
                        // The cast to a reference throws std::bad_cast if another screen opens
                        // under this name, so a wrong dialog cannot pass unnoticed.
                        auto& p = dynamic_cast<TFrysel&>(s);
                        p.Selected = "li/李四";
                        p.BtnOkClick();
                    });
            },
            [&] { review ? entry.BtnSecurityClick() : entry.BtnErrorClick(); },
            [&] {
                // A withdrawal keeps the 订单审核 row and empties shr, whereas the 订单工艺 row added by
                // the review is removed again.
                EXPECT_EQ(rows("select shr from spxx where djlx='订单审核'"),
                          std::vector<std::string>{review ? "张三" : ""});
                EXPECT_EQ(countWhere("spxx", "djlx='订单工艺'"), review ? 1 : 0);
            });
        // The checks under the key, the technician row, the stamp or withdrawal, the version.
        EXPECT_GE(failed, review ? 7 : 5);
    }
}

TEST_P(OrderFaultsTest, ANumberTakenByAnotherWorkstationIsSkipped) {
    TFddlr entry(ctx);
    startOrder(entry, axes({"S"}, {"红"}));
    // Taken after 新单 showed it, before the save.
    conn().exec("insert into xsdd (djh, dhkh) values ('KZD202403001', 'OTHER')");
    entry.BtnSaveClick();
    // The save works out the number anew instead of trusting the one on display: 001 is taken, so
    // 002 is stored and both fields of the form follow.
    EXPECT_EQ(entry.Edit1, "KZD202403002");
    EXPECT_EQ(entry.SearchNumber, "KZD202403002");

    if (backend() != db::Backend::PostgreSQL) return;
    // On the server two saves can compute the same number at the same moment: the other
    // workstation stores it between our computing and our insert.
    FaultyConnection& f = useFaultyConnection();
    TFddlr racing(ctx);
    startOrder(racing, axes({"S", "M"}, {"红"}), "MINE");
    bool raced = false;
    f.beforeStatement = [&](std::string_view sql) {
        // Lets everything pass except the first insert into xsdd. The name xsdds contains xsdd, so
        // it has to be ruled out separately.
        if (raced || sql.find("INSERT INTO") != 0 || sql.find("xsdds") != std::string_view::npos ||
            sql.find("xsdd") == std::string_view::npos)
            return;
        // Makes the hook fire once: 003 is taken under the first attempt, and the repeated insert
        // with 004 goes through undisturbed.
        raced = true;
        conn().exec("insert into xsdd (djh, dhkh) values ('KZD202403003', 'OTHER')");
    };
    dialogs.clear();
    ASSERT_TRUE(dialogs.call([&] { racing.BtnSaveClick(); }));
    // The hook refers to the local `raced`, so it is removed before that variable goes out of
    // scope.
    f.beforeStatement = nullptr;
    EXPECT_TRUE(raced);
    // The collision stays hidden from the user: the success message is the only one shown.
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{kSaved});
    EXPECT_EQ(racing.Edit1, "KZD202403004");
    EXPECT_EQ(rows("select djh, dhkh from xsdd order by djh"),
              (std::vector<std::string>{"KZD202403001|OTHER", "KZD202403002|DH-1",
                                        "KZD202403003|OTHER", "KZD202403004|MINE"}));
    // Two sizes in one colour make two cells, all under the final number. Any cell under 003 would
    // have been attached to the other workstation's order.
    EXPECT_EQ(countWhere("xsdds", "djh='KZD202403004'"), 2);
    EXPECT_EQ(countWhere("xsdds", "djh='KZD202403003'"), 0);
}

// Four workstations, each with its own connection, save 200 orders of one month at once.
TEST_P(OrderFaultsTest, FourWorkstationsSavingAtOnceGetDistinctNumbers) {
    if (backend() != db::Backend::PostgreSQL) GTEST_SKIP() << "the shared server's case";
    constexpr int kWorkstations = 4;
    constexpr int kOrders = 200;
    // Sized before the threads start and never resized. Each thread writes only to its own index,
    // so no lock is needed.
    std::vector<std::vector<std::string>> numbers(kWorkstations);
    std::vector<std::string> failures(kWorkstations);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkstations; ++w) {
        // `w` is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, w] {
            // An exception leaving a thread function would end the whole process, so it is kept as
            // text and checked after the join.
            try {
                state::SharedState s;
                s.WorkstationName = "WS-" + std::to_string(w);
                s.CurrentUserName = s.WorkstationName;
                state::DataModule module;
                auto c = db::Connection::openPostgres(std::getenv("KORVELL_TEST_PG"));
                // A new connection does not start in the test's schema. This points it at the
                // tables the fixture reads.
                c->execNative("SET search_path TO " + test::pgSchemaName());
                module.open(std::move(c));
                test::ScriptedDialogs d;
                framework::AppContext context{s, module, d};
                TFddlr e(context);
                for (int i = 0; i < kOrders; ++i) {
                    e.BtnInsertRecordClick();
                    // One fixed month makes all threads draw from the same number series,
                    // KZD202403.
                    e.Date = {2024, 3, 5};
                    e.BulkStyle = s.WorkstationName;
                    e.ProductName = std::to_string(i);
                    e.Reviewer = "zhang/张三";
                    e.LayOutMatrix(axes({"S"}, {"红"}));
                    e.BtnSaveClick();
                    if (d.texts() != std::vector<std::string>{kSaved}) {
                        failures[w] = d.texts().empty() ? "nothing shown" : d.texts().back();
                        return;
                    }
                    d.clear();
                    // Read after the save, since the number stored may differ from the one first
                    // shown.
                    numbers[w].push_back(e.Edit1);
                }
            } catch (const std::exception& ex) {
                failures[w] = ex.what();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::set<std::string> distinct;
    for (int w = 0; w < kWorkstations; ++w) {
        EXPECT_EQ(failures[w], "") << w;
        EXPECT_EQ(numbers[w].size(), static_cast<std::size_t>(kOrders)) << w;
        distinct.insert(numbers[w].begin(), numbers[w].end());
    }
    // The set swallows duplicates, so one number given out twice would leave fewer than 800.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kWorkstations * kOrders));
    EXPECT_EQ(*distinct.begin(), "KZD202403001");
    // With 800 distinct numbers, ending at 800 also means that no number was skipped. Text order
    // equals numeric order here because the counter has three digits throughout.
    EXPECT_EQ(*distinct.rbegin(), "KZD202403800");
    // None lost: every order has its header, its cell and its review request.
    EXPECT_EQ(count("xsdd"), kWorkstations * kOrders);
    EXPECT_EQ(count("xsdds"), kWorkstations * kOrders);
    EXPECT_EQ(countWhere("spxx", "djlx='订单审核'"), kWorkstations * kOrders);
    // Equal totals could hide an order with two cells beside one with none; this counts the orders
    // that do not have exactly one.
    EXPECT_EQ(countWhere("xsdd x", "(select count(*) from xsdds d where d.djh = x.djh) <> 1"), 0);
}

// TEST_P bodies run only once their suite is instantiated; the tests above ask backend() which
// database they are on.
KORVELL_ON_EACH_BACKEND(OrderFaultsTest);

}  // namespace
}  // namespace korvell::orders
