// Two workstations on one PostgreSQL database meeting at the moment a check-then-write is most
// fragile: the other workstation has written (uncommitted) what this one is about to check.
// On SQLite every write transaction begins IMMEDIATE and holds the file's one write lock, so
// there is no such moment (KeyLockTest covers that).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/key_lock.h"
#include "masterdata/archive_test_support.h"
#include "masterdata/categories.h"
#include "masterdata/fabric_reference.h"
#include "masterdata/materials.h"
#include "masterdata/matrix_titles.h"
#include "masterdata/parties.h"
#include "masterdata/processes.h"
#include "support/race.h"

namespace korvell::masterdata {
namespace {

using framework::Answer;

class ConcurrentWritesTest : public test::ArchiveTest {
  protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        if (backend() != db::Backend::PostgreSQL)
            GTEST_SKIP() << "SQLite serialises every write transaction";
        other = otherWorkstation();
        holder = openAnother();
    }
    void TearDown() override {
        other.reset();
        holder.reset();
        ArchiveTest::TearDown();
    }

    // The first workstation's side, all in one transaction on holder: the key it locks (none
    // when scope is null) and what it writes; then step runs on the other workstation.
    void race(const char* scope, const std::string& key, const std::string& write,
              std::function<void()> step) {
        db::Transaction tx(*holder);
        if (scope) db::lockKey(*holder, scope, key);
        holder->exec(write);
        test::runWhileHolding(*holder, tx, other->dm.conn(), std::move(step));
    }

    // What the other workstation was shown, one message at a time.
    std::vector<std::string> otherMessages() {
        std::vector<std::string> out;
        for (const test::Shown& s : other->dialogs.shown)
            if (s.kind == test::Shown::Kind::Message) out.push_back(s.text);
        return out;
    }

    std::unique_ptr<Workstation> other;
    std::unique_ptr<db::Connection> holder;
};

// Two workstations adding the same key: the second is told it exists, one row is stored.
TEST_P(ConcurrentWritesTest, AddingTheSameArchiveEntryTwiceKeepsOneRow) {
    conn().exec(
        "insert into clda (clbm, clmc, dylx) values ('W1', '外协布', '外协面料'), "
        "('Y1', '棉纱', '棉纱')");
    struct Case {
        const char* what;
        const char* scope;
        std::string key;
        std::string insert;  // the first workstation's add
        std::string table;
        std::string message;
        std::function<void(Workstation&)> add;  // the same add on the other workstation
    };
    const Case cases[] = {
        {"流程档案", "lcda", "裁剪", "insert into lcda (lcda) values ('裁剪')", "lcda",
         "流程名称已经存在！！",
         [](Workstation& w) {
             w.state.EditMode = "新增";
             TFlcdaEdit e(w.ctx);
             e.FormShow();
             e.ProcessName = "裁剪";
             e.BtnSaveClick();
         }},
        {"二维表档案", "ewbda", db::joinKey("尺码", "XL"),
         "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'XL', 0)", "ewbda",
         "该记录已经存在！！",
         [](Workstation& w) {
             w.state.EditMode = "新增";
             w.state.PickResult.clear();
             TFewbEdit e(w.ctx);
             e.FormShow();
             e.Category = "尺码";
             e.Title = "XL";
             e.BtnSaveClick();
         }},
        {"外协对照表", "wxdzb", db::joinKey("W1", "Y1"),
         "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W1', 'Y1', 1, 50)", "wxdzb",
         "对照表已经存在！！",
         [](Workstation& w) {
             w.state.EditMode = "新增";
             TFwxdzbEdit e(w.ctx);
             e.FormShow();
             e.Fabric.text = "W1";
             e.Yarn.text = "Y1";
             e.Coefficient = 1;
             e.Share = 50;
             e.BtnSaveClick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other->dialogs.clear();
        race(c.scope, c.key, c.insert, [&] { c.add(*other); });
        EXPECT_EQ(count(c.table), 1);
        EXPECT_EQ(otherMessages(), std::vector<std::string>{c.message});
    }
}

// A code the other workstation is adding without taking the key (or that differs in letter
// case only) is stopped by the unique index: the person reads the screen's own text.
TEST_P(ConcurrentWritesTest, UniqueIndexOnSaveShowsTheScreensDuplicateText) {
    struct Case {
        const PartyConfig& config;
        std::string insert;
    };
    const Case cases[] = {
        {CustomerParty(), "insert into khda (khbm, khmc) values ('C9', '甲')"},
        {SupplierParty(), "insert into gysda (gysbm, gysmc) values ('C9', '甲')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.table);
        other->dialogs.clear();
        PartyEdit e(other->ctx, c.config);
        other->state.EditMode = "新增";
        e.FormShow();
        e.text(c.config.code().column) = "C9";
        e.text(c.config.name().column) = "乙";
        race(nullptr, "", c.insert, [&] { e.BtnSaveClick(); });
        EXPECT_EQ(count(c.config.table), 1);
        EXPECT_EQ(otherMessages(), std::vector<std::string>{c.config.codeExists});
        EXPECT_FALSE(e.closed());
    }
    // The customer editor still saves the next code on the same connection.
    PartyEdit e(other->ctx, CustomerParty());
    e.FormShow();
    e.text("khbm") = "C10";
    e.text("khmc") = "丙";
    e.BtnSaveClick();
    EXPECT_EQ(count("khda"), 2);
}

// A row that starts to refer to the record while it is being deleted keeps the record.
TEST_P(ConcurrentWritesTest, DeleteWaitsForWhatIsAddedUnderTheRecordAndKeepsIt) {
    conn().exec(
        "insert into chfl (flbm, flmc, ffl, lx) values ('AB', '面料', '', '经销面料'), "
        "('YY', '棉纱', '', '棉纱')");
    conn().exec("insert into khda (khbm, khmc) values ('K1', '客户')");
    conn().exec("insert into clda (clbm, clmc, dylx, clddbm) values ('M1', '汗布', '棉纱', 'YY')");

    // A child category.
    {
        TFchfledit dlg(other->ctx);
        dlg.FormShow();
        ASSERT_TRUE(dlg.tree.selectKey("AB"));
        dlg.TreeClick();
        other->dialogs.answer(Answer::Yes);
        race(kCategoryTreeLock.scope, kCategoryTreeLock.key,
             "insert into chfl (flbm, flmc, ffl, lx) values ('ABCD', '针织', 'AB', '经销面料')",
             [&] { dlg.BtnDeleteClick(); });
        EXPECT_EQ(rows("select flbm from chfl order by flbm"),
                  (std::vector<std::string>{"AB", "ABCD", "YY"}));
        EXPECT_EQ(otherMessages(), std::vector<std::string>{"该分类有下级，不可删除!!"});
    }
    // An order naming the customer.
    {
        other->dialogs.clear();
        TFkhEditlb list(other->ctx);
        list.FormShow();
        other->dialogs.answer(Answer::Ok);
        race("khda", "K1", "insert into xsdd (djh, kh) values ('D1', 'K1')",
             [&] { list.DeleteClick(); });
        EXPECT_EQ(count("khda"), 1);
        EXPECT_EQ(otherMessages(), std::vector<std::string>{"该客户已经使用，不可删除!!"});
    }
    // A purchase plan entry and an outsourced process report naming the supplier, each written
    // under the order's key and then the supplier's, as the booking dialogs write them.
    conn().exec("insert into gysda (gysbm, gysmc) values ('G1', '供应商')");
    for (const char* insert : {"insert into mfljh (ddh, clbm, gysbm) values ('D1', 'M1', 'G1')",
                               "insert into wxlc (ddh, clbm, gysbm) values ('D1', 'M1', 'G1')"}) {
        SCOPED_TRACE(insert);
        other->dialogs.clear();
        TFgysEditlb list(other->ctx);
        list.FormShow();
        other->dialogs.answer(Answer::Ok);
        {
            db::Transaction tx(*holder);
            db::lockKey(*holder, "xsdd", "D1");
            db::lockKey(*holder, "gysda", "G1");
            holder->exec(insert);
            test::runWhileHolding(*holder, tx, other->dm.conn(), [&] { list.DeleteClick(); });
        }
        EXPECT_EQ(count("gysda"), 1);
        EXPECT_EQ(otherMessages(), std::vector<std::string>{"该供应商已经使用，不可删除!!"});
        conn().exec("delete from mfljh");
        conn().exec("delete from wxlc");
    }
    // A bill of materials naming the material.
    {
        other->dialogs.clear();
        TFcldaEditlb list(other->ctx);
        list.FormShow();
        other->dialogs.answer(Answer::Ok);
        race("clda", "M1", "insert into boms (ddh, clbm) values ('D1', 'M1')",
             [&] { list.DeleteClick(); });
        EXPECT_EQ(count("clda"), 1);
        EXPECT_EQ(otherMessages(), std::vector<std::string>{"该存货已经使用，不可删除!!"});
    }
}

// The other way round: a child added while its parent is being deleted is refused.
TEST_P(ConcurrentWritesTest, AddUnderACategoryBeingDeletedIsRefused) {
    conn().exec("insert into chfl (flbm, flmc, ffl, lx) values ('AB', '面料', '', '经销面料')");
    TFchfledit dlg(other->ctx);
    dlg.FormShow();
    dlg.BtnAddClick();
    dlg.code = "ABCD";
    dlg.name = "针织";
    dlg.type = "经销面料";
    race(kCategoryTreeLock.scope, kCategoryTreeLock.key, "delete from chfl where flbm='AB'",
         [&] { dlg.BtnSaveClick(); });
    EXPECT_EQ(count("chfl"), 0);
    EXPECT_EQ(otherMessages(), std::vector<std::string>{"产品编码的上级编码不存在，请检查！"});
}

KORVELL_ON_EACH_BACKEND(ConcurrentWritesTest);

}  // namespace
}  // namespace korvell::masterdata
