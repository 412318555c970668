// Every printed document, rendered to PDF by the program's renderer and read back: the texts
// and totals are on the page, long and wide tables run over the right number of pages with
// their headers and row titles repeated, and building a document reads the database only.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "bom/bom_list.h"
#include "bom/bom_sheet.h"
#include "db/error.h"
#include "flow/flow_documents.h"
#include "framework/base_screens.h"
#include "framework/print/print_support.h"
#include "orders/order_entry.h"
#include "orders/order_sheet.h"
#include "plans/plan_lists.h"
#include "plans/plan_sheet.h"
#include "progress/stage_report.h"
#include "state/data_module.h"
#include "state/shared_state.h"
#include "support/test_db.h"

namespace korvell {
namespace {

using test::ReadOnlyConnection;
using test::renderAndRead;
using test::squeezeBlanks;

class PrintDocumentsTest : public test::DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        conn().exec("delete from xtsz where xmm='单位名称'");
        conn().exec("insert into xtsz (xmm, xmz) values ('单位名称', '杭州恒织服饰有限公司')");
        conn().exec("insert into khda (khbm, khmc) values ('K01', '远东贸易')");
        reader_ = std::make_unique<ReadOnlyConnection>(conn());
    }

    db::Connection& reader() { return *reader_; }

    // An order with the matrix rows × columns, every cell from `cell`.
    void addOrder(const std::string& number, const std::vector<std::string>& rows,
                  const std::vector<std::string>& columns,
                  const std::function<double(std::size_t, std::size_t)>& cell) {
        auto join = [](const std::vector<std::string>& v) {
            std::string s;
            for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
            return s;
        };
        test::insertRows(conn(), "xsdd", "djh, rq, ypkh, kh, dhkh, pm, jp, hbtbt, hbt, lbt, zdr",
                         {{number, "2026-03-05", "YP-7", "K01", "DH-88", "针织开衫", "1", "尺码",
                           join(rows), join(columns), "张三"}});
        std::vector<std::vector<std::string>> cells;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < columns.size(); ++c)
                cells.push_back({number, rows[r], columns[c], db::formatNumber(cell(r, c))});
        test::insertRows(conn(), "xsdds", "djh, hbt, lbt, sl", cells);
    }

    void addPlanLines(const std::string& order, const std::string& kind, int count) {
        std::vector<std::vector<std::string>> lines;
        for (int i = 1; i <= count; ++i)
            lines.push_back({order, kind, "物料" + std::to_string(i), "前片", "红", "M", "0.5",
                             "100", std::to_string(i)});
        test::insertRows(conn(), "jhbs", "ddh, jhlx, mc, bw, ys, cm, dh, ddsl, sl", lines);
    }

  private:
    std::unique_ptr<ReadOnlyConnection> reader_;
};

TEST_P(PrintDocumentsTest, OrderSheetShowsHeaderReviewRouteAndMatrixTotals) {
    struct Case {
        bool reviewed;
        std::vector<std::string> texts;  // review texts on the sheet
    };
    const std::vector<Case> cases = {
        {true, {"王审已审核", "审核时间：2026-03-06 09:30:00"}},
        {false, {"未审核", "待审人：U02/李审"}},
    };
    addOrder("KZD202603001", {"S", "M", "L"}, {"红", "藏青"}, [](std::size_t r, std::size_t c) {
        const double v[3][2] = {{10, 20}, {30, 40}, {5, 0}};
        return v[r][c];
    });
    conn().exec("insert into ddlc (ddh, px, lc) values ('KZD202603001', 1, '缝制')");
    conn().exec("insert into ddlc (ddh, px, lc) values ('KZD202603001', 0, '裁剪')");
    conn().exec(
        "insert into spxx (djlx, djh, dsrbm, dsr) values ('订单工艺', 'KZD202603001', "
        "'U03', '陈工')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reviewed ? "reviewed" : "unreviewed");
        conn().exec("delete from spxx where djlx='订单审核'");
        conn().exec(std::string("insert into spxx (djlx, djh, dsrbm, dsr, shr, shsj) values "
                                "('订单审核', 'KZD202603001', 'U02', '李审', ") +
                    (c.reviewed ? "'王审', '2026-03-06 09:30:00')" : "NULL, NULL)"));

        const test::PdfText pdf =
            renderAndRead(orders::OrderSheet(reader(), "KZD202603001"), "order");
        ASSERT_EQ(pdf.pages, 1);
        EXPECT_EQ(pdf.pagesRead(), 1);
        const std::string text = squeezeBlanks(pdf.text);
        for (const char* s :
             {"杭州恒织服饰有限公司", "销售订单", "KZD202603001", "客户：K01/远东贸易",
              "样品款号：YP-7", "大货款号：DH-88", "品名：针织开衫", "是否检品：是",
              "工艺员：U03/陈工", "流程：裁剪→缝制", "打印时间："})
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const std::string& s : c.texts) EXPECT_NE(text.find(s), std::string::npos) << s;
        EXPECT_NE(test::withoutBlanks(text).find("第1页/共1页"), std::string::npos);
        // The matrix with its row totals, column totals and grand total.
        for (const char* s : {"尺码 红 藏青 合计", "S 10.00 20.00 30.00", "M 30.00 40.00 70.00",
                              "L 5.00 0.00 5.00", "合计 45.00 60.00 105.00"})
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    }
}

TEST_P(PrintDocumentsTest, WideMatrixPrintsInBandsThatRepeatTheRowTitles) {
    std::vector<std::string> rows, columns;
    for (int i = 1; i <= 40; ++i) {
        char r[8], c[8];
        std::snprintf(r, sizeof r, "R%02d", i);
        std::snprintf(c, sizeof c, "C%02d", i);
        rows.push_back(r);
        columns.push_back(c);
    }
    addOrder("KZD202603002", rows, columns, [](std::size_t, std::size_t) { return 1234.5; });
    const framework::PrintDocument doc = orders::OrderSheet(reader(), "KZD202603002");
    const test::PdfText pdf = renderAndRead(doc, "matrix");

    // 42 columns (row title, 40 sizes, total) across a landscape page: three bands, each over
    // two pages for the 40 rows, header and totals.
    EXPECT_EQ(pdf.pages, 6);
    EXPECT_EQ(pdf.pagesRead(), pdf.pages);
    for (int p = 1; p <= pdf.pages; ++p) {
        SCOPED_TRACE(p);
        const std::string page = pdf.page(p);
        EXPECT_NE(page.find("尺码"), std::string::npos) << "header row with the row titles";
        EXPECT_NE(test::withoutBlanks(page).find("第" + std::to_string(p) + "页/共" +
                                                 std::to_string(pdf.pages) + "页"),
                  std::string::npos);
        EXPECT_NE(page.find("杭州恒织服饰有限公司"), std::string::npos);
        EXPECT_NE(page.find("KZD202603002"), std::string::npos);
    }
    // Every column title is printed, each in one band only; the row titles in every band.
    for (const std::string& c : columns) {
        int bands = 0;
        for (int p = 1; p <= pdf.pages; ++p) bands += pdf.page(p).find(c) != std::string::npos;
        EXPECT_EQ(bands, 2) << c << " heads the two pages of its band";
    }
    int withFirstRow = 0;
    for (int p = 1; p <= pdf.pages; ++p)
        withFirstRow += pdf.page(p).find("R01") != std::string::npos;
    EXPECT_EQ(withFirstRow, 3);
    // Row total 40 × 1,234.50, column total likewise, grand total 1,600 × 1,234.50.
    EXPECT_TRUE(pdf.has("49,380.00"));
    EXPECT_TRUE(pdf.has("1,975,200.00"));
}

TEST_P(PrintDocumentsTest, LongPlanRunsOverPagesRepeatingItsHeaderRow) {
    addOrder("KZD202603003", {"M"}, {"红"}, [](std::size_t, std::size_t) { return 100; });
    addPlanLines("KZD202603003", "面料", 2000);
    addPlanLines("KZD202603003", "辅料", 3);
    conn().exec("insert into jhbhb (jhid, sl) select " + std::string("CAST(id AS TEXT)") +
                ", 2 from jhbs where jhlx='面料' and mc='物料1'");

    const test::PdfText pdf =
        renderAndRead(plans::PlanSheet(reader(), "KZD202603003", "面料"), "plan");
    // 40 lines a portrait page after the first page's header.
    EXPECT_EQ(pdf.pages, 51);
    EXPECT_EQ(pdf.pagesRead(), pdf.pages);
    for (int p = 1; p <= pdf.pages; ++p) {
        const std::string page = squeezeBlanks(pdf.page(p));
        EXPECT_NE(page.find("名称 部位 颜色 尺码 单位 单耗 订单数量 数量 已汇报"),
                  std::string::npos)
            << "page " << p;
        EXPECT_NE(page.find("面料计划单"), std::string::npos) << "page " << p;
    }
    const std::string first = squeezeBlanks(pdf.page(1));
    EXPECT_NE(first.find("计划类型：面料"), std::string::npos);
    EXPECT_NE(first.find("物料1 前片 红 M 0.5000 100.00 1.00 2.00"), std::string::npos) << first;
    // The quantities 1..2000 add up to 2,001,000; the other kind's lines are not on it.
    const std::string last = squeezeBlanks(pdf.page(pdf.pages));
    EXPECT_NE(last.find("物料2000 "), std::string::npos);
    EXPECT_NE(last.find("合计 200,000.00 2,001,000.00 2.00"), std::string::npos) << last;
}

TEST_P(PrintDocumentsTest, BomSheetShowsAllowancesAndEveryLine) {
    addOrder("KZD202603004", {"M"}, {"红"}, [](std::size_t, std::size_t) { return 1; });
    conn().exec("insert into clda (clbm, clmc, clgg) values ('M001', '精梳棉汗布', '40S')");
    conn().exec(
        "insert into bom (ddh, lc, fc, rs, zs, zb, lsdx) values "
        "('KZD202603004', '裁剪,缝制', 3, 5, 2.5, 1.1, 4)");
    test::insertRows(
        conn(), "boms", "id, ddh, dylx, clbm, mf, kz, sl, ys, cm, bw, msmc, mssl",
        {{"1", "KZD202603004", "外协面料", "M001", "180", "220", "0.35", "红,蓝", "S,M", "大身",
          "32S精梳", "0.1234"},
         {"2", "KZD202603004", "辅料", "F009", "", "", "2", "", "", "领口", "", "NULL"}});
    const test::PdfText pdf = renderAndRead(bom::BomSheet(reader(), "KZD202603004"), "bom");
    const std::string text = squeezeBlanks(pdf.text);
    for (const char* s : {"新单记要", "大货款号：DH-88", "负次：3.00", "染损：5.00", "织损：2.50",
                          "织比：1.10", "落水定型：4.00", "流程：裁剪,缝制", "精梳棉汗布", "40S",
                          "0.350", "红、蓝", "大身", "32S精梳", "0.1234", "F009", "2.000", "领口"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
}

TEST_P(PrintDocumentsTest, PurchaseOrderHoldsOneSuppliersEntries) {
    addOrder("KZD202603005", {"M"}, {"红"}, [](std::size_t, std::size_t) { return 1; });
    test::insertRows(conn(), "xtsz", "xmm, xmz",
                     {{"单位地址", "杭州市萧山区建设一路88号"},
                      {"联系电话", "0571-8266"},
                      {"税号", "91330109MA2C"},
                      {"送货地址", "萧山原料仓库"},
                      {"采购条款", "货到验收合格后付款。"}});
    conn().exec(
        "insert into gysda (gysbm, gysmc, gysdz, gyslxr, gysdh) values "
        "('G01', '东方纺织', '绍兴柯桥', '周经理', '0575-1234')");
    test::insertRows(conn(), "clda", "clbm, clmc, clgg, dw",
                     {{"M001", "精梳棉汗布", "40S", "米"}, {"A001", "树脂纽扣", "18L", "个"}});
    test::insertRows(
        conn(), "mfljh", "ddh, dylx, dyjd, clbm, mf, kz, ys, gysbm, sl, dj, jhdhrq",
        {{"KZD202603005", "经销面料", "订货", "M001", "180", "220", "红", "G01", "1200.5", "28.5",
          "2026-04-01"},
         {"KZD202603005", "外协面料", "织造计划", "M001", "180", "220", "\"藏青, 深\"", "G01",
          "300", "NULL", "2026-04-10"},
         {"KZD202603005", "辅料", "订货", "A001", "", "", "", "G01", "500", "0.35", "2026-04-05"},
         {"KZD202603005", "经销面料", "订货", "M001", "150", "200", "黑", "G02", "999", "1",
          "2026-04-02"}});
    // The number is taken at the first print and stays; another supplier's is the next.
    const db::DateTime day{2027, 1, 5};
    EXPECT_EQ(flow::TakePurchaseOrderNumber(conn(), "KZD202603005", "G01", "张三", day),
              "CG2027010001");
    EXPECT_EQ(flow::TakePurchaseOrderNumber(conn(), "KZD202603005", "G01", "李四", {2027, 2, 1}),
              "CG2027010001");
    EXPECT_EQ(flow::TakePurchaseOrderNumber(conn(), "KZD202603005", "G02", "张三", day),
              "CG2027010002");
    EXPECT_EQ(flow::TakePurchaseOrderNumber(conn(), "KZD202603005", "G09", "张三", day), "")
        << "no entries, no number";

    for (const framework::PrintDocument& doc :
         {flow::PurchaseOrder(reader(), "KZD202603005", "G01"),
          flow::PurchaseOrderByNumber(reader(), "CG2027010001")}) {
        const test::PdfText pdf = renderAndRead(doc, "purchase");
        const std::string text = squeezeBlanks(pdf.text);
        for (const char* s :
             {"采购单", "CG2027010001", "日期：2027-01-05", "制单人：张三", "大货款号：DH-88",
              "订单号：KZD202603005", "供应商：G01/东方纺织", "地址：绍兴柯桥", "联系人：周经理",
              "电话：0575-1234",
              // The company's head.
              "地址：杭州市萧山区建设一路88号", "电话：0571-8266", "税号：91330109MA2C",
              // Lines: unit from the material, price and amount where a price was typed.
              "M001 精梳棉汗布 40S 红 180 220 订货 米 1,200.50 28.50 34,214.25 2026-04-01",
              "织造计划 米 300.00 2026-04-10", "藏青, 深",
              "A001 树脂纽扣 18L 订货 个 500.00 0.35 175.00 2026-04-05",
              // Quantities per unit; the money once.
              "合计 米 1,500.50", "合计 个 500.00", "金额合计 34,389.25",
              "合计金额（大写）：叁万肆仟叁佰捌拾玖元贰角伍分", "送货地址：萧山原料仓库",
              "采购条款：货到验收合格后付款。", "制单：", "审核：", "供应商确认："})
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const char* s : {"999.00", "远东贸易", "K01", "客户"})
            EXPECT_EQ(text.find(s), std::string::npos) << s << " must not show\n" << text;
    }
    EXPECT_TRUE(flow::PurchaseOrderByNumber(reader(), "CG2027019999").noData);
}

TEST_P(PrintDocumentsTest, SlipsOfAReceiptAndAnIssue) {
    addOrder("KZD202603006", {"M"}, {"红"}, [](std::size_t, std::size_t) { return 1; });
    conn().exec("insert into gysda (gysbm, gysmc) values ('G01', '东方纺织')");
    conn().exec(
        "insert into clda (clbm, clmc, clgg, dw) values ('M001', '精梳棉汗布', '40S', '米')");
    conn().exec(
        "insert into mfljh (ddh, dylx, dyjd, clbm, mf, kz, ys, gysbm, sl) values "
        "('KZD202603006', '经销面料', '订货', 'M001', '180', '220', '红', 'G01', 500)");
    db::Query q(conn());
    framework::OpenWith(q, "select max(id) as id from mfljh");
    const std::string entry = q.field("id").asString();
    struct Case {
        const flow::StockMovementKind* kind;
        const char* title;
        const char* number;
        std::vector<std::string> shown, absent;
    };
    const std::vector<Case> cases = {
        {&flow::kStockIn,
         "入库单",
         "RK2027010001",
         {"入库日期：2026-04-03", "供应商：G01/东方纺织", "仓管员：", "经手人："},
         {"领料人", "领用部门"}},
        {&flow::kIssue,
         "领用单",
         "LY2027010001",
         {"出库日期：2026-04-03", "领用部门：裁剪车间", "领料人：李四", "仓管员：", "经手人：",
          "领料人："},
         {"供应商", "东方纺织"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A booking as an earlier build stored it: no number, the material columns empty.
        std::vector<std::string> row = {entry,    "KZD202603006", "经销面料",   "",      "", "", "",
                                        "120.25", "2026-04-03",   "2026-04-03", "仓管甲"};
        std::string columns = "jhbsid, ddh, dylx, clbm, mf, kz, ys, sl, rkrq, lrrq, lrr";
        if (c.kind == &flow::kIssue) {
            columns += ", lybm, llr";
            row.insert(row.end(), {"裁剪车间", "李四"});
        }
        test::insertRows(conn(), c.kind->table, columns, {row});
        framework::OpenWith(q, std::string("select max(id) as id from ") + c.kind->table);
        const std::string id = q.field("id").asString();
        EXPECT_TRUE(flow::StockSlip(reader(), *c.kind, id).number.empty());
        // The first print numbers it; a reprint shows the same number.
        EXPECT_EQ(flow::TakeSlipNumber(conn(), *c.kind, id, {2027, 1, 5}), c.number);
        EXPECT_EQ(flow::TakeSlipNumber(conn(), *c.kind, id, {2027, 3, 1}), c.number);
        const test::PdfText pdf =
            renderAndRead(flow::StockSlipByNumber(reader(), *c.kind, c.number), c.kind->table);
        EXPECT_EQ(pdf.pages, 1);
        const std::string text = squeezeBlanks(pdf.text);
        std::vector<std::string> shown = {c.title, c.number, "订单号：KZD202603006",
                                          "大货款号：DH-88", "录入人：仓管甲",
                                          // The material, read through the entry.
                                          "M001 精梳棉汗布 40S 红 180 220 经销面料 米 120.25"};
        shown.insert(shown.end(), c.shown.begin(), c.shown.end());
        for (const std::string& s : shown)
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const std::string& s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
        // Half a sheet each (SlipPagesShareASheetTwoByTwo shows two to a sheet).
        EXPECT_TRUE(flow::StockSlip(reader(), *c.kind, id).halfPage);
    }
}

TEST_P(PrintDocumentsTest, SlipPagesShareASheetTwoByTwo) {
    framework::PrintDocument doc;
    doc.title = "领用单";
    doc.halfPage = true;
    framework::PrintTable t;
    t.columns = {{"材料编码"}, {"数量", framework::PrintAlign::Right}};
    for (int i = 1; i <= 45; ++i) t.rows.push_back({"M" + std::to_string(i), "1.00"});
    doc.tables.push_back(t);
    const test::PdfText pdf = renderAndRead(doc, "halves");
    ASSERT_GE(pdf.pages, 3);
    EXPECT_EQ(pdf.pagesRead(), (pdf.pages + 1) / 2);
    // The first sheet holds the first two pages, one above the other.
    const std::string sheet = test::withoutBlanks(pdf.page(1));
    const std::string of = "/共" + std::to_string(pdf.pages) + "页";
    EXPECT_NE(sheet.find("第1页" + of), std::string::npos) << sheet;
    EXPECT_LT(sheet.find("第1页" + of), sheet.find("第2页" + of)) << sheet;
}

TEST_P(PrintDocumentsTest, OrderSheetForTheCustomerNamesColoursInItsLanguage) {
    // Titles as the axis picker gives them (number and names run together), and one typed.
    addOrder("KZD202603009", {"S", "M"}, {"04红Red赤", "03藏青Navy", "灰"},
             [](std::size_t r, std::size_t c) { return 10.0 * (r + 1) + static_cast<double>(c); });
    test::insertRows(conn(), "ewbda", "ewbfl, ewbda, sh, yin, ri, sfys",
                     {{"颜色", "红", "04", "Red", "赤", "1"},
                      {"颜色", "藏青", "03", "Navy", "", "1"},
                      {"尺码", "M", "", "Medium", "エム", "0"}});
    conn().exec("insert into xtsz (xmm, xmz) values ('交货条款', '分色分码装箱交货。')");
    EXPECT_TRUE(orders::OrderHasForeignColourNames(reader(), "KZD202603009"));
    EXPECT_FALSE(orders::OrderHasForeignColourNames(reader(), "KZD209912999"));
    struct Case {
        orders::ColourLanguage language;
        const char* header;
    };
    for (const Case& c :
         {Case{orders::ColourLanguage::Chinese, "尺码 04红Red赤 03藏青Navy 灰 合计"},
          Case{orders::ColourLanguage::English, "尺码 04 Red 03 Navy 灰 合计"},
          // No Japanese name: the title as it stands.
          Case{orders::ColourLanguage::Japanese, "尺码 04 赤 03藏青Navy 灰 合计"}}) {
        SCOPED_TRACE(c.header);
        const std::string text = squeezeBlanks(
            renderAndRead(orders::OrderSheet(reader(), "KZD202603009", c.language), "order-lang")
                .text);
        for (const char* s : {c.header, "S 10.00 11.00 12.00 33.00", "交货条款：分色分码装箱交货。",
                              "制单：", "审核：", "客户确认："})
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        // Sizes are no colours: their archive names stay out.
        EXPECT_EQ(text.find("Medium"), std::string::npos);
    }
}

TEST_P(PrintDocumentsTest, OrderProgressShowsEachStagesBarAndEachCellsLastStage) {
    addOrder("KZD202603007", {"S", "M"}, {"红", "蓝"},
             [](std::size_t r, std::size_t c) { return 10.0 * static_cast<double>(r + 1 + c); });
    test::insertRows(conn(), "cylc", "ddh, hbt, lbt, dyjd, sl",
                     {{"KZD202603007", "S", "红", "裁剪", "10"},
                      {"KZD202603007", "M", "红", "裁剪", "20"},
                      {"KZD202603007", "M", "红", "缝制", "15"}});
    db::Query q(reader());
    const progress::OrderStages data =
        progress::ReadOrderStages(q, "KZD202603007", {"裁剪", "缝制", "入库", "发货"});
    const test::PdfText pdf =
        renderAndRead(progress::OrderProgressDocument(reader(), data), "progress");
    const std::string text = squeezeBlanks(pdf.text);
    for (const std::string& s :
         {std::string("订单进度"), std::string("杭州恒织服饰有限公司"),
          std::string("裁剪 30 80 37.5%"), std::string("缝制 15 80 18.8%"),
          std::string("缝制 15/20"), std::string("裁剪 10/10"), std::string("未开始")})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
}

TEST_P(PrintDocumentsTest, DocumentsWithoutDataSaySo) {
    addOrder("KZD202603007", {"M"}, {"红"}, [](std::size_t, std::size_t) { return 1; });
    addPlanLines("KZD202603007", "面料", 1);
    const std::vector<std::pair<const char*, framework::PrintDocument>> empty = {
        {"no such order", orders::OrderSheet(reader(), "KZD209912999")},
        {"no bill of materials", bom::BomSheet(reader(), "KZD202603007")},
        {"no plan of that kind", plans::PlanSheet(reader(), "KZD202603007", "染色")},
        {"no entries with that supplier", flow::PurchaseOrder(reader(), "KZD202603007", "G09")},
        {"a key that is no number", flow::StockSlip(reader(), flow::kStockIn, "1 or 1=1")},
        {"no such booking", flow::StockSlip(reader(), flow::kIssue, "424242")},
    };
    for (const auto& [what, doc] : empty) EXPECT_TRUE(doc.noData) << what;
    EXPECT_FALSE(plans::PlanSheet(reader(), "KZD202603007", "面料").noData);
}

TEST_P(PrintDocumentsTest, ScreensPrintTheDocumentOfWhatTheyShow) {
    addOrder("KZD202603008", {"M"}, {"红"}, [](std::size_t, std::size_t) { return 6; });
    conn().exec("insert into bom (ddh, lc) values ('KZD202603008', '裁剪')");
    conn().exec("insert into jhb (ddh, jhlx) values ('KZD202603008', '面料')");
    addPlanLines("KZD202603008", "面料", 2);
    state::SharedState shared;
    state::DataModule dm;
    test::RecordingDialogs dialogs;
    framework::AppContext ctx{shared, dm, dialogs};
    // The screens read through a connection that refuses any write.
    dm.open(std::make_unique<ReadOnlyConnection>(conn()));
    using framework::PrintTarget;
    using Printed = test::RecordingDialogs::Printed;
    auto last = [&]() -> Printed {
        if (dialogs.printed.empty()) return {};
        Printed p = dialogs.printed.back();
        dialogs.printed.clear();
        return p;
    };

    // The order screen: the stored order on screen; a number not saved yet has nothing.
    orders::TFddlr entry(ctx);
    entry.Edit1 = "KZD202603008";
    entry.ToolButtonClick("BtnPrintPreview");
    Printed p = last();
    EXPECT_EQ(p.target, PrintTarget::Preview);
    EXPECT_EQ(p.title, "销售订单");
    EXPECT_EQ(p.number, "KZD202603008");
    entry.Edit1 = "KZD202603999";
    entry.ToolButtonClick("BtnPrint");
    EXPECT_TRUE(dialogs.printed.empty());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{framework::kNothingToPrint});
    EXPECT_TRUE(dialogs.choices.empty()) << "no colour names to choose among";

    // Colours with English or Japanese names: the language is asked first; cancelled, nothing
    // prints and nothing is said.
    conn().exec(
        "insert into ewbda (ewbfl, ewbda, yin, ri, sfys) values ('颜色', '红', 'Red', '赤', 1)");
    dialogs.messages.clear();
    entry.Edit1 = "KZD202603008";
    dialogs.choice = 1;
    entry.ToolButtonClick("BtnPrintPreview");
    EXPECT_EQ(dialogs.choices,
              std::vector<std::string>{std::string(orders::TFddlr::kColourLanguageQuestion) +
                                       "|中文|英文|日文"});
    EXPECT_EQ(last().columns, "尺码 Red 合计");
    dialogs.choice = std::nullopt;
    entry.ToolButtonClick("BtnPrint");
    EXPECT_TRUE(dialogs.printed.empty());
    EXPECT_TRUE(dialogs.messages.empty());

    // The BOM list: the focused order's bill; its 打印 prints the list itself.
    bom::TFbomlr boms(ctx);
    boms.FormShow();
    boms.ToolButtonClick(bom::TFbomlr::kBomSheet);
    p = last();
    EXPECT_EQ(p.title, "新单记要");
    EXPECT_EQ(p.number, "KZD202603008");
    boms.ToolButtonClick(framework::TFBaseEditlb::kPrint);
    p = last();
    EXPECT_EQ(p.target, PrintTarget::Printer);
    EXPECT_EQ(p.title, "新单记要");
    EXPECT_EQ(p.number, "");

    // A plan list: the focused order's plan of the list's kind, the list under its kind.
    shared.PlanKind = "面料";
    plans::TFjhsclb list(ctx);
    list.FormShow();
    list.ToolButtonClick(plans::PlanKindList::kPlanSheet);
    p = last();
    EXPECT_EQ(p.title, "面料计划单");
    EXPECT_EQ(p.number, "KZD202603008");
    list.ToolButtonClick(framework::TFBaseEditlb::kPrint);
    EXPECT_EQ(last().title, "面料计划");
}

KORVELL_ON_EACH_BACKEND(PrintDocumentsTest);

}  // namespace
}  // namespace korvell
