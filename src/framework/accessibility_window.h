#pragma once

// What a screen reader or a UI-automation tool gets from our widgets beyond Qt's defaults: grids
// as tables of their visible columns whose check cells can be toggled, combo boxes named by
// their captions, status-bar panes that read their values.

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QModelIndex;
class QTableView;
class QToolBar;

namespace korvell::framework {

// Installs the accessibility factory for the program's grids and combo boxes. Called by every
// grid and by start-up; only the first call does anything.
void InstallAccessibility();

// The child index of a grid cell in the grid's accessible table (visible columns only, the
// header row first); -1 for a cell of a hidden column.
int GridAccessibleChild(const QTableView* view, const QModelIndex& index);

// A status-bar pane: shows value, and is read as "caption：value".
void SetPaneText(QLabel* pane, const QString& caption, const QString& value);

// Names the tool bar's own overflow button, which Qt leaves without a name.
void NameToolBarExtension(QToolBar* bar);

// One part of a widget that paints its parts itself (a cell, an entry), as a screen reader sees
// it: no object and no children of its own, its parent the widget's interface.
class PaintedPart : public QAccessibleInterface {
  public:
    explicit PaintedPart(QWidget* owner) : owner_(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

  protected:
    QWidget* owner() const { return owner_; }

  private:
    QPointer<QWidget> owner_;
};

// The accessible children of a widget that paints its parts itself (cells, entries): one
// interface per part, made on demand by `make` and registered with Qt until it is trimmed away
// or the holder goes.
class PaintedChildren {
  public:
    explicit PaintedChildren(std::function<QAccessibleInterface*(int index)> make)
        : make_(std::move(make)) {}
    ~PaintedChildren();
    PaintedChildren(const PaintedChildren&) = delete;
    PaintedChildren& operator=(const PaintedChildren&) = delete;

    QAccessibleInterface* at(int index) const;
    int indexOf(const QAccessibleInterface* child) const;
    // Drops the children from `count` on (the widget has fewer parts now).
    void trim(int count);

  private:
    std::function<QAccessibleInterface*(int)> make_;
    mutable QHash<int, QAccessible::Id> ids_;
};

}  // namespace korvell::framework
