#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTableView>
#include <QWidget>
#include <vector>

#include "db/query.h"
#include "framework/dialogs.h"
#include "framework/grid_spec.h"
#include "framework/row_view.h"

namespace korvell::framework {

// Rows of a dataset as a Qt table model. Cells are read from the dataset when the view asks for
// them, and rows are read from the dataset and handed to the view a chunk at a time, so a list
// of any length appears at once. A check-box or editable column writes through the dataset (edit,
// setField); the row is posted when the person leaves it (the grid does that, see DataGrid).
// Once sorted or filtered (RowView) the model's rows are the view's: model row r shows dataset
// row datasetRow(r), and the whole dataset has been read.
class GridTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kChunk = 256;

    explicit GridTableModel(QObject* parent = nullptr);

    void setQuery(db::Query* query) { query_ = query; }
    db::Query* query() const { return query_; }
    // Columns of the grid description bound to the dataset's fields by name (letter case ignored);
    // a column naming a field the dataset lacks shows empty cells.
    void setSpec(const GridSpec& gridSpec);
    const GridSpec& gridSpec() const { return spec_; }
    // Drops every row and reads the dataset again from the start.
    void reload();
    // Makes sure the view knows dataset row `row` (fetching the chunks up to it).
    void ensureFetched(int row);

    // Sort and filter: applied at once (reading every row of the dataset first); a reload keeps
    // them. Column -1: no sort.
    void setSort(int column, bool ascending);
    // True when the shown rows changed.
    bool setFilter(const std::string& text);
    // The sort and filter computed again over the dataset as it is now.
    void recomputeView();
    const RowView& rowView() const { return view_; }
    // Whether the header offers sorting (its tool tips say how).
    void setSortOffered(bool offered) { sortOffered_ = offered; }
    // The text order sorts use (the window layer's collation).
    void setTextOrder(RowView::TextOrder order) { view_.setTextOrder(std::move(order)); }
    // Dataset row of model row `row`, -1 outside; model row of dataset row `row`, -1 when not
    // shown (neither sorted nor filtered: the same row, which ensureFetched brings in).
    int datasetRow(int row) const;
    int shownRow(int row) const;
    // The dataset rows shown, in the order shown (every read row when neither sorted nor
    // filtered).
    std::vector<int> shownRows() const;
    // The dataset field shown in a grid column, or -1.
    int fieldIndex(int column) const;
    bool columnEditable(int column) const;
    bool anyEditable() const;

    // Reports errors of writes made through setData (a failing edit or setField).
    std::function<void(const std::function<void()>&)> guard;
    // Told after a cell was written through the dataset.
    std::function<void(int row)> afterWrite;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The text the cell at model row `row` shows (display format applied); public for the
    // column fitting.
    QString displayText(int row, int column) const;

  private:
    int datasetRows() const;
    int obtain(int upTo) const;
    // Reads every row and computes the view (inside a model reset).
    void computeView();
    // By dataset row.
    const db::Value* valueAt(int row, int column) const;
    QString cellText(int row, int column) const;

    db::Query* query_ = nullptr;
    GridSpec spec_;
    std::vector<int> fields_;  // per described column: dataset field index or -1
    int fetched_ = 0;
    RowView view_;
    bool sortOffered_ = false;
};

class GridFooter;
class CheckBoxDelegate;

// The one grid widget of the program: a table over a dataset, described by a GridSpec, with a
// footer row of sums aligned under the columns. The grid's current row is the dataset's
// current row, both ways: moving in the grid moves the dataset's cursor, and syncFromDataset()
// shows the dataset's cursor in the grid.
// A grid that edits nothing sorts by a column on a click on its header or on F7 in the column
// (again: the other way), and shows only the rows matching a filter (setFilterText, typed into
// a list's or picker's search box). Rows in signals and selectedRows() are dataset rows, so a
// command acts on the row shown focused whatever the order; when the filter hides the
// dataset's current row, the first row shown becomes current. The footer sums the rows shown.
class DataGrid : public QWidget {
    Q_OBJECT

  public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Where errors of writes through the grid are reported (the standard error box).
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // The dataset shown; not owned.
    void setQuery(db::Query* query);
    db::Query* query() const { return model_->query(); }
    const GridSpec& gridSpec() const { return model_->gridSpec(); }

    // Columns from the grid description and rows from the dataset, after the dataset was reopened:
    // the wait cursor shows and the grid does not repaint meanwhile; both come back also on
    // failure.
    void rebuild(const GridSpec& gridSpec);
    void rebuild();
    // Rows again after the dataset was reopened or changed with the same columns; widths,
    // hidden columns and the footer layout stay.
    void refresh();
    // Shows the dataset's current row as the grid's current row.
    void syncFromDataset();
    // Posts the row being edited through the grid, if any; false when the post failed (the
    // error was shown).
    bool postPending();

    // Dataset rows selected (multi-select) or the current row; ascending.
    std::vector<int> selectedRows() const;
    int currentRow() const;
    // The footer text of a grid column (empty for a column without a sum).
    QString footerText(int column) const;
    bool hasFooter() const;
    int columnWidth(int column) const { return view_->columnWidth(column); }
    bool isColumnHidden(int column) const { return view_->isColumnHidden(column); }
    // Grid column showing that field (letter case ignored), or -1.
    int columnOf(const std::string& field) const;

    // Whether a header click and F7 sort (on by default; a grid that edits cells never sorts).
    void setSortable(bool sortable);
    bool sortable() const;
    // Sorts by grid column `column` (-1: the dataset's own order).
    void sortBy(int column, bool ascending = true);
    int sortColumn() const { return model_->rowView().sortColumn(); }
    bool sortAscending() const { return model_->rowView().ascending(); }
    // Shows only the rows matching the words of `text` (empty: every row).
    void setFilterText(const QString& text);
    QString filterText() const;
    // Rows shown (the filter applied) and rows in the dataset.
    int shownRowCount() const { return model_->rowCount(); }
    bool filterHidesAll() const;
    // The dataset rows shown, in the order shown.
    std::vector<int> shownRows() const { return model_->shownRows(); }

    // Where the widths the person drags are remembered (framework/widgets/layout_memory_window.h):
    // by the screen the grid is on, the grid's name (its accessible name) and the column's
    // caption. Empty: not remembered (a grid outside a screen).
    QString layoutKey() const;

    QTableView* view() const { return view_; }
    GridTableModel* model() const { return model_; }

  signals:
    void currentRowChanged(int row);
    // The sort or the filter changed the rows shown.
    void shownRowsChanged();
    // A double click on a row, or Enter on it in a grid that edits nothing.
    void rowActivated(int row);
    // The person came to a row: the current row changed (by the mouse, the keys or a screen
    // reader), or the mouse clicked the row that was current already. What a screen does on a
    // click on a row belongs here, so that it runs however the row was reached.
    void rowChosen(int row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    // After the sort or the filter changed: the current row shown (the first one when the
    // filter hid it), the sums of the rows shown, the header's sort mark.
    void afterViewChange();
    // Shows dataset row `datasetRow`, which became current, and tells about it.
    void syncShown(int datasetRow);
    void showSortIndicator();
    void onHeaderClicked(int column);
    void applyColumns();
    // Widths remembered for this grid's columns, applied as if dragged.
    void applyRememberedWidths();
    void fitColumn(int column);
    void recomputeSums();
    void report(const std::function<void()>& work);

    QTableView* view_;
    GridTableModel* model_;
    GridFooter* footer_;
    CheckBoxDelegate* checkBoxes_;
    Dialogs* dialogs_ = nullptr;
    std::vector<double> sums_;
    bool syncing_ = false;
    // Columns whose width the person dragged: a refresh keeps those and refits the others.
    std::vector<bool> userSized_;
    bool sizing_ = false;      // the grid itself is setting widths
    int currentAtPress_ = -1;  // the current model row when the mouse button went down
    bool sortable_ = true;
    mutable QString layoutKey_;
    bool headerPressed_ = false;  // the mouse button is down on the column headers
};

// The search box above a list or a picker: "查找" and a line edit filtering `grid` as the person
// types (DataGrid::setFilterText), with how many rows show while it filters. The key
// SearchBoxKey() anywhere in `scope` puts the focus in it; Esc in it clears it (an empty box
// leaves Esc to the window); Down or Enter goes to the grid; typing in the grid types here.
class GridSearchBar : public QWidget {
    Q_OBJECT

  public:
    GridSearchBar(DataGrid* grid, QWidget* scope, QWidget* parent = nullptr);
    ~GridSearchBar() override;

    QLineEdit* edit() const { return edit_; }
    QLabel* countLabel() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showCount();

    DataGrid* grid_;
    QLineEdit* edit_;
    QLabel* count_;
    QPointer<QShortcut> shortcut_;  // on the scope, which may outlive the bar
};

}  // namespace korvell::framework
