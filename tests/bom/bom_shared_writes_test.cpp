// The bill-of-materials editor on a shared database: another workstation deletes the order or a
// material, saves the same bill, writes a plan or the route while this one saves. Each writer
// meets the save at its most fragile moment (see meetWriter); nothing may end up pointing at a
// row that is gone, nor may a save go over what another workstation saved since the bill was
// opened.

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <thread>

#include "bom/bom_test_support.h"
#include "bom/order_guard.h"
#include "support/race.h"

namespace korvell::bom::test {
namespace {

using Lines = std::vector<std::string>;

class BomSharedWritesTest : public BomTest {
  protected:
    void SetUp() override {
        BomTest::SetUp();
        holder = openAnother();
    }
    void TearDown() override {
        holder.reset();
        BomTest::TearDown();
    }
    // The other workstation writes sql under the key while this one presses 保存.
    bool saveMeeting(TFbomlredit& e, const char* scope, const std::string& key,
                     const std::string& sql) {
        bool ok = false;
        korvell::test::meetWriter(
            *holder, scope, key,
            [&](db::Connection& c) {
                // Several statements, one after another, separated by ";".
                for (std::size_t from = 0; from <= sql.size();) {
                    const std::size_t end = std::min(sql.find(';', from), sql.size());
                    c.exec(sql.substr(from, end - from));
                    from = end + 1;
                }
            },
            dm.conn(), [&] { ok = save(e); });
        return ok;
    }
    // Lines or headers of bills whose order is gone, and lines whose material is gone.
    int orphans() {
        return static_cast<int>(
            conn()
                .exec("select (select count(*) from boms b where not exists (select 1 from xsdd "
                      "x where x.djh = b.ddh)) + (select count(*) from bom b where not exists "
                      "(select 1 from xsdd x where x.djh = b.ddh)) + (select count(*) from boms "
                      "b where not exists (select 1 from clda c where c.clbm = b.clbm))")
                .at(0, 0)
                .asInt());
    }

    std::unique_ptr<db::Connection> holder;
};

// The order, or the material of a line added in this editing, is deleted while the bill is
// saved: the save is refused and writes nothing.
TEST_P(BomSharedWritesTest, ASaveMeetsItsOrderOrANewLinesMaterialDeleted) {
    struct Case {
        const char* what;
        const char* scope;
        std::string key, sql, message;
    };
    const Case cases[] = {
        {"order", "xsdd", "D2401-001", "delete from xsdd where djh='D2401-001'", kOrderGone},
        {"material", "clda", "A001", "delete from clda where clbm='A001'",
         "料号A001已经不存在，无法保存！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        auto e = editor("新增", "D2401-001");
        addLine(*e, "M001", 1);
        addLine(*e, "A001", 2);
        ASSERT_TRUE(saveMeeting(*e, c.scope, c.key, c.sql));
        EXPECT_EQ(dialogs.messages(), Lines{c.message});
        EXPECT_FALSE(e->closed());
        EXPECT_EQ(count("bom") + count("boms"), 0);
        EXPECT_EQ(orphans(), 0);
        conn().exec("delete from xsdd where djh='D2401-001'");
        addOrder("D2401-001", "DH-2401", "男式T恤", "S,M,XL", "红色");
        conn().exec("delete from clda where clbm='A001'");
        addMaterial("A001", "纽扣", "18L", "辅料");
    }
}

// A stored line whose material left the archive before this editing stays in the bill.
TEST_P(BomSharedWritesTest, AStoredLineKeepsAMaterialGoneBeforeTheEditing) {
    storeBill("D2401-001", {1});
    conn().exec("update boms set clbm='GONE' where id=1");
    auto e = editor("修改", "D2401-001");
    addLine(*e, "A001", 2, "", "");
    ASSERT_TRUE(save(*e));
    EXPECT_EQ(dialogs.messages(), Lines{"保存完成"});
    EXPECT_EQ(rows("select id, clbm from boms order by id"), (Lines{"1|GONE", "2|A001"}));
}

// What another workstation wrote into the bill since it was opened is not saved over; its
// route, which the route editor writes, is no part of the bill and survives the save.
TEST_P(BomSharedWritesTest, ASaveOverABillChangedElsewhereIsRefused) {
    struct Case {
        const char* what;
        const char* mode;
        bool stored;      // a bill exists when the editor opens
        std::string sql;  // the other workstation's write
        Lines lines;      // the stored lines afterwards: "id|sl"
    };
    const Case cases[] = {
        {"a line changed",
         "修改",
         true,
         "update boms set sl=9 where ddh='D2401-001' and id=2",
         {"1|1", "2|9"}},
        {"an allowance changed",
         "修改",
         true,
         "update bom set fc=8 where ddh='D2401-001'",
         {"1|1", "2|2"}},
        {"the bill deleted",
         "修改",
         true,
         "delete from boms where ddh='D2401-001'; delete from bom where ddh='D2401-001'",
         {}},
        {"a bill saved for the order picked",
         "新增",
         false,
         "insert into boms (id, ddh, dylx, clbm, sl) values (1, 'D2401-001', '辅料', 'A001', 7)",
         {"1|7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn().exec("delete from bom");
        conn().exec("delete from boms");
        if (c.stored) storeBill("D2401-001", {1, 2});
        dialogs.clear();
        auto e = editor(c.mode, "D2401-001");
        addLine(*e, "M001", 5);
        ASSERT_TRUE(saveMeeting(*e, "xsdd", "D2401-001", c.sql));
        EXPECT_EQ(dialogs.messages(), Lines{kChangedElsewhere});
        EXPECT_FALSE(e->closed());
        EXPECT_EQ(rows("select id, sl from boms order by id"), c.lines);
    }

    // The route, though, is the route editor's.
    conn().exec("delete from bom");
    conn().exec("delete from boms");
    storeBill("D2401-001", {1, 2});
    dialogs.clear();
    auto e = editor("修改", "D2401-001");
    e->fc = 6;
    ASSERT_TRUE(
        saveMeeting(*e, "xsdd", "D2401-001", "update bom set lc='新流程' where ddh='D2401-001'"));
    EXPECT_EQ(dialogs.messages(), Lines{"保存完成"});
    EXPECT_EQ(storedHeader("D2401-001"), Lines{"新流程|6|3|2|1.1|0.5"});
}

// Another workstation writes a plan for the line this save drops: the save waits for that
// transaction and then refuses, instead of dropping the line under the new plan.
TEST_P(BomSharedWritesTest, APlanWrittenMeanwhileKeepsTheLineItNames) {
    storeBill("D2401-001", {1, 2});
    auto e = editor("修改", "D2401-001");
    focusLine(*e, "id", "2");
    e->BitBtn3Click();  // no plan yet
    ASSERT_TRUE(saveMeeting(*e, "xsdd", "D2401-001",
                            "insert into jhbs (ddh, jhlx, bomsid, sl) values ('D2401-001', "
                            "'面料', 2, 10)"));
    EXPECT_EQ(dialogs.messages(), Lines{"已经下达计划，无法删除！"});
    EXPECT_EQ(storedLines("D2401-001").size(), 2u);
}

// The list's delete of a bill meets a plan written meanwhile: the bill stays.
TEST_P(BomSharedWritesTest, TheListsDeleteMeetsAPlanWrittenMeanwhile) {
    storeBill("D2401-001", {1, 2});
    TFbomlr list(ctx);
    list.FormShow();
    dialogs.answer(framework::Answer::Ok);
    korvell::test::meetWriter(
        *holder, "xsdd", "D2401-001",
        [](db::Connection& c) {
            c.exec("insert into jhbs (ddh, jhlx, bomsid, sl) values ('D2401-001', '面料', 1, 10)");
        },
        dm.conn(), [&] { list.RzToolButton3Click(); });
    EXPECT_EQ(dialogs.messages(), Lines{"已经下达计划，无法删除！"});
    EXPECT_EQ(storedLines("D2401-001").size(), 2u);
}

// Two workstations change the same bill and save it at once: one change is stored, once; the
// later save is told that the bill changed under it.
TEST_P(BomSharedWritesTest, TwoWorkstationsSavingTheBillAtOnceLeaveOneBill) {
    storeBill("D2401-001", {1, 2});
    auto other = otherWorkstation();
    other->state.WorkstationName = "PC-02";
    other->state.EditMode = "修改";
    other->state.PickResult = "D2401-001";
    TFbomlredit theirs(other->ctx);
    theirs.FormShow();
    theirs.material.text = "A001";
    theirs.Quantity = 3;
    theirs.BitBtn2Click();
    auto mine = editor("修改", "D2401-001");
    addLine(*mine, "M001", 4);
    dialogs.clear();

    std::barrier start(2);
    bool theirsRan = false;
    std::thread t([&] {
        start.arrive_and_wait();
        theirsRan = other->dialogs.call([&] { theirs.BitBtn1Click(); });
    });
    start.arrive_and_wait();
    const bool mineRan = save(*mine);
    t.join();
    EXPECT_TRUE(mineRan && theirsRan);
    EXPECT_EQ(mine->closed() + theirs.closed(), 1);
    Lines said = dialogs.messages();
    for (const std::string& m : other->dialogs.messages()) said.push_back(m);
    std::sort(said.begin(), said.end());
    EXPECT_EQ(said, (Lines{"保存完成", kChangedElsewhere}));
    const Lines stored = rows("select id, clbm, sl from boms order by id");
    EXPECT_TRUE(stored == (Lines{"1|M001|1", "2|M001|2", "3|A001|3"}) ||
                stored == (Lines{"1|M001|1", "2|M001|2", "3|M001|4"}))
        << ::testing::PrintToString(stored);
    EXPECT_EQ(count("bom"), 1);
}

KORVELL_ON_EACH_BACKEND(BomSharedWritesTest);

}  // namespace
}  // namespace korvell::bom::test
