#pragma once

// What a screen reader or a UI-automation tool gets from our widgets beyond Qt's defaults: grids
// as tables of their visible columns whose check cells can be toggled, combo boxes named by
// their captions, status-bar panes that read their values.

#include <QAccessible>
#include <QString>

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

}  // namespace korvell::framework
