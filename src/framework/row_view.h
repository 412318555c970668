#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/grid_spec.h"

namespace korvell::framework {

// The rows a grid shows and in which order: a sort by one column and a filter by typed words
// over a dataset, as a list of dataset rows. Without a sort and a filter it is not active and
// the grid shows the dataset as it is (read a chunk at a time); once active, it covers every
// row of the dataset, which the caller reads first.
class RowView {
  public:
    // Ranks of texts in sorting order: one rank per text, equal texts equal ranks. The default
    // orders by code point (UTF-8 byte order); the window layer puts the system's collation in.
    using TextOrder = std::function<std::vector<int>(const std::vector<std::string>& texts)>;

    void setTextOrder(TextOrder order) { textOrder_ = std::move(order); }

    // Sort by grid column `column` (-1: none). Numbers sort as numbers, dates as dates, texts
    // that read as numbers ("1,200.50", "-3") as numbers, other texts in the text order; empty
    // cells first. Ties keep the dataset's order, in both directions.
    void setSort(int column, bool ascending);
    int sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }
    // The words typed into the search box: a row is shown when every word is found in one of
    // the visible text columns as the grid shows them, letter case (also full-width letters)
    // ignored. Words are separated by spaces (also the full-width one). True when the words
    // changed.
    bool setFilter(std::string_view text);
    const std::string& filterText() const { return filterText_; }
    bool filtered() const { return !words_.empty(); }

    bool active() const { return sortColumn_ >= 0 || !words_.empty(); }

    // Forgets what was read of the dataset (it was reopened, or the columns changed).
    void invalidate();
    // Computes the shown rows over the rows `query` has read so far.
    void apply(const GridSpec& gridSpec, const db::Query& query);

    // The rows shown as of the last apply() (every row, in order, when not active).
    int size() const { return static_cast<int>(rows_.size()); }
    const std::vector<int>& rows() const { return rows_; }
    // Dataset row shown at `shown` (the same row when not active); -1 outside.
    int datasetRow(int shown) const;
    // Where dataset row `row` is shown; -1 when the filter hides it (the row itself when not
    // active).
    int shownRow(int row) const;
    // The number of dataset rows the view was computed over.
    int datasetRows() const { return datasetRows_; }

  private:
    void buildTexts(const GridSpec& gridSpec, const db::Query& query);

    TextOrder textOrder_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    std::string filterText_;
    std::vector<std::string> words_;
    // Folded display texts of the searched columns, row by row (built once per dataset).
    std::vector<std::string> texts_;
    std::size_t textColumns_ = 0;
    int textRows_ = -1;  // the dataset rows texts_ was built over; -1: not built
    int datasetRows_ = 0;
    std::vector<int> rows_;
    std::vector<int> position_;  // dataset row -> shown row, or -1
};

// The text a grid cell shows for `value` in `column` (its display format applied).
std::string GridCellText(const GridColumn& column, const db::Value& value);

// Text with ASCII and full-width letters in lower case and full-width digits as ASCII ones,
// for matching in any letter case.
std::string FoldForSearch(std::string_view text);

// A grid column's field in `query` (letter case ignored), or -1.
int GridFieldIndex(const db::Query& query, const std::string& field);

// The sum of a field over the given dataset rows, each row as `format` shows it.
double ColumnSum(const db::Query& query, const std::string& field, const std::vector<int>& rows,
                 const std::string& format = "#,##0.00");

}  // namespace korvell::framework
