#pragma once

#include <QString>
#include <QTableView>
#include <vector>

#include "shell/main_window.h"

class QStandardItemModel;

namespace korvell::shell {

// A side panel's read-only grid: the two column captions as its header, then one row per
// line, the first column stretching and the second as wide as its widest text. A Qt table
// view, so that a screen reader reads the rows as table cells; a value cell is read as
// "name：value" (a row without a name by the first caption).
class PanelGrid : public QTableView {
  public:
    PanelGrid(const QString& first, const QString& second, QWidget* parent = nullptr);
    void setRows(const std::vector<PanelRow>& rows);
    int rowCount() const;
    // The text shown in `column` (0 or 1) of `row`; row -1 is the header with the captions.
    QString text(int row, int column) const;

  private:
    void fitValueColumn();

    QStandardItemModel* model_;
    QString captions_[2];
};

}  // namespace korvell::shell
