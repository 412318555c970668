// Any grid prints what it shows, and a print command asks the port for the right thing: a
// document without data is refused with a message, a PDF gets its file name from the shared
// save dialog. The PDF command writes a document without the program's window.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/base_screens.h"
#include "framework/print/print_support.h"
#include "support/test_db.h"

namespace korvell {
namespace {

namespace fs = std::filesystem;
using framework::PrintTarget;

class PrintGridTest : public test::DbTest {};

TEST_P(PrintGridTest, GridPrintsVisibleColumnsInTheirFormatsWithFooterSums) {
    conn().exec("insert into khda (khbm, khmc, sfty) values ('K01', '远东', 1)");
    conn().exec("insert into khda (khbm, khmc, sfty) values ('K02', '华南', 0)");
    db::Query q(conn());
    framework::OpenWith(
        q, "select id, khbm, khmc, sfty, CAST(1234.5 AS float) as je from khda order by khbm");
    auto column = [](const char* field, const char* caption) {
        framework::GridColumn c;
        c.field = field;
        c.caption = caption;
        return c;
    };
    framework::GridSpec grid;
    grid.columns = {column("id", "id"), column("khbm", "客户编码"), column("sfty", "是否停用"),
                    column("je", "金额")};
    grid.columns[0].hidden = true;
    grid.columns[2].checkBox = true;
    grid.columns[3].displayFormat = "#,##0.00";
    grid.columns[3].footerSum = true;
    const framework::PrintTable t = framework::GridTable(grid, q);

    ASSERT_EQ(t.columns.size(), 3u) << "the hidden column stays off the paper";
    EXPECT_EQ(t.columns[0].caption, "客户编码");
    EXPECT_EQ(t.columns[1].align, framework::PrintAlign::Center);
    EXPECT_EQ(t.columns[2].align, framework::PrintAlign::Right);
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"K01", "√", "1,234.50"},
                                                             {"K02", "", "1,234.50"}}));
    EXPECT_EQ(t.totals, (std::vector<std::string>{"合计", "", "2,469.00"}));

    const framework::PrintDocument doc =
        framework::GridDocument(conn(), "客户档案", grid, q, "客户编码 like 'K%'");
    EXPECT_FALSE(doc.noData);
    const test::PdfText pdf = test::renderAndRead(doc, "grid");
    const std::string text = test::squeezeBlanks(pdf.text);
    for (const char* s :
         {"客户档案", "条件：客户编码 like 'K%'", "K01 √ 1,234.50", "合计 2,469.00"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
}

TEST_P(PrintGridTest, PrintCommandsRefuseAnEmptyDocumentAndNameThePdf) {
    test::RecordingDialogs dialogs;
    framework::PrintDocument empty;
    empty.noData = true;
    for (PrintTarget target : {PrintTarget::Printer, PrintTarget::Preview, PrintTarget::Pdf})
        framework::PrintOrSay(dialogs, empty, target);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>(3, framework::kNothingToPrint));
    EXPECT_TRUE(dialogs.printed.empty());
    EXPECT_TRUE(dialogs.filtersOffered.empty()) << "no file asked for before the refusal";

    framework::PrintDocument doc;
    doc.title = "销售订单";
    struct Case {
        std::optional<std::string> typed;
        std::optional<std::string> written;  // nullopt: nothing printed
    };
    for (const Case& c : {Case{"/tmp/单据", "/tmp/单据.pdf"}, Case{"/tmp/a.PDF", "/tmp/a.PDF"},
                          Case{std::nullopt, std::nullopt}, Case{"", std::nullopt}}) {
        dialogs.printed.clear();
        dialogs.fileName = c.typed;
        framework::PrintOrSay(dialogs, doc, PrintTarget::Pdf);
        ASSERT_EQ(dialogs.printed.size(), c.written ? 1u : 0u);
        if (c.written) {
            EXPECT_EQ(dialogs.printed[0].path, *c.written);
        }
    }
    ASSERT_EQ(dialogs.filtersOffered.size(), 1u);
    EXPECT_EQ(dialogs.filtersOffered[0].extension, "pdf");

    dialogs.printed.clear();
    framework::PrintOrSay(dialogs, doc, PrintTarget::Preview);
    ASSERT_EQ(dialogs.printed.size(), 1u);
    EXPECT_EQ(dialogs.printed[0].target, PrintTarget::Preview);
    EXPECT_EQ(dialogs.printed[0].title, "销售订单");
}

KORVELL_ON_EACH_BACKEND(PrintGridTest);

// korvell-pdf against an embedded database that path.ini names.
TEST(PdfCommand, WritesADocumentWithoutTheWindowAndRefusesOneWithoutData) {
    const fs::path dir = fs::temp_directory_path() / ("korvell-pdf-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string ini = (dir / "path.ini").string();
    const std::string db = (dir / "wq.db").string();
    auto run = [&](const std::string& cmd) {
        const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    const std::string admin = std::string(KORVELL_ADMIN_PATH) + " ";
    ASSERT_EQ(run(admin + "config --ini '" + ini + "' --server '" + db + "'"), 0);
    ASSERT_EQ(run(admin + "init --ini '" + ini + "'"), 0);
    ASSERT_EQ(run(admin + "sql --ini '" + ini +
                  "' \"insert into xsdd (djh, dhkh, pm, hbtbt, hbt, lbt) values "
                  "('KZD202605001', 'DH-1', '卫衣', '尺码', 'M', '红')\""),
              0);
    ASSERT_EQ(run(admin + "sql --ini '" + ini +
                  "' \"insert into xsdds (djh, hbt, lbt, sl) values ('KZD202605001', 'M', '红', "
                  "77)\""),
              0);

    const std::string pdf = std::string(KORVELL_PDF_PATH) + " --ini '" + ini + "' ";
    const fs::path out = dir / "order.pdf";
    EXPECT_EQ(run(pdf + "order KZD202605001 '" + out.string() + "'"), 0);
    const std::string text = test::squeezeBlanks(test::runPdfToText(out));
    EXPECT_NE(text.find("销售订单"), std::string::npos) << text;
    EXPECT_NE(text.find("M 77.00 77.00"), std::string::npos) << text;

    const fs::path none = dir / "none.pdf";
    EXPECT_EQ(run(pdf + "order KZD209901001 '" + none.string() + "'"), 3);
    EXPECT_FALSE(fs::exists(none));
    EXPECT_EQ(run(pdf + "plan KZD202605001 '" + none.string() + "'"), 2) << "KIND missing";
    fs::remove_all(dir);
}

// korvell-pdf prints the documents an office sends by the numbers they carry.
TEST(PdfCommand, PrintsPurchaseOrdersSlipsAndTheCustomersCopyByTheirNumbers) {
    const fs::path dir =
        fs::temp_directory_path() / ("korvell-pdf-numbers-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string ini = (dir / "path.ini").string();
    auto run = [&](const std::string& cmd) {
        const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    const std::string admin = std::string(KORVELL_ADMIN_PATH) + " ";
    ASSERT_EQ(run(admin + "config --ini '" + ini + "' --server '" + (dir / "wq.db").string() + "'"),
              0);
    ASSERT_EQ(run(admin + "init --ini '" + ini + "'"), 0);
    for (const char* sql :
         {"insert into xsdd (djh, kh, dhkh, pm, hbtbt, hbt, lbt) values ('KZD202605001', 'K1', "
          "'DH-1', '卫衣', '尺码', 'M', '05红Red赤')",
          "insert into xsdds (djh, hbt, lbt, sl) values ('KZD202605001', 'M', '05红Red赤', 77)",
          "insert into ewbda (ewbfl, ewbda, sh, yin, ri, sfys) values ('颜色', '红', '05', 'Red', "
          "'赤', 1)",
          "insert into clda (clbm, clmc, dw) values ('F1', '汗布', '米')",
          "insert into gysda (gysbm, gysmc) values ('G1', '华纺')",
          "insert into mfljh (ddh, dylx, clbm, ys, sl, dj, dyjd, gysbm) values ('KZD202605001', "
          "'经销面料', 'F1', '红', 40, 12.5, '订货', 'G1')",
          "insert into cgd (djbh, ddh, gysbm, zdrq, zdr) values ('CG2026050001', "
          "'KZD202605001', 'G1', '2026-05-06', '采购甲')",
          "insert into mflrk (jhbsid, ddh, dylx, sl, rkrq, djbh) select CAST(id AS TEXT), ddh, "
          "dylx, 30, '2026-05-20', 'RK2026050003' from mfljh",
          "insert into mflly (jhbsid, ddh, dylx, sl, rkrq, djbh, llr) select CAST(id AS TEXT), "
          "ddh, dylx, 20, '2026-05-21', 'LY2026050002', '李四' from mfljh"})
        ASSERT_EQ(run(admin + "sql --ini '" + ini + "' \"" + sql + "\""), 0) << sql;

    const std::string pdf = std::string(KORVELL_PDF_PATH) + " --ini '" + ini + "' ";
    struct Case {
        std::string args;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"purchase CG2026050001",
         {"采购单", "CG2026050001", "日期：2026-05-06", "供应商：G1/华纺", "米 40.00 12.50 500.00",
          "伍佰元整"}},
        {"receipt RK2026050003", {"入库单", "RK2026050003", "F1 汗布", "米 30.00"}},
        {"issue LY2026050002", {"领用单", "LY2026050002", "领料人：李四", "米 20.00"}},
        {"order KZD202605001 en", {"销售订单", "05 Red", "M 77.00 77.00"}},
        {"order KZD202605001 ja", {"05 赤"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path out = dir / "doc.pdf";
        fs::remove(out);
        ASSERT_EQ(run(pdf + c.args + " '" + out.string() + "'"), 0);
        const std::string text = test::squeezeBlanks(test::runPdfToText(out));
        for (const std::string& s : c.shown)
            EXPECT_NE(text.find(s), std::string::npos) << s << text;
    }
    const fs::path none = dir / "none.pdf";
    EXPECT_EQ(run(pdf + "purchase CG2099010001 '" + none.string() + "'"), 3);
    EXPECT_EQ(run(pdf + "receipt RK2099010001 '" + none.string() + "'"), 3);
    EXPECT_EQ(run(pdf + "order KZD202605001 fr '" + none.string() + "'"), 2) << "no such language";
    EXPECT_FALSE(fs::exists(none));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvell
