/*
 * Drives the TFqxsz screen as an administrator would and compares the yhb and yhqx tables with
 * what its buttons should have done. The fixture connects, registers the screens, signs admin in
 * and shows the screen; helpers read whole tables, add operators or rights, click list rows and
 * tick rights. A typical test takes a snapshot, performs an action, edits the snapshot to the
 * expected state and compares everything, so a change to another operator shows as a difference.
 * Expected initial rights are derived from admin's rows at that moment, so the order of changes
 * and snapshots matters.
 */
#include "admin/users_rights.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "db/quoting.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "state/passwords.h"
#include "support/race.h"

namespace korvell::admin {
namespace {

using framework::Answer;
using framework::Buttons;
using test::Shown;

// Awkward texts an operator may type: quotes, brackets, wildcards, blanks at both ends, a long
// text.
const std::vector<std::pair<std::string, std::string>>& awkwardOperators() {
    // Built once, on first use; being static, it outlives the call, so the returned reference
    // stays valid.
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"o'brien", "奥'布莱恩"},
        {"[x]%_", "a%b_c[d]"},
        {"  blank  ", "  前后空格  "},
        {"long", std::string(3000, 'n') + "尾"},
        {"a/b", "斜/杠"},
    };
    return list;
}

class UsersRightsTest : public test::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        connect();
        test::RegisterAllScreenModels();
        // Screens opened from the navigation reach the host through ctx, so it is put in place
        // before a test opens one.
        ctx.host = &host;
        state.CurrentUserCode = "admin";
        screen.FormShow();
    }
    void TearDown() override {
        // Screens opened through the host are closed first, before the base class tears down what
        // they were opened on.
        host.screens.closeAllScreens();
        ctx.host = nullptr;
        ShellTest::TearDown();
    }

    struct Operator {
        std::string code, name, password;
        // Comparing all three fields lets a test compare whole maps of operators and notice a
        // change to a name or password it did not expect.
        bool operator==(const Operator&) const = default;
    };
    // GoogleTest prints failing values with this operator. Argument-dependent lookup finds it
    // although it is defined inside the fixture, because Operator is a member of that class.
    friend std::ostream& operator<<(std::ostream& os, const Operator& o) {
        return os << "{" << o.code << ", " << o.name << ", " << o.password << "}";
    }

    // yhb as stored, by code.
    std::map<std::string, Operator> operators() {
        std::map<std::string, Operator> out;
        db::ResultSet r = conn().exec("select yhbm, yhxm, yhmm from yhb");
        for (std::size_t i = 0; i < r.rowCount(); ++i) {
            Operator o{r.at(i, 0).asString(), r.at(i, 1).asString(), r.at(i, 2).asString()};
            out[o.code] = o;
        }
        return out;
    }

    // Every yhqx row as (yhid, qxid, sfqx); a multiset, so that duplicates show.
    using Right = std::tuple<std::string, std::string, int>;
    std::multiset<Right> allRights() {
        std::multiset<Right> out;
        db::ResultSet r = conn().exec("select yhid, qxid, sfqx from yhqx");
        for (std::size_t i = 0; i < r.rowCount(); ++i)
            out.insert({r.at(i, 0).asString(), r.at(i, 1).asString(),
                        static_cast<int>(r.at(i, 2).asInt())});
        return out;
    }
    // qxid -> sfqx of one operator.
    std::map<std::string, int> rightsOf(const std::string& code) {
        std::map<std::string, int> out;
        for (const Right& r : allRights())
            if (std::get<0>(r) == code) {
                // The map can hold one row per qxid, so a second row for the same right is
                // reported here before it would overwrite the first.
                EXPECT_FALSE(out.count(std::get<1>(r))) << "duplicate right " << std::get<1>(r);
                out[std::get<1>(r)] = std::get<2>(r);
            }
        return out;
    }
    // What 初始权限 must leave: admin's rights except those beginning with "0", none granted.
    std::map<std::string, int> templateRights() {
        std::map<std::string, int> out;
        // If admin held 0101, 1001 and 2001, the result would be 1001 and 2001, both 0, whether or
        // not admin has them granted.
        for (const auto& [qxid, granted] : rightsOf("admin"))
            if (qxid[0] != '0') out[qxid] = 0;
        return out;
    }

    // Writes to yhqx directly, past the screen, so a test can also set up rights the screen would
    // not create, even for a code that is not in yhb.
    void addRights(const std::string& code, const std::map<std::string, int>& rights) {
        for (const auto& [qxid, granted] : rights)
            conn().exec("insert into yhqx (yhid, qxid, sfqx) values (" + db::quoteLiteral(code) +
                        ", " + db::quoteLiteral(qxid) + ", " + std::to_string(granted) + ")");
    }

    // A click on the operator's row of the list (the grid moves the dataset's cursor).
    void clickOperator(const std::string& code) {
        // The loop stops with the cursor on the matching row, which is the row the click handler
        // then finds. FAIL leaves just this helper, so the calling test goes on.
        db::Query& list = screen.QOperators();
        for (list.first(); !list.eof(); list.next())
            if (list.field("用户编码").asString() == code) {
                screen.OperatorGridCellClick();
                return;
            }
        FAIL() << "operator " << code << " not in the list";
    }

    void addThroughScreen(const std::string& code, const std::string& name) {
        screen.BtnNewClick();
        screen.EditCode = code;
        screen.EditName = name;
        // ASSERT_TRUE returns from the function it stands in, which is why this helper must return
        // void.
        ASSERT_TRUE(dialogs.call([&] { screen.BtnConfirmClick(); }));
    }

    // The rights grid's rows as (编号, 查看).
    std::map<std::string, int> shownRights() {
        // Walking the rows leaves the query's cursor past the last one, so a test must call moveTo
        // again before it edits.
        std::map<std::string, int> out;
        db::Query& q = screen.QRights();
        for (q.first(); !q.eof(); q.next())
            out[q.field("编号").asString()] = static_cast<int>(q.field("查看").asInt());
        return out;
    }

    // Ticks or unticks 查看 in a row as the grid does, then leaves the row.
    void tick(int row, bool on) {
        // The new value stays pending in the query until RightsGridRowLeave. Tests that need a
        // pending tick repeat these calls without that last one.
        db::Query& q = screen.QRights();
        q.moveTo(row);
        q.edit();
        q.setField("查看", on ? 1 : 0);
        screen.RightsGridRowLeave();
    }

    test::FakeScreenHost host{ctx};
    TFqxsz screen{ctx};
};

TEST_P(UsersRightsTest, OpensAsAChildScreenFromTheNavigation) {
    shell::TFMain main(ctx);
    main.OpenNavigationItem("权限设置");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show TFqxsz"}));
    // This screen belongs to the host and is separate from the fixture's own. The cast gives null
    // when the screen is not there or is of another type, and the assertion stops before it is
    // used.
    auto* opened = dynamic_cast<TFqxsz*>(host.screens.find("TFqxsz"));
    ASSERT_NE(opened, nullptr);
    // It opens in add mode over the operator list.
    EXPECT_TRUE(opened->addMode());
    EXPECT_TRUE(opened->QOperators().active());
    EXPECT_EQ(opened->QOperators().field("用户编码").asString(), "admin");
    EXPECT_EQ(opened->QOperators().field("用户姓名").asString(), "系统管理员");
    ASSERT_EQ(opened->operatorGrid.columns.size(), 2u);
    EXPECT_EQ(opened->operatorGrid.columns[0].caption, "用户编码");
    EXPECT_EQ(opened->operatorGrid.columns[0].width, 125);
    EXPECT_EQ(opened->operatorGrid.columns[1].caption, "用户姓名");
    EXPECT_EQ(opened->operatorGrid.columns[1].width, 180);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_P(UsersRightsTest, AddsOperatorsAsTypedWithoutPasswordOrRights) {
    auto before = allRights();
    for (const auto& [code, name] : awkwardOperators()) {
        SCOPED_TRACE(code);
        addThroughScreen(code, name);
        EXPECT_EQ(operators()[code], (Operator{code, name, ""}));
        // The list was reopened and shows the new operator.
        bool listed = false;
        db::Query& list = screen.QOperators();
        for (list.first(); !list.eof(); list.next())
            listed = listed || list.field("用户编码").asString() == code;
        EXPECT_TRUE(listed);
    }
    // The streamed text is evaluated only when the check fails, so front() is not called when no
    // dialog was shown.
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.texts().front();
    EXPECT_EQ(operators().size(), awkwardOperators().size() + 1);
    EXPECT_EQ(allRights(), before);
    // A new operator has no password: the empty one verifies.
    EXPECT_TRUE(state::VerifyPassword("", operators()["o'brien"].password));
}

TEST_P(UsersRightsTest, AddRefusesAnEmptyOrExistingCode) {
    addThroughScreen("u1", "甲");
    struct Case {
        std::string code;
        const char* message;
    } cases[] = {
        {"", TFqxsz::kCodeEmpty},
        {"u1", TFqxsz::kCodeExists},
        {"admin", TFqxsz::kCodeExists},
    };
    // Taken once u1 exists, so this is the state each of the three refusals must leave behind.
    const auto before = operators();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dialogs.clear();
        addThroughScreen(c.code, "另一个");
        EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(operators(), before);
    }
}

TEST_P(UsersRightsTest, ModifyRenamesTheClickedOperatorOnly) {
    state::useFastPasswordHashing(true);
    addOperator("u1", "甲", "pw1");
    addOperator("u2", "乙", "pw2");
    // Shown again so that the list takes in the two operators added outside the screen;
    // clickOperator searches that list.
    screen.FormShow();
    auto before = operators();

    clickOperator("u2");
    EXPECT_FALSE(screen.addMode());
    EXPECT_EQ(screen.EditCode, "u2");
    EXPECT_EQ(screen.EditName, "乙");
    screen.EditName = "  乙'[新]%_  ";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnConfirmClick(); }));

    before["u2"].name = "  乙'[新]%_  ";
    EXPECT_EQ(operators(), before);  // code and password kept, u1 untouched
    EXPECT_TRUE(dialogs.shown.empty());

    // 新增 goes back to add mode with empty fields.
    screen.BtnNewClick();
    EXPECT_TRUE(screen.addMode());
    EXPECT_EQ(screen.EditCode, "");
    EXPECT_EQ(screen.EditName, "");
}

TEST_P(UsersRightsTest, DeleteRefusesNoOperatorAndAdmin) {
    // admin is the list's first row.
    screen.QOperators().first();
    screen.BtnDeleteClick();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{TFqxsz::kAdminUndeletable}));

    // An empty list has no current operator.
    dialogs.clear();
    conn().exec("delete from yhb");
    screen.FormShow();
    screen.BtnDeleteClick();
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{TFqxsz::kChooseOperator}));
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

TEST_P(UsersRightsTest, DeleteAsksThenRemovesTheOperatorAndItsRights) {
    addThroughScreen("o'k", "甲");
    addThroughScreen("u2", "乙");
    addRights("o'k", {{"1001", 1}, {"2001", 0}});
    // u2 shares right 1001 with the operator to be deleted, so a deletion that went by the right
    // instead of the operator would be noticed.
    addRights("u2", {{"1001", 1}});
    const auto rightsBefore = allRights();
    const auto adminBefore = rightsOf("admin");

    // Cancel keeps everything.
    clickOperator("o'k");
    // The answer is queued before the click, because the question is asked and answered inside
    // BtnDeleteClick.
    dialogs.answer(Answer::Cancel);
    screen.BtnDeleteClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, Shown::Kind::Question);
    EXPECT_EQ(dialogs.shown[0].text, TFqxsz::kConfirmDelete);
    EXPECT_EQ(dialogs.shown[0].caption, "友情提示");
    EXPECT_EQ(dialogs.shown[0].buttons, Buttons::OkCancel);
    EXPECT_TRUE(operators().count("o'k"));
    EXPECT_EQ(allRights(), rightsBefore);

    dialogs.answer(Answer::Ok);
    ASSERT_TRUE(dialogs.call([&] { screen.BtnDeleteClick(); }));
    EXPECT_FALSE(operators().count("o'k"));
    EXPECT_TRUE(operators().count("u2"));
    EXPECT_TRUE(rightsOf("o'k").empty());
    EXPECT_EQ(rightsOf("u2"), (std::map<std::string, int>{{"1001", 1}}));
    EXPECT_EQ(rightsOf("admin"), adminBefore);
    // The list lost the row; the fields no longer name the deleted operator.
    EXPECT_EQ(screen.QOperators().recordCount(), 2);
    EXPECT_TRUE(screen.addMode());
    EXPECT_EQ(screen.EditCode, "");

    // The same code added again starts without rights.
    addThroughScreen("o'k", "丙");
    // Rights are tied to an operator by code alone, so rows left behind by the deletion would come
    // back to life here.
    EXPECT_TRUE(rightsOf("o'k").empty());
}

TEST_P(UsersRightsTest, ClearPasswordEmptiesTheCurrentOperatorsPasswordOnly) {
    addOperator("u1", "甲", "secret1");
    addOperator("u2", "乙", "secret2");
    screen.FormShow();
    auto before = operators();
    // Shows that the password was valid beforehand; without this, the refusal of secret2 at the
    // end would prove nothing.
    ASSERT_TRUE(state::VerifyPassword("secret2", before["u2"].password));

    clickOperator("u2");
    ASSERT_TRUE(dialogs.call([&] { screen.BtnClearPasswordClick(); }));
    EXPECT_TRUE(dialogs.shown.empty());
    before["u2"].password = "";
    EXPECT_EQ(operators(), before);
    EXPECT_TRUE(state::VerifyPassword("", operators()["u2"].password));
    EXPECT_FALSE(state::VerifyPassword("secret2", operators()["u2"].password));
}

TEST_P(UsersRightsTest, OperatorBoxOffersEveryOperatorButAdmin) {
    addThroughScreen("u1", "甲");
    addThroughScreen("o'k", "乙'");
    screen.ComboBox1DropDown();
    // A multiset makes the comparison independent of the order in the box and still shows an
    // operator offered twice.
    std::multiset<std::string> items(screen.ComboBox1Items.begin(), screen.ComboBox1Items.end());
    EXPECT_EQ(items, (std::multiset<std::string>{"u1/甲", "o'k/乙'"}));
}

TEST_P(UsersRightsTest, InitialRightsCopyAdminsTemplateNoneGrantedReplacingEarlierRights) {
    addThroughScreen("u1", "甲");
    addThroughScreen("o'k[%]", "乙");
    // Earlier rights of u1, granted and not, including a right admin does not have.
    addRights("u1", {{"0101", 1}, {"1001", 1}, {"2001", 0}, {"9999", 1}});
    addRights("o'k[%]", {{"1002", 1}});
    // The template is admin's rows, not the catalogue: a right admin lost is not copied.
    conn().exec("delete from yhqx where yhid='admin' and qxid='1003'");
    const auto adminBefore = rightsOf("admin");

    screen.ComboBox1 = "u1/甲";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnInitRightsClick(); }));
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{TFqxsz::kInitDone}));
    const auto expected = templateRights();
    // templateRights() was read after 1003 was taken from admin. These two checks make sure that
    // the expected list reflects this and is not empty, which would let the comparisons below pass
    // for nothing.
    EXPECT_FALSE(expected.count("1003"));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(rightsOf("u1"), expected);
    EXPECT_EQ(rightsOf("o'k[%]"), (std::map<std::string, int>{{"1002", 1}}));
    EXPECT_EQ(rightsOf("admin"), adminBefore);

    // A second run replaces, never adds; a code with quotes and wildcards works the same.
    screen.ComboBox1 = "o'k[%]/乙";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnInitRightsClick(); }));
    screen.ComboBox1 = "u1/甲";
    ASSERT_TRUE(dialogs.call([&] { screen.BtnInitRightsClick(); }));
    EXPECT_EQ(rightsOf("u1"), expected);
    EXPECT_EQ(rightsOf("o'k[%]"), expected);
    EXPECT_EQ(rightsOf("admin"), adminBefore);
    // The grid is not refreshed by it.
    EXPECT_FALSE(screen.QRights().active());
}

// Two administrators resetting one operator at once: the second waits, replaces the first's
// list, and the operator ends with one list.
TEST_P(UsersRightsTest, InitialRightsAtOnceOnTwoWorkstationsLeaveOneList) {
    if (backend() != db::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite serialises every write transaction";
    addThroughScreen("u1", "甲");
    const auto other = otherWorkstation();
    TFqxsz second(other->ctx);
    second.FormShow();
    second.ComboBox1 = "u1/甲";

    // A third connection plays the first administrator. Its transaction stays open with the key
    // locked and the list already rewritten, so the second reset starts while that work is
    // uncommitted.
    const auto holder = openAnother();
    db::Transaction tx(*holder);
    db::lockKey(*holder, "yhqx", "u1");  // the first administrator's 初始权限, half done
    holder->exec("delete from yhqx where yhid='u1'");
    // The same filter as in templateRights(), so both resets aim at an identical list and just the
    // number of rows can tell one list from two.
    holder->exec(
        "insert into yhqx(yhid,qxid,sfqx)(SELECT CAST('u1' AS varchar) AS yhid,qxid,0 "
        "as sfyq from yhqx where yhid='admin' and qxid not like '0%')");
    test::runWhileHolding(*holder, tx, other->dm.conn(), [&] { second.BtnInitRightsClick(); });

    EXPECT_EQ(other->dialogs.messages(), (std::vector<std::string>{TFqxsz::kInitDone}));
    const auto expected = templateRights();
    // If both lists survived, the count would be twice the expected size; a comparison of distinct
    // rights could not show that.
    EXPECT_EQ(conn().exec("select count(*) from yhqx where yhid='u1'").at(0, 0).asInt(),
              static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(rightsOf("u1"), expected);
}

TEST_P(UsersRightsTest, InitialRightsRefuseAdminAndNoOperator) {
    const auto before = allRights();
    struct Case {
        std::string box;
        const char* message;
    } cases[] = {
        {"admin/系统管理员", TFqxsz::kAdminNoInit},
        {"", TFqxsz::kChooseOperator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        dialogs.clear();
        screen.ComboBox1 = c.box;
        screen.BtnInitRightsClick();
        EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{c.message}));
        // An accepted reset of admin would withdraw admin's own grants and drop the rights
        // beginning with "0", which shows up here.
        EXPECT_EQ(allRights(), before);
    }
}

TEST_P(UsersRightsTest, ShowRightsListsTheChosenOperatorsRightsByIdentifier) {
    addThroughScreen("u1", "甲");
    addRights("u1", {{"2001", 1}, {"1001", 0}, {"1002", 1}});
    // A right of another code, which must stay out of the list shown for u1.
    addRights("u2", {{"1003", 1}});
    screen.ComboBox1 = "u1/甲";
    screen.BtnShowRightsClick();
    db::Query& q = screen.QRights();
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldName(0), "编号");
    EXPECT_EQ(q.fieldName(1), "权限名称");
    EXPECT_EQ(q.fieldName(2), "查看");
    // A vector keeps the order of the rows, so the comparison also checks that they are sorted by
    // 编号.
    std::vector<std::tuple<std::string, std::string, int>> rows;
    for (q.first(); !q.eof(); q.next())
        rows.emplace_back(q.field("编号").asString(), q.field("权限名称").asString(),
                          static_cast<int>(q.field("查看").asInt()));
    EXPECT_EQ(rows,
              (std::vector<std::tuple<std::string, std::string, int>>{
                  {"1001", "客户档案", 0}, {"1002", "供应商档案", 1}, {"2001", "订单录入", 1}}));
    ASSERT_EQ(screen.rightsGrid.columns.size(), 3u);
    EXPECT_TRUE(screen.rightsGrid.columns[2].checkBox);
    EXPECT_FALSE(screen.rightsGrid.columns[2].readOnly);
    EXPECT_TRUE(screen.rightsGrid.columns[0].readOnly);
    EXPECT_TRUE(screen.rightsGrid.columns[1].readOnly);
}

TEST_P(UsersRightsTest, TickingWritesExactlyThatRightOfThatOperator) {
    addThroughScreen("u1", "甲");
    addThroughScreen("u2", "乙");
    for (const char* code : {"u1", "u2"}) {
        // The name after the slash is not the operator's, yet the right operator is reset: the
        // code before the slash decides.
        screen.ComboBox1 = std::string(code) + "/x";
        ASSERT_TRUE(dialogs.call([&] { screen.BtnInitRightsClick(); }));
    }
    screen.ComboBox1 = "u1/甲";
    screen.BtnShowRightsClick();
    auto expected = allRights();
    auto shown = shownRights();
    ASSERT_GE(shown.size(), 3u);

    // Tick the second row, leave it; then untick it and tick the third.
    db::Query& q = screen.QRights();
    // The identifiers are read from the grid by position, so the test does not depend on which
    // rights admin holds; it needs just the three rows checked above.
    q.moveTo(1);
    const std::string second = q.field("编号").asString();
    q.moveTo(2);
    const std::string third = q.field("编号").asString();

    tick(1, true);
    // Erasing by iterator removes one element, while erasing by value would remove all equal ones.
    // The row must be there for find to return something erasable; the reset left it with 0.
    expected.erase(expected.find({"u1", second, 0}));
    expected.insert({"u1", second, 1});
    EXPECT_EQ(allRights(), expected);

    tick(1, false);
    tick(2, true);
    expected.erase(expected.find({"u1", second, 1}));
    expected.insert({"u1", second, 0});
    expected.erase(expected.find({"u1", third, 0}));
    expected.insert({"u1", third, 1});
    EXPECT_EQ(allRights(), expected);

    // A tick not yet posted is written when the list is shown again, not lost.
    q.moveTo(0);
    q.edit();
    q.setField("查看", 1);
    screen.BtnShowRightsClick();
    // The map's first key is the smallest 编号, which is row 0 of the grid because the list is
    // sorted by that column.
    const std::string first = shownRights().begin()->first;
    expected.erase(expected.find({"u1", first, 0}));
    expected.insert({"u1", first, 1});
    EXPECT_EQ(allRights(), expected);
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_P(UsersRightsTest, SelectAllGrantsOrWithdrawsEveryShownRightOfThatOperatorOnly) {
    addThroughScreen("u1", "甲");
    addThroughScreen("u2", "乙");
    for (const char* code : {"u1", "u2"}) {
        screen.ComboBox1 = std::string(code) + "/x";
        ASSERT_TRUE(dialogs.call([&] { screen.BtnInitRightsClick(); }));
    }
    screen.ComboBox1 = "u1/甲";
    screen.BtnShowRightsClick();
    const auto u2 = rightsOf("u2");
    const auto admin = rightsOf("admin");
    const auto tmpl = templateRights();

    auto all = [&](int granted) {
        std::map<std::string, int> m;
        for (const auto& [qxid, g] : tmpl) m[qxid] = granted;
        return m;
    };

    screen.CheckBox1 = true;
    ASSERT_TRUE(dialogs.call([&] { screen.CheckBox1Click(); }));
    EXPECT_EQ(rightsOf("u1"), all(1));
    // The grid is checked as well as the table, since the click must leave both in the same state.
    EXPECT_EQ(shownRights(), all(1));

    // A pending tick on one row does not spill into another while 全选 walks the rows.
    tick(0, false);
    db::Query& q = screen.QRights();
    q.moveTo(2);
    // No row leave follows, so the click below starts with row 2 still being edited. Were that
    // pending value written late or to another row, one right would end as 1 instead of 0.
    q.edit();
    q.setField("查看", 1);
    screen.CheckBox1 = false;
    ASSERT_TRUE(dialogs.call([&] { screen.CheckBox1Click(); }));
    EXPECT_EQ(rightsOf("u1"), all(0));
    EXPECT_EQ(shownRights(), all(0));

    // u2 was given the same set of rights as u1, so an update that left out the operator would
    // change these rows too.
    EXPECT_EQ(rightsOf("u2"), u2);
    EXPECT_EQ(rightsOf("admin"), admin);
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST_P(UsersRightsTest, SelectAllBeforeAnyRightsAreShownReportsAnError) {
    const auto before = allRights();
    screen.CheckBox1 = true;
    // No rights have been shown in this test, so the click has no rows to walk and ends in an
    // error instead of passing silently.
    EXPECT_FALSE(dialogs.call([&] { screen.CheckBox1Click(); }));
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(allRights(), before);
}

KORVELL_ON_EACH_BACKEND(UsersRightsTest);

}  // namespace
}  // namespace korvell::admin
