#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <vector>

#include "db/query.h"
#include "framework/dialogs.h"
#include "framework/grid_spec.h"

namespace korvell::framework {

// Rows of a dataset as a Qt table model. Cells are read from the dataset when the view asks for
// them, and rows are read from the dataset and handed to the view a chunk at a time, so a list
// of any length appears at once. A check-box or editable column writes through the dataset (edit,
// setField); the row is posted when the person leaves it (the grid does that, see DataGrid).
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
    // Makes sure the view knows row `row` (fetching the chunks up to it).
    void ensureFetched(int row);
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

    // The text a cell shows (display format applied); public for the column fitting.
    QString displayText(int row, int column) const;

  private:
    int datasetRows() const;
    int obtain(int upTo) const;
    const db::Value* valueAt(int row, int column) const;

    db::Query* query_ = nullptr;
    GridSpec spec_;
    std::vector<int> fields_;  // per described column: dataset field index or -1
    int fetched_ = 0;
};

class GridFooter;
class CheckBoxDelegate;

// The one grid widget of the program: a table over a dataset, described by a GridSpec, with a
// footer row of sums aligned under the columns. The grid's current row is the dataset's
// current row, both ways: moving in the grid moves the dataset's cursor, and syncFromDataset()
// shows the dataset's cursor in the grid.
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

    QTableView* view() const { return view_; }
    GridTableModel* model() const { return model_; }

  signals:
    void currentRowChanged(int row);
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
    void applyColumns();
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
    bool sizing_ = false;  // the grid itself is setting widths
    int currentAtPress_ = -1;  // the current row when the mouse button went down
};

}  // namespace korvell::framework
