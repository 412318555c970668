// Receipts above an entry's planned quantity and issues above its receipts are asked about
// before anything is written; two workstations issuing an entry's last stock cannot both pass
// the check.

#include <gtest/gtest.h>

#include <memory>

#include "flow/flow_test_support.h"
#include "flow/stock_movement.h"
#include "support/race.h"

namespace korvell::flow {
namespace {

using framework::Answer;

class StockCapsTest : public test::FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        addMaterial("F001", "汗布", "经销面料");
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}});
        entry = addEntry("D001", "经销面料", "F001", "180", "200", "红", "订货", "G01", "", 100);
    }

    void booked(const char* table, double quantity) {
        exec(std::string("insert into ") + table + " (jhbsid, ddh, dylx, sl) values (" + q(entry) +
             ", 'D001', '经销面料', " + db::formatNumber(quantity) + ")");
    }
    double sum(const char* table) {
        return conn()
            .exec(std::string("select COALESCE(SUM(sl), 0) from ") + table)
            .at(0, 0)
            .asDouble();
    }

    // A dialog of the kind on `ctx`, shown for the entry with `quantity` typed.
    std::unique_ptr<StockMovementDialog> dialog(const StockMovementKind& kind,
                                                framework::AppContext& on, std::int64_t quantity) {
        on.state.PickResult = entry;
        std::unique_ptr<StockMovementDialog> d;
        if (&kind == &kIssue)
            d = std::make_unique<TFlrjm>(on);
        else
            d = std::make_unique<TFrkjm>(on);
        d->FormShow();
        d->Quantity = quantity;
        return d;
    }

    std::string entry;
};

TEST_P(StockCapsTest, OverTheLimitIsAskedAndWrittenOnlyOnYes) {
    struct Case {
        const StockMovementKind* kind;
        double received, issued;  // before the booking (planned: 100)
        std::int64_t quantity;
        const char* question;  // nullptr: written without a question
        Answer answer;
    };
    const std::vector<Case> cases = {
        {&kStockIn, 0, 0, 100, nullptr, Answer::Yes},       // up to the plan exactly
        {&kStockIn, 60, 0, 41, kOverPlanned, Answer::No},   // one above it
        {&kStockIn, 60, 0, 41, kOverPlanned, Answer::Yes},  // taken on 是
        {&kStockIn, 120, 0, 1, kOverPlanned, Answer::No},   // already above
        {&kIssue, 50, 20, 30, nullptr, Answer::Yes},        // the last stock
        {&kIssue, 50, 20, 31, kOverReceived, Answer::No},   // one beyond it
        {&kIssue, 0, 0, 5, kOverReceived, Answer::Yes},     // nothing received yet, on 是
        {&kIssue, 50, 0, 10, nullptr, Answer::Yes},         // receipts above the plan count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind->table) + " " + std::to_string(c.quantity) + " after " +
                     std::to_string(c.received) + "/" + std::to_string(c.issued));
        exec("delete from mflrk");
        exec("delete from mflly");
        if (c.received) booked("mflrk", c.received);
        if (c.issued) booked("mflly", c.issued);
        dialogs.clear();
        auto d = dialog(*c.kind, ctx, c.quantity);
        const char* table = c.kind->table;
        const double before = sum(table);
        if (c.question) dialogs.answer(c.answer);
        ASSERT_TRUE(dialogs.call([&] { d->BtnSaveClick(); }));
        EXPECT_EQ(dialogs.texts(),
                  c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
        const bool written = !c.question || c.answer == Answer::Yes;
        EXPECT_EQ(sum(table), before + (written ? static_cast<double>(c.quantity) : 0.0));
        EXPECT_EQ(d->closed(), written);
        EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    }
}

// Workstation A issues the entry's last 10 under the keys; B's issue of 10 meets it (on
// PostgreSQL B waits for A's key, then checks what A wrote), is asked and, on 否, writes nothing.
TEST_P(StockCapsTest, AnIssueMeetingAnotherOfTheLastStockIsAsked) {
    booked("mflrk", 10);
    auto other = otherWorkstation();
    auto d = dialog(kIssue, other->ctx, 10);
    other->dialogs.answer(Answer::No);
    auto holder = openAnother();
    test::meetWriter(
        *holder, "xsdd", "D001",
        [this](db::Connection& c) {
            c.exec("insert into mflly (jhbsid, ddh, dylx, sl) values (" + q(entry) +
                   ", 'D001', '经销面料', 10)");
        },
        other->dm.conn(), [&] { ASSERT_TRUE(other->dialogs.call([&] { d->BtnSaveClick(); })); });
    EXPECT_EQ(other->dialogs.texts(), std::vector<std::string>{kOverReceived});
    EXPECT_EQ(sum("mflly"), 10);
}

// Two workstations issue the last stock at once, again and again: whichever comes second is
// asked (and says 否), so the issues never exceed the receipts.
TEST_P(StockCapsTest, TwoIssuesOfTheLastStockAtOnceNeverBothPass) {
    auto a = otherWorkstation();
    auto b = otherWorkstation();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        exec("delete from mflly");
        exec("delete from mflrk");
        booked("mflrk", 10);
        auto da = dialog(kIssue, a->ctx, 10);
        auto db = dialog(kIssue, b->ctx, 10);
        a->dialogs.clear();
        b->dialogs.clear();
        for (auto* w : {a.get(), b.get()})
            if (w->dialogs.pendingAnswers() == 0) w->dialogs.answer(Answer::No);
        {
            test::Background ta([&] { a->dialogs.call([&] { da->BtnSaveClick(); }); });
            test::Background tb([&] { b->dialogs.call([&] { db->BtnSaveClick(); }); });
            ta.join();
            tb.join();
        }
        EXPECT_EQ(sum("mflly"), 10);
        EXPECT_EQ(a->dialogs.texts().size() + b->dialogs.texts().size(), 1u);
        EXPECT_NE(da->closed(), db->closed());
    }
}

KORVELL_ON_EACH_BACKEND(StockCapsTest);

}  // namespace
}  // namespace korvell::flow
