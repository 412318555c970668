#pragma once

// The colour × size quantity matrix of a sales order: the axis picker TFewbzk and the
// workstation's matrix table (tmp_<workstation>_ewb) the order screen edits it in.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"

namespace korvell::orders {

inline constexpr const char* kMatrixSuffix = "ewb";
inline constexpr const char* kTotalColumn = "合计";
inline constexpr const char* kColourCategory = "颜色";
// A cell quantity lies within ±kMaxQuantity, typed or pasted: beyond it the column sums of
// later screens overflow.
inline constexpr double kMaxQuantity = 1e12;

// The axes of a matrix as the order screen's status panes and xsdd hold them.
struct MatrixAxes {
    std::string category;  // pane 1, xsdd.hbtbt: the category of the row titles
    std::string columns;   // pane 2, xsdd.lbt: column titles, a comma list
    std::string rows;      // pane 3, xsdd.hbt: row titles, a comma list
    bool complete() const { return !category.empty() && !columns.empty() && !rows.empty(); }
};

// Stored quantities by (row title, column title).
using MatrixCells = std::map<std::pair<std::string, std::string>, double>;

// The workstation's matrix table.
std::string MatrixTableName(std::string_view workstation);

// The most column titles one matrix can have on the backend: SQLite takes 2,000 columns a
// table; on PostgreSQL a row of quantities must fit in one page of about 8 kB.
int MaxColumnTitles(db::Backend backend);

// Why columns titled so cannot be laid out beside the row-category column, id and 合计 (the
// message the person sees), or empty when they can. Column names compare without regard to
// ASCII letter case on both backends, so "S" and "s" are one column.
std::string ColumnTitlesRefusal(const std::string& category,
                                const std::vector<std::string>& columnTitles, db::Backend backend);

// The first kExcerptChars characters of a text the person gave, for quoting it in a message.
inline constexpr std::size_t kExcerptChars = 20;
std::string Excerpt(std::string_view text);

// Drops and creates the matrix table for the axes: id, the row category (text of 50), one
// floating-point column per column title, 合计; one row per row title in list order, each
// quantity taken from cells (0 when absent) and 合计 their sum. Every title goes in as a
// delimited identifier; columns that cannot be laid out raise DbError with the text of
// ColumnTitlesRefusal before anything is dropped.
void RecreateMatrixTable(db::Query& query, std::string_view workstation, const MatrixAxes& axes,
                         const MatrixCells& cells = {});

// The cells stored for an order in xsdds.
MatrixCells ReadStoredCells(db::Query& query, std::string_view orderNumber);

// Adds one xsdds row per cell of the matrix table, row by row in table order and within a row
// in the order of the column titles. An empty cell is stored as 0. Returns the rows written.
int StoreMatrix(db::Query& query, std::string_view workstation, const MatrixAxes& axes,
                std::string_view orderNumber);

// The sum of the quantity columns of the dataset's current row (edit buffer included).
double RowTotal(const db::Query& query, const std::vector<std::string>& columnTitles);

// TFewbzk, the axis picker: column titles from the colour category, row titles from one other
// category of the two-dimensional table archive.
class TFewbzk : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;

    std::string screenClass() const override { return "TFewbzk"; }
    std::string caption() const override { return "Fewbzk"; }

    // One group ("列标题" or "行标题"): its category list, candidates and chosen titles.
    struct Group {
        std::vector<std::string> categoryItems;
        std::string category;
        std::vector<std::string> candidates;
        std::vector<std::string> chosen;
        int candidateIndex = -1;  // selected candidate, -1: none
        int chosenIndex = -1;     // selected chosen title, -1: none
    };
    Group columns;  // 列标题
    Group rows;     // 行标题

    // Empties MatrixCategory, MatrixColumns and MatrixRows, so that a cancelled pick never
    // lays out the values an earlier screen left there.
    void FormShow() override;
    // Refills a group's category list (colour only for the columns, every other for the rows).
    void CategoryDropDown(Group& g);
    // A category chosen (g.category holds it): both lists emptied, candidates filled.
    void CategoryChange(Group& g);
    // ">>": the selected candidate to the end of the chosen list (double click does the same).
    void AddClick(Group& g);
    // "<<": the selected chosen title back to the end of the candidates.
    void RemoveClick(Group& g);
    // "上" / "下": the selected chosen title swaps with its neighbour and stays selected.
    void UpClick(Group& g);
    void DownClick(Group& g);
    // "确定": "列标题没有选择！" / "行标题没有选择！"; axes that cannot be laid out (a title
    // chosen twice, a column title clashing with another column, too many columns) are
    // refused naming the title, the picker staying open as it was; else hands the axes over
    // and closes.
    void BtnOkClick();
    // "取消": closes; the shared values stay as they are.
    void BtnCancelClick();

  private:
    db::Query& query();
    std::unique_ptr<db::Query> query_;
};

// A block pasted into a matrix: lines of tab-separated texts, as a spreadsheet copies them
// (line breaks "\n" or "\r\n"; the break a spreadsheet ends its copy with gives no empty row).
std::vector<std::vector<std::string>> SplitPastedBlock(const std::string& text);

}  // namespace korvell::orders
