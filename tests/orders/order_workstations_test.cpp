// Two workstations on one order. A screen that loaded an order before the other workstation
// changed, reviewed, withdrew, routed or deleted it is refused and writes nothing; on the
// shared server the second writer waits for the first (seen in pg_locks) and is then refused.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/key_lock.h"
#include "orders/orders_test_support.h"
#include "support/race.h"

namespace korvell::orders {
namespace {

using framework::Answer;
using framework::ScreenModel;

// Two contexts work on one database: entry on WS-01 and otherEntry on WS-02. Both are signed in as
// zhang, the reviewer named in the order, so the refusals tested here come from stale data and not
// from a missing right.
class OrderWorkstationsTest : public test::OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        other = otherWorkstation();
        other->state.WorkstationName = "WS-02";
        other->state.CurrentUserCode = "zhang";
        other->state.CurrentUserName = "张三";
        number = saveOrder(entry, axes({"S", "M"}, {"红"}));
        dialogs.clear();
    }
    void TearDown() override {
        // The screen was built on the context inside other, so it has to go before that
        // workstation does.
        otherEntry.reset();
        other.reset();
        OrdersTest::TearDown();
    }

    // When this is called decides what a test proves: a screen's later action is judged against
    // the order as it was loaded here.
    static void load(TFddlr& e, const std::string& n) {
        e.SearchNumber = n;
        e.RzButtonEdit2ButtonClick();
    }

    // 审核 on a screen whose workstation picks `person` as technician.
    static void review(TFddlr& e, test::ScriptedDialogs& d, const std::string& person) {
        // d must belong to the workstation that e runs on, because the picker opened by the click
        // looks for its script there. The script is registered before the click, as the picker
        // runs inside it.
        d.onModal("TFrysel", [person](ScreenModel& s) {
            auto& p = dynamic_cast<TFrysel&>(s);
            p.Selected = person;
            p.BtnOkClick();
        });
        e.BtnSecurityClick();
    }

    static void edit(TFddlr& e, const std::string& bulk) {
        e.BtnEditClick();
        e.BulkStyle = bulk;
        e.BtnSaveClick();
    }

    static void remove(TFddlr& e, test::ScriptedDialogs& d) {
        // The answer is queued first, since the question is asked during the click.
        d.answer(Answer::Ok);
        e.BtnDeleteClick();
    }

    // The other workstation's screen, loaded on the order.
    TFddlr& otherScreen() {
        // Each call destroys the previous screen, so a reference returned earlier must not be used
        // afterwards.
        otherEntry = std::make_unique<TFddlr>(other->ctx);
        load(*otherEntry, number);
        return *otherEntry;
    }

    std::vector<std::string> technicians() {
        return rows("select dsrbm from spxx where djlx='订单工艺' and djh='" + number + "'");
    }
    // Gives the name of whoever reviewed the order; the tests expect an empty string once the
    // review is withdrawn.
    std::string reviewer() {
        return idOf("select shr from spxx where djlx='订单审核' and djh='" + number + "'");
    }
    // The first message this workstation was shown (a refusal comes before any reload's).
    std::string firstMessage() {
        const std::vector<std::string> m = dialogs.messages();
        // With no message the result is an empty string, so a missing refusal shows up as a failed
        // comparison.
        return m.empty() ? std::string() : m.front();
    }

    TFddlr entry{ctx};
    std::string number;
    std::unique_ptr<Workstation> other;
    // Declared after other, so it is destroyed first even if TearDown has not reset it.
    std::unique_ptr<TFddlr> otherEntry;
};

// Both screens show the order; the other workstation acts first, then this one acts on what
// it loaded: refused with the message, and the order stays as the other left it.
TEST_P(OrderWorkstationsTest, AScreenLoadedBeforeAnotherWorkstationsWriteIsRefused) {
    struct Case {
        const char* what;
        bool reviewedBefore;  // both screens load a reviewed order
        std::function<void(TFddlr&, test::ScriptedDialogs&)> first;  // the other workstation
        std::function<void(TFddlr&, test::ScriptedDialogs&)> then;   // this one
        const char* message;
        std::function<void()> check;
    };
    // The table is built once, but the checks capture by reference and read number when they run,
    // so each looks at the order saved in its own round.
    const std::vector<Case> cases = {
        {"two edits", false, [](TFddlr& e, auto&) { edit(e, "B的"); },
         [](TFddlr& e, auto&) { edit(e, "A的"); }, kChangedElsewhere,
         [&] { EXPECT_EQ(idOf("select dhkh from xsdd where djh='" + number + "'"), "B的"); }},
        {"edit after a review", false, [](TFddlr& e, auto& d) { review(e, d, "li/李四"); },
         [](TFddlr& e, auto&) { edit(e, "A的"); }, kChangedElsewhere,
         [&] {
             EXPECT_EQ(reviewer(), "张三");
             EXPECT_EQ(technicians(), std::vector<std::string>{"li"});
         }},
        {"delete after a review", false, [](TFddlr& e, auto& d) { review(e, d, "li/李四"); },
         [](TFddlr& e, auto& d) { remove(e, d); }, kChangedElsewhere,
         [&] { EXPECT_EQ(countWhere("xsdd", "djh='" + number + "'"), 1); }},
        {"two reviews", false, [](TFddlr& e, auto& d) { review(e, d, "li/李四"); },
         [](TFddlr& e, auto& d) { review(e, d, "wang/王五"); }, kChangedElsewhere,
         [&] { EXPECT_EQ(technicians(), std::vector<std::string>{"li"}); }},
        {"withdrawal after a withdrawal and a new review", true,
         [](TFddlr& e, auto& d) {
             // The order ends up reviewed by 张三 again, just as this screen loaded it; only the
             // technician went from li to wang. Comparing the reviewer alone would let the stale
             // withdrawal through.
             e.BtnErrorClick();
             review(e, d, "wang/王五");
         },
         [](TFddlr& e, auto&) { e.BtnErrorClick(); }, kChangedElsewhere,
         [&] {
             EXPECT_EQ(reviewer(), "张三");
             EXPECT_EQ(technicians(), std::vector<std::string>{"wang"});
         }},
        {"review after a withdrawal", true, [](TFddlr& e, auto&) { e.BtnErrorClick(); },
         [](TFddlr& e, auto& d) { review(e, d, "wang/王五"); }, kChangedElsewhere,
         [&] {
             EXPECT_EQ(reviewer(), "");
             EXPECT_EQ(technicians(), std::vector<std::string>{});
         }},
        {"edit after a delete", false, [](TFddlr& e, auto& d) { remove(e, d); },
         [](TFddlr& e, auto&) { edit(e, "A的"); }, kGoneOnUpdate,
         [&] {
             // The late edit must not bring back the header, its detail rows or the review rows.
             EXPECT_EQ(countWhere("xsdd", "djh='" + number + "'"), 0);
             EXPECT_EQ(countWhere("xsdds", "djh='" + number + "'"), 0);
             EXPECT_EQ(countWhere("spxx", "djh='" + number + "'"), 0);
         }},
        {"two deletes", false, [](TFddlr& e, auto& d) { remove(e, d); },
         [](TFddlr& e, auto& d) { remove(e, d); }, kGoneOnDelete,
         [&] { EXPECT_EQ(countWhere("xsdd", "djh='" + number + "'"), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh order. ddlc and bom are left alone because no case here saves a
        // route.
        conn().exec("delete from xsdd");
        conn().exec("delete from xsdds");
        conn().exec("delete from spxx");
        number = saveOrder(entry, axes({"S", "M"}, {"红"}));
        if (c.reviewedBefore) review(entry, dialogs, "li/李四");
        // Both screens load after the optional review, so they start from the same state and only
        // the first action makes this one stale.
        TFddlr& theirs = otherScreen();
        load(entry, number);
        other->dialogs.clear();
        c.first(theirs, other->dialogs);
        // If the other workstation's step had failed, a later refusal would prove nothing.
        ASSERT_EQ(other->dialogs.errors(), std::vector<std::string>{});
        // Taken after the first write, so the comparison below shows that the refused step added,
        // changed and removed nothing in any of the five order tables.
        const std::vector<std::string> before = storedOrders();
        dialogs.clear();
        ASSERT_TRUE(dialogs.call([&] { c.then(entry, dialogs); }));
        EXPECT_EQ(firstMessage(), c.message);
        EXPECT_EQ(storedOrders(), before);
        c.check();
        // A leftover answer would mean that a question was never asked. In the delete cases the
        // clerk confirms first and is refused afterwards.
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }
}

// Two route editors shown at once: the second 确定 does not overwrite the first's route.
TEST_P(OrderWorkstationsTest, TheSecondOfTwoRouteEditorsIsRefused) {
    // zhang makes himself technician, which gives both workstations the right to set the route.
    review(entry, dialogs, "zhang/张三");
    conn().exec("insert into bom (ddh, lc) values ('" + number + "', '')");
    TFlcsz mine(ctx), theirs(other->ctx);
    // FormShow takes the order number from PickResult. Both editors load the still empty route
    // before either saves, which is what makes the second one stale.
    for (auto* e : {&mine, &theirs}) {
        e->state().PickResult = number;
        e->FormShow();
    }
    theirs.Route = {"裁剪", "缝制"};
    theirs.BtnOkClick();
    ASSERT_TRUE(theirs.closed());
    const std::vector<std::string> before = storedOrders();
    mine.Route = {"缝制"};
    dialogs.clear();
    mine.BtnOkClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kChangedElsewhere});
    // The refused editor stays open, unlike the one that saved.
    EXPECT_FALSE(mine.closed());
    EXPECT_EQ(storedOrders(), before);
    EXPECT_EQ(rows("select px, lc from ddlc order by px"),
              (std::vector<std::string>{"0|裁剪", "1|缝制"}));

    // A withdrawn order takes no route; a deleted one neither.
    TFlcsz late(ctx);
    state.PickResult = number;
    // This editor opens after the first route was saved, so what it shows is current until the
    // withdrawal below.
    late.FormShow();
    load(entry, number);
    entry.BtnErrorClick();
    late.Route = {"缝制"};
    dialogs.clear();
    late.BtnOkClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kChangedElsewhere});
    // Only the header is deleted. The same editor confirms again, and the message changes from
    // changed elsewhere to gone.
    conn().exec("delete from xsdd");
    dialogs.clear();
    late.BtnOkClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kGoneOnUpdate});
    // The first editor's route is still in bom after three refused saves.
    EXPECT_EQ(rows("select lc from bom"), std::vector<std::string>{"裁剪,缝制"});
}

// On the shared server the other workstation holds the order's (or the customer's) key and has
// written, not yet committed; this workstation's step waits for it, then sees what it wrote.
TEST_P(OrderWorkstationsTest, TheSecondWriterWaitsForTheFirstAndIsRefused) {
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite serialises every write transaction";
    // holder plays the first writer and keeps its transaction open. probe is a third connection
    // that watches the locks, because this workstation's own connection is blocked while its step
    // waits.
    auto holder = openAnother();
    auto probe = openAnother();
    conn().exec("insert into khda (khbm, khmc) values ('C002', '近海')");
    struct Case {
        const char* what;
        bool reviewed;                       // the order is reviewed before the screen loads it
        std::vector<std::string> meanwhile;  // written after the screen loaded the order
        std::vector<std::string> keys;       // scope and key the first writer holds
        std::vector<std::string> writes;
        std::function<void()> step;  // this workstation
        const char* message;
        std::function<void()> check;
    };
    // The order number as a quoted SQL literal. The same order serves every case, so it can be
    // built once.
    const std::string q = "'" + number + "'";
    // Declared outside the loop because the route case captures it by reference; each round puts a
    // newly loaded editor here.
    std::unique_ptr<TFlcsz> route;
    const std::vector<Case> cases = {
        {"two edits",
         false,
         {},
         {"xsdd", number},
         {"update xsdd set dhkh='OTHER', bb=bb+1 where djh=" + q},
         [&] { edit(entry, "MINE"); },
         kChangedElsewhere,
         [&] {
             // The first writer's value has to survive, and the refused save must not leave a
             // second header behind.
             EXPECT_EQ(idOf("select dhkh from xsdd where djh=" + q), "OTHER");
             EXPECT_EQ(countWhere("xsdd", "djh=" + q), 1);
         }},
        {"two reviews",
         false,
         {},
         {"xsdd", number},
         {"insert into spxx (djlx, djh, dsrbm, dsr) values ('订单工艺', " + q + ", 'li', '李四')",
          "update spxx set shr='李四', shrbm='li' where djlx='订单审核' and djh=" + q,
          "update xsdd set bb=bb+1 where djh=" + q},
         [&] { review(entry, dialogs, "wang/王五"); },
         kChangedElsewhere,
         [&] { EXPECT_EQ(technicians(), std::vector<std::string>{"li"}); }},
        // A withdrawal from a screen that still shows an earlier review, against a new review:
        // the order must not end unreviewed with a technician.
        {"withdrawal against a review",
         true,
         {"delete from spxx where djlx='订单工艺' and djh=" + q,
          "update spxx set shr=null, shrbm=null where djlx='订单审核' and djh=" + q,
          "update xsdd set bb=bb+1 where djh=" + q},
         {"xsdd", number},
         {"insert into spxx (djlx, djh, dsrbm, dsr) values ('订单工艺', " + q + ", 'li', '李四')",
          "update spxx set shr='李四', shrbm='li' where djlx='订单审核' and djh=" + q,
          "update xsdd set bb=bb+1 where djh=" + q},
         [&] { entry.BtnErrorClick(); },
         kChangedElsewhere,
         [&] {
             // The earlier review was by 张三 and the one written under the lock names 李四, so this
             // tells the two apart and shows that the new one was kept.
             EXPECT_EQ(reviewer(), "李四");
             EXPECT_EQ(technicians(), std::vector<std::string>{"li"});
         }},
        {"two route saves",
         true,
         {},
         {"xsdd", number},
         {"delete from ddlc where ddh=" + q,
          "insert into ddlc (ddh, px, lc) values (" + q + ", 0, '裁剪')"},
         [&] {
             // The first writer changes only ddlc here and leaves bb as it is, so the refusal has
             // to come from the stored steps no longer matching those the editor loaded.
             route->Route = {"缝制", "缝制"};
             route->BtnOkClick();
         },
         kChangedElsewhere,
         [&] {
             EXPECT_EQ(rows("select lc from ddlc where ddh=" + q),
                       std::vector<std::string>{"裁剪"});
         }},
        {"customer deleted under a new order",
         false,
         {},
         {"khda", "C002"},
         {"delete from khda where khbm='C002'"},
         [&] {
             startOrder(entry, axes({"S"}, {"红"}), "NEW");
             // The code is typed in lower case while the holder has locked C002. The save must
             // arrive at the same key all the same, or it would not wait for the deletion.
             entry.Customer.text = "c002";
             entry.BtnSaveClick();
         },
         kNoSuchCustomer,
         [&] { EXPECT_EQ(countWhere("xsdd", "kh not in (select khbm from khda)"), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The traces of the previous case are removed by plain SQL, which the screens do not
        // notice, so the order is loaded again before it is used.
        conn().exec("delete from spxx where djlx='订单工艺'");
        conn().exec("update spxx set shr=null, shrbm=null");
        if (c.reviewed) {
            load(entry, number);
            review(entry, dialogs, "zhang/张三");
        }
        // Loaded after any review, so the screen and the route editor below both start from the
        // current order.
        load(entry, number);
        route = std::make_unique<TFlcsz>(ctx);
        state.PickResult = number;
        route->FormShow();
        // These run on this workstation's connection before the holder begins, so the screen is
        // already out of date when the two writers meet.
        for (const std::string& w : c.meanwhile) conn().exec(w);
        dialogs.clear();
        {
            db::Transaction tx(*holder);
            // The key is taken before the writes, so the waiting step cannot slip in between them.
            db::lockKey(*holder, c.keys[0], c.keys[1]);
            for (const std::string& w : c.writes) holder->exec(w);
            // The backend id is read before the thread starts, because from then on the step is
            // using this connection.
            const std::int64_t pid = test::backendPid(dm.conn());
            test::Background step([&] { ASSERT_TRUE(dialogs.call(c.step)); });
            test::waitUntilWaitingForLock(*probe, pid, step);
            // A step that had finished by now would have run past a key that the first writer
            // still holds.
            EXPECT_FALSE(step.finished()) << "did not wait for the first writer";
            // The commit must come before the join: the step is waiting for this transaction, so
            // joining first would never return.
            tx.commit();
            step.join();
        }
        // The step goes on only after the commit, so it sees the first writer's rows and has to
        // refuse.
        EXPECT_EQ(firstMessage(), c.message);
        c.check();
    }
}

// TEST_P bodies need this to be run with a backend; the waiting test then skips itself on any but
// PostgreSQL.
KORVELL_ON_EACH_BACKEND(OrderWorkstationsTest);

}  // namespace
}  // namespace korvell::orders
