#pragma once

#include <QScrollArea>
#include <QString>
#include <vector>

#include "shell/main_window.h"

namespace korvell::shell {

class PanelCells;

// A side panel's read-only grid: a header row with the two column captions, then one row per
// line, the first column stretching and the second as wide as its widest text, white with the
// header shaded and lines under every row and between the columns. The cells are painted by one
// widget (as labels, the two panels alone cost the start-up more than the rest of the window);
// a screen reader finds one text per cell, each row's value read as "name：value".
class PanelGrid : public QScrollArea {
  public:
    PanelGrid(const QString& first, const QString& second, QWidget* parent = nullptr);
    void setRows(const std::vector<PanelRow>& rows);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The text shown in `column` (0 or 1) of `row`; row -1 is the header with the captions.
    QString text(int row, int column) const;
    // What a screen reader reads for that cell: a caption or a name as it stands (a row without
    // a name is read by the first caption), a value as "name：value".
    QString spokenText(int row, int column) const;
    // The cell's rectangle in the widget that paints the cells.
    QRect cellRect(int row, int column) const;
    QWidget* cellsWidget() const;

  private:
    friend class PanelCells;
    int rowHeight() const;
    int valueColumnWidth() const;
    // Measures the rows and the second column again (the texts or the font changed).
    void measure();

    PanelCells* cells_;
    QString captions_[2];
    std::vector<std::pair<QString, QString>> rows_;
    int rowHeight_ = 0;
    int valueWidth_ = 0;
};

}  // namespace korvell::shell
