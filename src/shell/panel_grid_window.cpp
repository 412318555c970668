/*
 * Paints a two-column grid with a shaded header inside a scroll area and exposes its cells to
 * screen readers. The grid holds the texts and sizes; the painting widget and the accessible
 * objects both ask it for rectangles and texts, so drawing and hit testing agree. New rows enter
 * through setRows, which stores them, measures again and then reports the changes. Row -1 is the
 * header, and accessible parts count row by row from it: part = (row + 1) * 2 + column.
 */
#include "shell/panel_grid_window.h"

#include <QAccessible>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "framework/accessibility_window.h"
#include "framework/qt_text_window.h"

namespace korvell::shell {

namespace {

// Space between a cell's text and its lines.
constexpr int kPadX = 4;
constexpr int kPadY = 3;

}  // namespace

// The widget that paints a panel's cells.
class PanelCells : public QWidget {
  public:
    explicit PanelCells(PanelGrid* grid) : QWidget(grid), grid_(grid) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }
    PanelGrid* grid() const { return grid_; }

    // Room for the header and the rows: 3 rows ask for 4 row heights. The first column counts by
    // its caption alone, so a long name does not widen the grid.
    QSize sizeHint() const override {
        const int rows = grid_->rowCount() + 1;
        const int first = fontMetrics().horizontalAdvance(grid_->captions_[0]) + 2 * kPadX;
        return {first + grid_->valueColumnWidth(), rows * grid_->rowHeight()};
    }
    // Keeps the resizable scroll area from squeezing the widget below its rows; it scrolls them
    // instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int h = grid_->rowHeight();
        const int rows = grid_->rowCount() + 1;
        p.fillRect(0, 0, width(), h, palette().color(QPalette::Button));
        p.setPen(QColor(0xc8, 0xc8, 0xc8));
        for (int r = 1; r <= rows; ++r) p.drawLine(0, r * h - 1, width() - 1, r * h - 1);
        // right() is the column's last pixel: with a width of 200 and a value column of 60, the
        // line stands at x = 139.
        const int split = grid_->cellRect(-1, 0).right();
        p.drawLine(split, 0, split, rows * h - 1);
        p.setPen(palette().color(QPalette::WindowText));
        for (int r = -1; r < grid_->rowCount(); ++r) {
            for (int c = 0; c < 2; ++c) {
                const Qt::Alignment align =
                    r < 0 ? Qt::AlignHCenter : (c == 0 ? Qt::AlignLeft : Qt::AlignRight);
                p.drawText(grid_->cellRect(r, c).adjusted(kPadX, kPadY, -kPadX, -kPadY),
                           align | Qt::AlignVCenter | Qt::TextSingleLine, grid_->text(r, c));
            }
        }
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) grid_->measure();
        QWidget::changeEvent(e);
    }

  private:
    // Kept here because setWidget() moves this widget under the scroll area's viewport, so its
    // parent is no longer the grid.
    PanelGrid* grid_;
};

namespace {

// ---------------------------------------------------------------------------------------------
// Accessibility: the cells widget is a table whose children are the cells, each a text read as
// PanelGrid::spokenText says.

class PanelCellAccessible : public framework::PaintedPart {
  public:
    PanelCellAccessible(PanelCells* cells, int row, int column)
        : PaintedPart(cells), cells_(cells), row_(row), column_(column) {}

    // A reader may still hold this object after the widget is gone or the rows have shrunk. The
    // header's -1 passes even with no rows.
    bool isValid() const override { return cells_ && row_ < cells_->grid()->rowCount(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) return cells_->grid()->spokenText(row_, column_);
        if (t == QAccessible::Value) return cells_->grid()->text(row_, column_);
        return {};
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = cells_->grid()->cellRect(row_, column_);
        return QRect(cells_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        if (!cells_ || !cells_->isVisible()) s.invisible = true;
        return s;
    }

  private:
    QPointer<PanelCells> cells_;
    int row_;
    int column_;
};

class PanelCellsAccessible : public framework::PaintedWidget {
  public:
    explicit PanelCellsAccessible(PanelCells* cells)
        : PaintedWidget(cells, QAccessible::Table), cells_(cells) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && isValid()) return cells_->grid()->accessibleName();
        return PaintedWidget::text(t);
    }

  protected:
    // The captions first, then the rows, each its name and its value.
    int partCount() const override { return (cells_->grid()->rowCount() + 1) * 2; }
    QAccessibleInterface* makePart(int index) const override {
        // Part 5 gives row 5 / 2 - 1 = 1 and column 5 % 2 = 1, the second row's value.
        return new PanelCellAccessible(cells_, index / 2 - 1, index % 2);
    }
    int partAt(const QPoint& at) const override {
        for (int i = 0; i < partCount(); ++i)
            if (cells_->grid()->cellRect(i / 2 - 1, i % 2).contains(at)) return i;
        return -1;
    }

  private:
    PanelCells* cells_;
};

QAccessibleInterface* panelFactory(const QString&, QObject* object) {
    // PanelCells has no Q_OBJECT, so the key never carries its name and the cast has to recognise
    // it. Null leaves other objects to Qt's remaining factories.
    if (auto* cells = dynamic_cast<PanelCells*>(object)) return new PanelCellsAccessible(cells);
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PanelGrid

PanelGrid::PanelGrid(const QString& first, const QString& second, QWidget* parent)
    : QScrollArea(parent), captions_{first, second} {
    // Installed once, by the first grid; later grids share it.
    static const bool factoryInstalled = (QAccessible::installFactory(panelFactory), true);
    (void)factoryInstalled;
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(first + QStringLiteral("/") + second);
    // Must be set before setWidget(): reparenting can bring a font change, whose handler calls
    // measure(), and that reads cells_.
    cells_ = new PanelCells(this);
    setWidget(cells_);
    measure();
}

QWidget* PanelGrid::cellsWidget() const {
    return cells_;
}

int PanelGrid::rowHeight() const {
    return rowHeight_;
}

int PanelGrid::valueColumnWidth() const {
    return valueWidth_;
}

void PanelGrid::measure() {
    const QFontMetrics fm = cells_->fontMetrics();
    rowHeight_ = fm.height() + 2 * kPadY;
    int widest = fm.horizontalAdvance(captions_[1]);
    for (const auto& row : rows_) widest = std::max(widest, fm.horizontalAdvance(row.second));
    valueWidth_ = widest + 2 * kPadX;
    cells_->updateGeometry();
    cells_->update();
}

QRect PanelGrid::cellRect(int row, int column) const {
    const int h = rowHeight();
    // Capped so that in a widget narrower than the value column the first column gets width 0, not
    // a negative one.
    const int second = std::min(valueColumnWidth(), cells_->width());
    const int top = (row + 1) * h;
    if (column == 0) return QRect(0, top, cells_->width() - second, h);
    return QRect(cells_->width() - second, top, second, h);
}

void PanelGrid::setRows(const std::vector<PanelRow>& rows) {
    std::vector<std::pair<QString, QString>> next;
    next.reserve(rows.size());
    for (const PanelRow& row : rows)
        next.emplace_back(framework::qs(row.name), framework::qs(row.value));
    if (next == rows_) return;
    const bool sizeChanged = next.size() != rows_.size();
    // Collected before rows_ is overwritten, over the rows both lists have: going from 3 to 5
    // compares rows 0 to 2, and PartsChanged covers the added ones.
    std::vector<int> changed;
    for (std::size_t r = 0; r < std::min(next.size(), rows_.size()); ++r)
        if (next[r] != rows_[r]) changed.push_back(static_cast<int>(r));
    rows_ = std::move(next);
    measure();

    // Sent once the new texts and sizes are in place, as a reader may query the cell in response.
    // Both cells of a row are reported because the spoken value starts with the name.
    for (int r : changed)
        for (int c = 0; c < 2; ++c)
            framework::PaintedWidget::PartEvent(cells_, (r + 1) * 2 + c, QAccessible::NameChanged);
    if (sizeChanged) framework::PaintedWidget::PartsChanged(cells_);
}

QString PanelGrid::text(int row, int column) const {
    if (column < 0 || column > 1) return {};
    if (row == -1) return captions_[column];
    if (row < 0 || row >= rowCount()) return {};
    return column == 0 ? rows_[row].first : rows_[row].second;
}

QString PanelGrid::spokenText(int row, int column) const {
    if (row < 0) return text(row, column);
    if (row >= rowCount()) return {};
    // With first caption A, a row without a name and with value 5 reads as A, then as A：5.
    const QString name = rows_[row].first.isEmpty() ? captions_[0] : rows_[row].first;
    if (column == 0) return name;
    const QString& value = rows_[row].second;
    return value.isEmpty() ? name : name + QStringLiteral("：") + value;
}

}  // namespace korvell::shell
