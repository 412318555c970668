// A booking dialog (plan entry, receipt, issue, process report) saved while another
// workstation deletes what it books against: the order, the line, entry or cell it was filled
// from, or the supplier or yarn it names. The other workstation deletes under the key every
// writer of that record takes. On PostgreSQL the save starts while that delete is not yet
// committed and is seen waiting for the key; on SQLite, where a writer holds the file's one
// write lock for its whole transaction, the delete has committed by the time the save begins,
// which is the same meeting seen from the save. Either way the save finds what it refers to
// gone, says so and writes nothing: no row is left pointing at nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "db/key_lock.h"
#include "flow/fabric_plan.h"
#include "flow/flow_test_support.h"
#include "flow/stock_movement.h"
#include "progress/process_reports.h"
#include "support/race.h"

namespace korvell::flow {
namespace {

using Strings = std::vector<std::string>;

class ConcurrentBookingsTest : public test::FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        holder = openAnother();
    }
    void TearDown() override {
        holder.reset();
        FlowTest::TearDown();
    }

    // The order D001 with one cell, an accessory and an outsourced fabric line, and a weaving
    // entry of the fabric; written afresh for each case.
    void seed() {
        for (const char* t : {"xsdd", "xsdds", "boms", "mfljh", "mflrk", "mflly", "cylc", "wxlc",
                              "clda", "gysda", "wxdzb"})
            exec(std::string("delete from ") + t);
        addMaterial("A001", "纽扣", "辅料");
        addMaterial("W001", "外协平纹", "外协面料");
        addMaterial("Y001", "精梳棉纱", "棉纱");
        addSupplier("G01", "华纺");
        exec("insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1, 100)");
        addOrder("D001", "DH-7", "圆领衫", {{"S", "红", 100}});
        cell = idOf("select id from xsdds");
        accessoryLine = addBomLine("D001", "辅料", "A001", "", "", "红", 2);
        fabricLine = addBomLine("D001", "外协面料", "W001", "180", "200", "红", 1);
        entry = addEntry("D001", "外协面料", "W001", "180", "200", "红", "织造计划", "G01", "Y001");
    }

    // A dialog of each kind, shown for the seeded rows and filled, ready to be saved.
    std::unique_ptr<framework::RecordDialog> shown(const std::string& kind) {
        std::unique_ptr<framework::RecordDialog> d;
        if (kind == "TFdhjh") {
            state.PickResult = accessoryLine;
            d = std::make_unique<TFdhjh>(ctx);
        } else if (kind == "TFjdhb") {
            state.PickResult = fabricLine;
            state.StageList = TFmfljh::kStages;
            d = std::make_unique<TFjdhb>(ctx);
        } else if (kind == "TFrkjm" || kind == "TFlrjm") {
            state.PickResult = entry;
            d = kind == "TFrkjm"
                    ? std::unique_ptr<framework::RecordDialog>(std::make_unique<TFrkjm>(ctx))
                    : std::make_unique<TFlrjm>(ctx);
        } else if (kind == "TFcylchbjm") {
            state.PickResult = cell;
            state.StageList = "入库,发货";
            d = std::make_unique<progress::TFcylchbjm>(ctx);
        } else {
            state.PickResult = entry;
            d = std::make_unique<progress::TFwxlchbjm>(ctx);
        }
        d->FormShow();
        if (d->has(framework::FieldKind::Supplier) && d->Supplier.enabled)
            d->Supplier.setCode(dm, "G01");
        if (d->has(framework::FieldKind::Yarn)) d->YarnIndex = 0;
        d->Quantity = 10;
        return d;
    }

    // The other workstation deletes under scope/key while `save` runs here.
    void deleteDuring(const char* scope, const std::string& key, const Strings& deletes,
                      const std::function<void()>& save) {
        db::Transaction tx(*holder);
        db::lockKey(*holder, scope, key);
        for (const std::string& d : deletes) holder->exec(d);
        if (backend() == db::Backend::PostgreSQL) {
            test::runWhileHolding(*holder, tx, dm.conn(), save);
        } else {
            tx.commit();
            save();
        }
    }

    std::unique_ptr<db::Connection> holder;
    std::string cell, accessoryLine, fabricLine, entry;
};

// The table each dialog writes its row to.
const char* tableOf(const std::string& kind) {
    if (kind == "TFdhjh" || kind == "TFjdhb") return "mfljh";
    if (kind == "TFrkjm") return "mflrk";
    if (kind == "TFlrjm") return "mflly";
    if (kind == "TFcylchbjm") return "cylc";
    return "wxlc";
}

TEST_P(ConcurrentBookingsTest, ASaveFindsWhatItBooksAgainstGoneAndWritesNothing) {
    const Strings wholeOrder = {
        "delete from xsdds where djh='D001'", "delete from boms where ddh='D001'",
        "delete from mfljh where ddh='D001'", "delete from xsdd where djh='D001'"};
    struct Case {
        std::string kind;
        const char* scope;
        std::string key;
        std::function<Strings()> deletes;  // run after seed()
        std::string message;
    };
    const auto order = [&] { return wholeOrder; };
    const auto line = [this] {
        return Strings{"delete from boms where bid in (" + accessoryLine + ", " + fabricLine + ")"};
    };
    const auto theEntry = [this] { return Strings{"delete from mfljh where id=" + entry}; };
    const auto theCell = [this] { return Strings{"delete from xsdds where id=" + cell}; };
    const auto supplier = [] { return Strings{"delete from gysda where gysbm='G01'"}; };
    const std::vector<Case> cases = {
        {"TFdhjh", "xsdd", "D001", order, framework::RecordDialog::kOrderGone},
        {"TFjdhb", "xsdd", "D001", order, framework::RecordDialog::kOrderGone},
        {"TFrkjm", "xsdd", "D001", order, framework::RecordDialog::kOrderGone},
        {"TFlrjm", "xsdd", "D001", order, framework::RecordDialog::kOrderGone},
        {"TFcylchbjm", "xsdd", "D001", order, framework::RecordDialog::kOrderGone},
        {"TFwxlchbjm", "xsdd", "D001", order, framework::RecordDialog::kOrderGone},
        // The order stays; what the dialog was filled from goes (a bill of materials or a
        // matrix saved again, an entry removed).
        {"TFdhjh", "xsdd", "D001", line, framework::RecordDialog::kLineGone},
        {"TFjdhb", "xsdd", "D001", line, framework::RecordDialog::kLineGone},
        {"TFrkjm", "xsdd", "D001", theEntry, framework::RecordDialog::kLineGone},
        {"TFlrjm", "xsdd", "D001", theEntry, framework::RecordDialog::kLineGone},
        {"TFcylchbjm", "xsdd", "D001", theCell, framework::RecordDialog::kLineGone},
        {"TFwxlchbjm", "xsdd", "D001", theEntry, framework::RecordDialog::kLineGone},
        // The supplier or the yarn chosen in the dialog is deleted from its archive.
        {"TFdhjh", "gysda", "G01", supplier, framework::RecordDialog::kSupplierGone},
        {"TFjdhb", "gysda", "G01", supplier, framework::RecordDialog::kSupplierGone},
        {"TFjdhb", "clda", "Y001", [] { return Strings{"delete from clda where clbm='Y001'"}; },
         framework::RecordDialog::kYarnGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " / " + c.message);
        seed();
        dialogs.clear();
        const std::string table = tableOf(c.kind);
        const int before = count(table);
        std::unique_ptr<framework::RecordDialog> d = shown(c.kind);
        ASSERT_TRUE(dialogs.shown.empty());
        deleteDuring(c.scope, c.key, c.deletes(),
                     [&] { ASSERT_TRUE(dialogs.call([&] { d->BtnSaveClick(); })); });
        EXPECT_EQ(dialogs.messages(), Strings{c.message});
        EXPECT_FALSE(d->closed());
        // Nothing written, so nothing that refers to a deleted order, line or supplier.
        EXPECT_EQ(count(table), c.message == framework::RecordDialog::kOrderGone && table == "mfljh"
                                    ? 0
                                    : before);
        EXPECT_EQ(count(table) - count(table + " where ddh in (select djh from xsdd)"), 0)
            << "rows of a deleted order";
    }
}

// The same meeting where the save waits and nothing went away: it books once the other
// workstation's transaction ends.
TEST_P(ConcurrentBookingsTest, ASaveThatWaitedForTheOrderBooksWhenNothingWent) {
    for (const std::string kind :
         {"TFdhjh", "TFjdhb", "TFrkjm", "TFlrjm", "TFcylchbjm", "TFwxlchbjm"}) {
        SCOPED_TRACE(kind);
        seed();
        // The issue takes what was received, so that it books without a question.
        if (kind == "TFlrjm")
            exec("insert into mflrk (jhbsid, ddh, dylx, sl) values (" + q(entry) +
                 ", 'D001', '外协面料', 10)");
        dialogs.clear();
        const std::string table = tableOf(kind);
        const int before = count(table);
        std::unique_ptr<framework::RecordDialog> d = shown(kind);
        deleteDuring("xsdd", "D001", {"update xsdd set pm='改过' where djh='D001'"},
                     [&] { ASSERT_TRUE(dialogs.call([&] { d->BtnSaveClick(); })); });
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_TRUE(d->closed());
        EXPECT_EQ(count(table), before + 1);
    }
}

KORVELL_ON_EACH_BACKEND(ConcurrentBookingsTest);

}  // namespace
}  // namespace korvell::flow
