#pragma once

// What a screen reader or a UI-automation tool gets from our widgets beyond Qt's defaults: grids
// as tables of their visible columns whose check cells can be toggled, combo boxes named by
// their captions, status-bar panes that read their values.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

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

// A status-bar pane or a label that shows a value: shows value, and is read as "caption：value"
// (as "caption" while it shows nothing).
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

// The interface of a widget that paints its parts itself: its children are the parts, each
// made on demand by makePart and registered with Qt until the widget has fewer parts.
class PaintedWidget : public QAccessibleWidget {
  public:
    PaintedWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
    ~PaintedWidget() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Tells a screen reader that the parts of `widget` (whose interface is a PaintedWidget) were
    // made again: those beyond the new count go, and the children are to be read again.
    static void PartsChanged(QWidget* widget);
    // Tells a screen reader of `what` (a name change, the focus) on part `index` of `widget`.
    static void PartEvent(QWidget* widget, int index, QAccessible::Event what);

  protected:
    virtual int partCount() const = 0;
    virtual QAccessibleInterface* makePart(int index) const = 0;
    // The part at `at` in the widget's coordinates; -1 for none.
    virtual int partAt(const QPoint& at) const = 0;

  private:
    mutable QHash<int, QAccessible::Id> ids_;
};

}  // namespace korvell::framework
