#include "orders/order_review.h"

#include <gtest/gtest.h>

#include "orders/orders_test_support.h"

namespace korvell::orders {
namespace {

using framework::ScreenModel;

class OrderReviewTest : public test::OrdersTest {
  protected:
    void SetUp() override {
        OrdersTest::SetUp();
        // Whatever the save recorded is cleared below, so a test can compare the whole message
        // list.
        number = saveOrder(entry, axes({"S"}, {"红"}));  // pending reviewer zhang
        dialogs.clear();
    }

    // The next person picker chooses `person` (empty: cancelled after the empty confirm).
    void pickPerson(const std::string& person) {
        // Confirms once with no choice to prove that the picker stays open, then cancels or
        // chooses. person is captured by value because the script runs after pickPerson has
        // returned.
        dialogs.onModal("TFrysel", [this, person](ScreenModel& s) {
            auto& p = dynamic_cast<TFrysel&>(s);
            EXPECT_EQ(p.caption(), "Frysel");
            p.BtnOkClick();  // nothing chosen yet
            EXPECT_EQ(dialogs.messages().back(), "请选择人员！");
            EXPECT_FALSE(p.closed());
            if (person.empty()) {
                p.BtnCancelClick();
                return;
            }
            p.ComboBox1DropDown();
            // The count depends on the operators the fixtures set up, three of which OrdersTest
            // adds, so a new one there changes it.
            EXPECT_EQ(p.Items.size(), 4u);
            p.Selected = person;
            p.BtnOkClick();
        });
    }

    // The next route editor reorders and confirms with `steps` added.
    void editRoute(const std::vector<std::string>& add, std::function<void(TFlcsz&)> more = {}) {
        // Both arguments are copied, as the script runs later, when the editor opens. more gets
        // the open editor after the steps are added and before 确定.
        dialogs.onModal("TFlcsz", [add, more](ScreenModel& s) {
            auto& r = dynamic_cast<TFlcsz&>(s);
            r.ComboBox1DropDown();
            // The fixture inserts 裁剪 before 缝制, so this list is not in insertion order.
            EXPECT_EQ(r.ProcessItems, (std::vector<std::string>{"缝制", "裁剪"}));
            for (const std::string& step : add) {
                r.Process = step;
                r.BitBtn1Click();
            }
            if (more) more(r);
            r.BtnOkClick();
        });
    }

    TFddlr entry{ctx};
    std::string number;
};

TEST_P(OrderReviewTest, OnlyThePendingReviewerOrAdminReviewsAndWithdraws) {
    struct Case {
        std::string user, name;
        bool allowed;
    };
    // The users take turns on one order. wang is refused and changes nothing, and zhang withdraws
    // his review at the end of his turn, so admin again starts from an unreviewed order.
    for (const Case& c : {Case{"wang", "王五", false}, Case{"zhang", "张三", true},
                          Case{"admin", "系统管理员", true}}) {
        SCOPED_TRACE(c.user);
        state.CurrentUserCode = c.user;
        state.CurrentUserName = c.name;
        dialogs.clear();
        if (c.allowed) {
            // A cancelled pick writes nothing.
            pickPerson("");
            entry.BtnSecurityClick();
            EXPECT_EQ(entry.StatusLabel, "未审核");
            EXPECT_EQ(countWhere("spxx", "djlx='订单工艺'"), 0);
            pickPerson("li/李四");
        }
        // This click is shared by all three users, but only an allowed one has a picker script
        // waiting.
        entry.BtnSecurityClick();
        if (!c.allowed) {
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"你无权审核该单据"});
            entry.BtnErrorClick();  // the button is off, but the right is checked anyway
            EXPECT_EQ(dialogs.messages().back(), "你无权弃审该单据");
            // A single empty value also shows that no technician row was added, since that would
            // be a second row.
            EXPECT_EQ(rows("select shr from spxx where djh='" + number + "'"),
                      std::vector<std::string>{""});
            continue;
        }
        EXPECT_EQ(entry.StatusLabel, c.name + "已审核");
        EXPECT_TRUE(entry.reviewed());
        EXPECT_EQ(entry.Technician, "li/李四");
        // The review row keeps zhang in dsrbm and dsr as the person asked, while shrbm and shr
        // name who did it: for admin it reads 订单审核|zhang|张三|admin|系统管理员. The technician row has no
        // reviewer, hence its two empty fields.
        EXPECT_EQ(rows("select djlx, dsrbm, dsr, shrbm, shr from spxx where djh='" + number +
                       "' order by djlx"),
                  (std::vector<std::string>{"订单审核|zhang|张三|" + c.user + "|" + c.name,
                                            "订单工艺|li|李四||"}));
        // The review time differs from run to run, so it is only checked to be present.
        EXPECT_FALSE(rows("select shsj from spxx where djlx='订单审核'").front().empty());

        // Withdrawn by the same right: unreviewed again, the technician row gone.
        entry.BtnErrorClick();
        EXPECT_EQ(entry.StatusLabel, "未审核");
        EXPECT_FALSE(entry.reviewed());
        EXPECT_EQ(entry.Technician, "");
        // The review row itself is kept, with reviewer code, name and time emptied, so the order
        // can be reviewed again.
        EXPECT_EQ(rows("select djlx, shrbm, shr, shsj from spxx where djh='" + number + "'"),
                  std::vector<std::string>{"订单审核|||"});
    }
}

TEST_P(OrderReviewTest, RouteBelongsToTheTechnicianAndSurvivesAWithdrawal) {
    // The old lc value lets the later query show that saving a route replaces it.
    conn().exec("insert into bom (ddh, lc) values ('" + number + "', '旧')");
    pickPerson("li/李四");
    entry.BtnSecurityClick();

    // Someone else may not set the route; a reloaded screen still knows the technician.
    TFddlr other(ctx);
    // No order number is given; FormShow alone has to bring up the saved order.
    other.FormShow();
    EXPECT_EQ(other.Technician, "li/李四");
    dialogs.clear();
    // zhang is still signed in: having reviewed the order gives him no right over its route.
    other.BtnDateViewClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"你无权设置流程！"});

    // The technician adds a step twice and moves one; positions count from 0.
    state.CurrentUserCode = "li";
    editRoute({"裁剪", "缝制", "裁剪"}, [](TFlcsz& r) {
        // The list is 裁剪, 缝制, 裁剪. Moving index 1 up gives 缝制, 裁剪, 裁剪, and the selection follows to
        // 0. The remaining moves start at the top, at the bottom and with no selection (-1), and
        // must leave that order alone.
        r.RouteIndex = 1;
        r.BtnUpClick();
        EXPECT_EQ(r.RouteIndex, 0);
        r.BtnUpClick();  // at the top: nothing
        r.RouteIndex = 2;
        r.BtnDownClick();  // at the bottom: nothing
        r.RouteIndex = -1;
        r.BtnDownClick();
    });
    other.BtnDateViewClick();
    EXPECT_EQ(rows("select px, lc from ddlc where ddh='" + number + "' order by px"),
              (std::vector<std::string>{"0|缝制", "1|裁剪", "2|裁剪"}));
    EXPECT_EQ(rows("select lc from bom"), std::vector<std::string>{"缝制,裁剪,裁剪"});
    // The joined route is also handed back to the caller through PickResult.
    EXPECT_EQ(state.PickResult, "缝制,裁剪,裁剪");

    // The editor shows the stored route; cancel writes nothing.
    dialogs.onModal("TFlcsz", [&](ScreenModel& s) {
        auto& r = dynamic_cast<TFlcsz&>(s);
        EXPECT_EQ(r.OrderNumber, number);
        EXPECT_EQ(r.Route, (std::vector<std::string>{"缝制", "裁剪", "裁剪"}));
        // Emptying the list first makes a wrong write visible: ddlc would then hold no rows
        // instead of three.
        r.Route.clear();
        r.BtnCancelClick();
    });
    other.BtnDateViewClick();
    EXPECT_EQ(countWhere("ddlc", "1=1"), 3);

    // Withdrawing keeps the route.
    state.CurrentUserCode = "zhang";
    // Withdrawing is the pending reviewer's right, hence the switch back from li to zhang.
    entry.BtnErrorClick();
    EXPECT_EQ(countWhere("ddlc", "1=1"), 3);
    EXPECT_EQ(rows("select lc from bom"), std::vector<std::string>{"缝制,裁剪,裁剪"});

    // An empty route clears both; admin may set it.
    pickPerson("wang/王五");
    entry.BtnSecurityClick();
    // wang is the technician now, so this exercises admin's own right to the route.
    state.CurrentUserCode = "admin";
    dialogs.onModal("TFlcsz", [](ScreenModel& s) {
        auto& r = dynamic_cast<TFlcsz&>(s);
        r.Route.clear();
        r.BtnOkClick();
    });
    entry.BtnDateViewClick();
    EXPECT_EQ(countWhere("ddlc", "1=1"), 0);
    // The bom row stays, with only its lc emptied, whereas the ddlc rows are deleted.
    EXPECT_EQ(rows("select lc from bom"), std::vector<std::string>{""});
}

// "<<" takes the selected step out, whichever it is; the step after it (or the new last one)
// is selected, so that a run of mis-picks goes by pressing again. Confirming stores the rest.
TEST_P(OrderReviewTest, ASelectedStepCanBeRemovedFromTheRoute) {
    struct Case {
        std::vector<std::string> route;
        int selected;
        std::vector<std::string> left;
        int selectedAfter;
    };
    const std::vector<Case> cases = {
        {{"裁剪", "缝制", "裁剪"}, 1, {"裁剪", "裁剪"}, 1},
        {{"裁剪", "缝制", "裁剪"}, 0, {"缝制", "裁剪"}, 0},
        {{"裁剪", "缝制", "裁剪"}, 2, {"裁剪", "缝制"}, 1},
        {{"缝制"}, 0, {}, -1},
        {{"裁剪", "缝制"}, -1, {"裁剪", "缝制"}, -1},  // nothing selected: nothing goes
        {{"裁剪", "缝制"}, 2, {"裁剪", "缝制"}, 2},    // a selection past the end
        {{}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        TFlcsz r(ctx);
        r.Route = c.route;
        r.RouteIndex = c.selected;
        r.BtnRemoveClick();
        EXPECT_EQ(r.Route, c.left) << c.selected;
        EXPECT_EQ(r.RouteIndex, c.selectedAfter) << c.selected;
    }

    pickPerson("zhang/张三");
    entry.BtnSecurityClick();
    editRoute({"裁剪", "缝制", "缝制", "裁剪"}, [](TFlcsz& r) {
        r.RouteIndex = 2;
        r.BtnRemoveClick();
    });
    entry.BtnDateViewClick();
    EXPECT_EQ(rows("select px, lc from ddlc where ddh='" + number + "' order by px"),
              (std::vector<std::string>{"0|裁剪", "1|缝制", "2|裁剪"}));
}

TEST_P(OrderReviewTest, AnOrderNotStoredCannotBeReviewed) {
    entry.BtnInsertRecordClick();  // review state of the last load stays: 审核 on
    EXPECT_TRUE(entry.findButton(TFddlr::kReview)->enabled);
    // With zhang as reviewer the right is in order, so the refusal can only come from the order
    // not being stored.
    entry.Reviewer = "zhang/张三";
    dialogs.clear();
    entry.BtnSecurityClick();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{kNotFound});
    // The refusal comes before the person picker is shown, so no script is registered here.
    EXPECT_TRUE(dialogs.modalRuns.empty());
    EXPECT_EQ(countWhere("spxx", "djlx='订单工艺'"), 0);
}

// bom.lc is only shown: the steps joined by "," as they are, a blank or a quote included.
TEST_P(OrderReviewTest, TheBomShowsTheRouteAsItsStepsJoinedByCommas) {
    conn().exec("insert into bom (ddh, lc) values ('" + number + "', '')");
    // zhang picks himself, so the signed-in user may open the route editor without a switch.
    pickPerson("zhang/张三");
    entry.BtnSecurityClick();
    dialogs.onModal("TFlcsz", [](ScreenModel& s) {
        auto& r = dynamic_cast<TFlcsz&>(s);
        r.Route = {"裁剪", "整 烫", "\"钉\"扣"};
        r.BtnOkClick();
    });
    entry.BtnDateViewClick();
    // Nothing is quoted, so a comma inside a step could not be told from a separator here. ddlc
    // keeps each step in a row of its own.
    EXPECT_EQ(rows("select lc from bom"), std::vector<std::string>{"裁剪,整 烫,\"钉\"扣"});
    EXPECT_EQ(rows("select lc from ddlc order by px"),
              (std::vector<std::string>{"裁剪", "整 烫", "\"钉\"扣"}));
}

// The caller convention: PickResult in, picker run, PickResult out.
TEST_P(OrderReviewTest, OrderPickerSearchesStyleAndProductWithWildcardsAndQuotes) {
    saveOrder(entry, axes({"S"}, {"红"}), "O'NEIL-7", "100%棉 T恤");
    saveOrder(entry, axes({"S"}, {"红"}), "AB_9", "卫衣");
    auto pick = [&](const std::string& search, std::size_t expectedRows, bool pickFirst) {
        std::size_t seen = 0;
        std::string firstNumber;
        dialogs.onModal("TFddSel", [&](ScreenModel& s) {
            auto& p = dynamic_cast<TFddSel&>(s);
            EXPECT_EQ(p.caption(), "FddSel");
            // The picker has taken the search text and emptied PickResult by now, so closing it
            // without a choice returns an empty string.
            EXPECT_EQ(state.PickResult, "");
            EXPECT_EQ(p.SearchText, search);
            seen = static_cast<std::size_t>(p.gridQuery().recordCount());
            ASSERT_GE(p.grid.columns.size(), 3u);
            EXPECT_EQ(p.grid.columns[0].caption, "单据号");
            if (pickFirst && seen) {
                p.gridQuery().first();
                firstNumber = p.gridQuery().field("单据号").asString();
                p.cxGrid1DBTableView1DblClick();
            }
        });
        state.PickResult = search;
        auto picker = framework::CreateScreen("TFddSel", ctx);
        dialogs.runModal(*picker);
        EXPECT_EQ(seen, expectedRows) << search;
        // firstNumber stays empty unless a row was double-clicked, so this covers both a choice
        // and a plain close.
        EXPECT_EQ(state.PickResult, firstNumber);
    };
    // An empty search lists all three orders: DH-1 from SetUp and the two saved above.
    pick("", 3, false);
    pick("DH", 1, true);
    pick("O'NEIL", 1, true);
    pick("100%", 1, true);
    pick("卫", 1, true);
    pick("B_9", 1, true);
    // The percent sign works as a wildcard here: A%9 finds AB_9, although no style contains that
    // text literally.
    pick("A%9", 1, true);
    // With no rows the script skips the double-click, even though a pick was asked for.
    pick("无此款", 0, true);
}

KORVELL_ON_EACH_BACKEND(OrderReviewTest);

}  // namespace
}  // namespace korvell::orders
