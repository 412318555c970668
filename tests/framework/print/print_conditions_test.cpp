// A list whose rows depend on a condition (a search text, a kind, a category chosen in the tree,
// the chosen order) prints that condition on its printout's 条件 line, in words; a list that
// shows every row prints none. Rendered to PDF and read back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/fabric_plan.h"
#include "flow/stock_movement.h"
#include "framework/base_screens.h"
#include "framework/print/print_support.h"
#include "masterdata/fabric_reference.h"
#include "masterdata/materials.h"
#include "masterdata/parties.h"
#include "orders/order_picker.h"
#include "plans/plan_lists.h"
#include "state/data_module.h"
#include "state/shared_state.h"
#include "support/test_db.h"

namespace korvell {
namespace {

class PrintConditionsTest : public test::DbTest {
  protected:
    void SetUp() override {
        test::DbTest::SetUp();
        for (const char* sql : {
                 "insert into khda (khbm, khmc) values ('K01', '远东服饰')",
                 "insert into khda (khbm, khmc) values ('K02', '华南制衣')",
                 "insert into chfl (flbm, flmc, ffl) values ('01', '面料', '')",
                 "insert into chfl (flbm, flmc, ffl) values ('02', '辅料', '')",
                 "insert into clda (clbm, clmc, clddbm, dylx) values ('F001', '单面汗布', '01', "
                 "'经销面料')",
                 "insert into clda (clbm, clmc, clddbm, dylx) values ('A001', '树脂纽扣', '02', "
                 "'辅料')",
                 "insert into clda (clbm, clmc, clddbm, dylx) values ('Y001', '精梳棉纱', '01', "
                 "'棉纱')",
                 "insert into clda (clbm, clmc, dylx) values ('W001', '外协平纹', '外协面料')",
                 "insert into clda (clbm, clmc, dylx) values ('W002', '外协罗纹', '外协面料')",
                 "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1, 100)",
                 "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W002', 'Y001', 1, 60)",
                 "insert into xsdd (djh, rq, kh, dhkh, pm) values ('KZD2027010001', "
                 "'2027-01-05', 'K01', 'DH-1', '圆领衫')",
                 "insert into xsdd (djh, rq, kh, dhkh, pm) values ('KZD2027010002', "
                 "'2027-01-06', 'K02', 'DH-2', 'V领衫')",
                 "insert into xsdds (djh, hbt, lbt, sl) values ('KZD2027010001', 'M', '红', 100)",
                 "insert into jhb (ddh, jhlx) values ('KZD2027010001', '面料')",
                 "insert into jhbs (ddh, jhlx, mc, bw, ys, cm, dh, ddsl, sl) values "
                 "('KZD2027010001', '面料', '汗布', '前片', '红', 'M', 0.5, 100, 50)",
                 "insert into jhbs (ddh, jhlx, mc, bw, ys, cm, dh, ddsl, sl) values "
                 "('KZD2027010001', '辅料', '纽扣', '门襟', '白', 'M', 6, 100, 600)",
                 "insert into mfljh (id, ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, jhdhrq) "
                 "values (7, 'KZD2027010001', '经销面料', 'F001', '180', '200', '红', 300, '订货', "
                 "'', '2027-02-01')",
                 "insert into mflrk (jhbsid, ddh, dylx, sl, rkrq) values ('7', 'KZD2027010001', "
                 "'经销面料', 120, '2027-02-02')",
             })
            conn().exec(sql);
        dm_.open(std::make_unique<test::ReadOnlyConnection>(conn()));
    }

    state::SharedState shared_;
    state::DataModule dm_;
    test::RecordingDialogs dialogs_;
    framework::AppContext ctx_{shared_, dm_, dialogs_};
};

TEST_P(PrintConditionsTest, ListsPrintTheConditionTheirRowsWereChosenBy) {
    struct Case {
        const char* what;
        // Shows the screen with its condition and returns what its 打印 prints.
        std::function<framework::PrintDocument()> print;
        std::string condition;  // the 条件 line; empty: none
        std::vector<std::string> rows;
        std::vector<std::string> absent;  // rows the condition keeps off
    };
    auto picker = [this](auto& model, const std::string& typed) {
        shared_.PickResult = typed;
        model.FormShow();
        return model.GridPrintDocument();
    };
    orders::TFddSel orders(ctx_);
    plans::TFjhsel plans(ctx_);
    masterdata::PartyPicker customers(ctx_, masterdata::CustomerParty());
    masterdata::TFcldasel materials(ctx_);
    masterdata::TFcldaEditlb materialList(ctx_);
    plans::TFjhsclb planList(ctx_);
    flow::TFmflrk stockIn(ctx_);
    masterdata::TFwxdzbEditlb reference(ctx_);
    const std::vector<Case> cases = {
        {"order picker with a search text",
         [&] { return picker(orders, "kzd2027010001"); },
         "关键字：kzd2027010001",
         {"KZD2027010001 2027-01-05"},
         {"KZD2027010002"}},
        {"order picker with nothing typed",
         [&] { return picker(orders, ""); },
         "",
         {"KZD2027010001", "KZD2027010002"},
         {}},
        {"customer picker",
         [&] { return picker(customers, "华南"); },
         "关键字：华南",
         {"K02 华南制衣"},
         {"K01"}},
        {"plan picker: kind and search text",
         [&] {
             shared_.PlanKind = "面料";
             return picker(plans, "汗布");
         },
         "计划类型：面料；关键字：汗布",
         {"KZD2027010001", "汗布"},
         {"纽扣"}},
        {"material picker: material type, keyword, then the tree's category",
         [&] {
             shared_.MaterialFilter = "非棉纱";
             shared_.PickResult = "";
             materials.FormShow();
             materials.keyword = "F0";
             materials.BtnFilterClick();
             return materials.GridPrintDocument();
         },
         "关键字：F0；对应类型：非棉纱",
         {"F001 单面汗布"},
         {"A001", "Y001"}},
        {"material picker within a category",
         [&] {
             materials.keyword = "";
             materials.tree.setCurrent(materials.tree.find("02"));
             materials.TreeClick();
             return materials.GridPrintDocument();
         },
         "分类：02/辅料；对应类型：非棉纱",
         {"A001 树脂纽扣"},
         {"F001", "Y001"}},
        {"material list, every row",
         [&] {
             materialList.FormShow();
             return materialList.GridPrintDocument();
         },
         "",
         {"F001", "A001", "Y001"},
         {}},
        {"material list, one category",
         [&] {
             materialList.tree.setCurrent(materialList.tree.find("01"));
             materialList.TreeClick();
             materialList.RefreshClick();  // 刷新 keeps the category
             return materialList.GridPrintDocument();
         },
         "分类：01/面料",
         {"F001", "Y001"},
         {"A001"}},
        {"outsourced fabric reference, the lines of the fabric clicked",
         [&] {
             reference.FormShow();
             EXPECT_TRUE(framework::MoveToValue(reference.QFabric(), "面料编码", "W002"));
             reference.FabricGridClick();
             return reference.GridPrintDocument();
         },
         "面料：W002 外协罗纹",
         {"W002 外协罗纹"},
         {"W001"}},
        {"plan list of a kind",
         [&] {
             shared_.PlanKind = "面料";
             planList.FormShow();
             return planList.GridPrintDocument();
         },
         "计划类型：面料",
         {"KZD2027010001"},
         {}},
        {"stock-in screen: the chosen order and the clicked entry's bookings",
         [&] {
             stockIn.OrderNumber = "KZD2027010001";
             stockIn.QueryClick();
             stockIn.LeftGridClick();
             return stockIn.GridPrintDocument();
         },
         "订单号：KZD2027010001",
         {"记录：单面汗布 红 180 200 订货", "经销面料 单面汗布 120.00 2027-02-02"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const framework::PrintDocument doc = c.print();
        const std::string text = test::squeezeBlanks(test::renderAndRead(doc, "condition").text);
        if (c.condition.empty()) {
            EXPECT_EQ(text.find("条件"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("条件：" + c.condition), std::string::npos)
                << "条件：" << c.condition << "\n"
                << text;
        }
        for (const std::string& row : c.rows)
            EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
        for (const std::string& row : c.absent)
            EXPECT_EQ(text.find(row), std::string::npos) << row << "\n" << text;
    }
}

KORVELL_ON_EACH_BACKEND(PrintConditionsTest);

}  // namespace
}  // namespace korvell
