#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/grid_spec.h"

namespace korvell::state {
class DataModule;
}
namespace korvell::db {
class Connection;
}

namespace korvell::framework {

class Dialogs;

// A printed document as data: which texts, which tables, which totals. The window layer has one
// renderer that draws any document (page header and footer, column bands, repeated header
// rows), so a new document is a new description, never new drawing code. Every text is already
// in the form it is printed in (numbers in the screen's display formats).

enum class PrintAlign { Left, Center, Right };

struct PrintColumn {
    std::string caption;
    PrintAlign align = PrintAlign::Left;
};

struct PrintTable {
    std::string heading;  // a line above the table; empty: none
    std::vector<PrintColumn> columns;
    // The leading columns that name a row (a matrix's row title, a line's material): when the
    // table is wider than the page it is printed in column bands, each repeating these.
    std::size_t rowTitleColumns = 0;
    std::vector<std::vector<std::string>> rows;  // one text per column
    // The totals row under the table (the first cell normally "合计"); empty: none.
    std::vector<std::string> totals;
    // Further totals rows under it, printed as it is (one per unit: metres and pieces are
    // never added together).
    std::vector<std::vector<std::string>> totalRows;
};

struct PrintField {
    std::string label;
    std::string value;
};

struct PrintDocument {
    std::string company;  // on every page, above the title
    // Under the company's name on the first page: address, telephone, bank (CompanyHeader).
    std::vector<std::string> companyLines;
    std::string logo;                // the company's picture (file bytes); empty: none
    std::string title;               // on every page
    std::string number;              // the document's number beside the title; empty: none
    std::vector<PrintField> fields;  // the header, on the first page
    std::vector<PrintTable> tables;
    // Under the tables, one paragraph each, "label：value" (the total in words, the delivery
    // address, the terms); a long text wraps.
    std::vector<PrintField> notes;
    // The captions of the signature lines at the foot of the document (制单, 审核, ...).
    std::vector<std::string> signatures;
    // A slip: each page is half an A4 sheet, so that two share one sheet.
    bool halfPage = false;
    // Set when there is nothing to print (no order loaded, no rows): said instead of printing.
    bool noData = false;
    // Set when the person cancelled a question asked before printing: nothing is printed or
    // said.
    bool cancelled = false;

    // The document's number of data rows over all tables.
    std::size_t rowCount() const;
};

// What to do with a document.
enum class PrintTarget { Printer, Preview, Pdf };

// Said instead of printing a document without data.
inline constexpr const char* kNothingToPrint = "没有可打印的数据！";
// The save dialog's choice for "输出PDF".
inline constexpr std::string_view kPdfFilterCaption = "PDF 文件 (*.pdf)";

// Prints, previews or (after asking for a file name with the shared save dialog, ".pdf" added
// unless typed) writes a PDF of `doc` through the dialogs port. A document without data shows
// kNothingToPrint and prints nothing. Printing never writes to the database.
void PrintOrSay(Dialogs& dialogs, const PrintDocument& doc, PrintTarget target);

// The company name (xtsz 单位名称); empty when the row is missing.
std::string CompanyName(db::Connection& conn);

// The company profile of 系统设置: one xtsz row each, named by the xmm below.
struct CompanyProfile {
    std::string name, address, phone, fax, email, taxNumber, bank, account;
    std::string logo;  // the picture's file bytes, stored as base64 text
    std::string deliveryAddress, purchaseTerms, deliveryTerms;
};
// The setting names (xtsz.xmm) of the profile, in the order CompanyProfileValues gives them.
const std::vector<std::string>& CompanyProfileNames();
std::vector<std::string*> CompanyProfileValues(CompanyProfile& profile);
// The profile as stored; what is not set is empty.
CompanyProfile ReadCompanyProfile(db::Connection& conn);
// The lines of a document's head that say what the profile has set: address; telephone and
// fax; e-mail and tax number; bank and account. A line with nothing set is left out.
std::vector<std::string> CompanyLines(const CompanyProfile& profile);
// Sets a document's company name, lines and logo from the stored profile.
void CompanyHeader(PrintDocument& doc, db::Connection& conn);

// Base64 (RFC 4648, with padding), for a picture kept in a text setting. Decoding skips
// characters outside the alphabet and stops at padding.
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);

// A sum of money in Chinese capitals, as written on a purchase order: "壹仟零叁拾元伍角整",
// "零元整", "负…" for a negative sum; rounded to the fen.
std::string ChineseAmount(double amount);

// A table of what a grid shows: its visible columns in grid order, each cell in the column's
// display format (numbers right-aligned, check boxes as "√"), and the footer sums under the
// columns that have one. `rowTitleColumns` leading visible columns repeat in column bands.
// With `rows`, those dataset rows in that order (a grid sorted or filtered), summed over them.
PrintTable GridTable(const GridSpec& grid, const db::Query& query, std::size_t rowTitleColumns = 1,
                     const std::vector<int>* rows = nullptr);

// The document of a list, picker or detail grid: the screen's title, the filter the grid shows
// (a header field when not empty), the date and the grid as one table. No rows: noData.
PrintDocument GridDocument(db::Connection& conn, const std::string& title, const GridSpec& grid,
                           const db::Query& query, const std::string& filter = {},
                           const std::vector<int>* rows = nullptr);

// A list's condition as its printout's 条件 line reads: "label：value" for every part with a
// value, joined by "；" ("计划类型：面料；关键字：T恤"); empty when no part has one.
std::string PrintCondition(const std::vector<PrintField>& parts);
// A condition with the words typed into the grid's 查找 box after it ("…；查找：T恤").
std::string WithSearchText(const std::string& condition, const std::string& searchText);

// The title a screen's printout carries: the navigation caption of a list (客户档案, 新单记要),
// else the screen's caption.
std::string ScreenPrintTitle(const std::string& screenClass, const std::string& caption);

// A comma list (colours, sizes, parts) as a person reads it: its items without the quotes that
// keep a comma or blank inside one, joined by "、". A text without comma, quote or blank is
// printed as it stands.
std::string ListText(const std::string& commaList);

// Quantities added up per unit, in the order the units first appear, so that a totals row
// never adds metres to pieces.
class UnitTotals {
  public:
    // `sums` holds one figure per summed column.
    void add(const std::string& unit, const std::vector<double>& figures);
    struct Sum {
        std::string unit;
        std::vector<double> figures;
    };
    const std::vector<Sum>& sums() const { return sums_; }

  private:
    std::vector<Sum> sums_;
};

// A value as printed: dates as "YYYY-MM-DD", times with the time of day, numbers in `format`.
std::string PrintText(const db::Value& value, const std::string& format = {});

}  // namespace korvell::framework
