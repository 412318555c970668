#pragma once

// The keys of the program in one place: the shortcut of every tool-bar command (by the button's
// name, the same on every screen), the key that presses a box's "..." button, and how a key is
// shown to the person (tool tip) and to a screen reader (accessible description).

#include <QKeySequence>
#include <QList>
#include <QString>
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;

namespace korvell::framework {

// One tool-bar command and its keys, the first being the one shown.
struct ToolShortcut {
    const char* name;  // the button's name, e.g. "BtnSave"
    QList<QKeySequence> keys;
};

// Every tool-bar command the program knows, in the order the bars show them.
const std::vector<ToolShortcut>& ToolShortcuts();
// The keys of the tool-bar command `name`; empty for a command the table does not know.
QList<QKeySequence> ToolShortcutKeys(const std::string& name);

// How a key reads to the person: "Ctrl+S", "F2 / Ctrl+E".
QString KeyText(const QList<QKeySequence>& keys);
// Shows the keys of a button in its tool tip ("保存 (Ctrl+S)") and its accessible description
// ("快捷键：Ctrl+S").
void ShowKeys(QAbstractButton* button, const QString& caption, const QList<QKeySequence>& keys);

// The keys of the grids and their search boxes: the search box above a list or a picker takes the
// focus on SearchBoxKey(); the grid sorts by its focused column on SortColumnKey() (again:
// the other way), as a click on the column's header does.
QKeySequence SearchBoxKey();
QKeySequence SortColumnKey();
// How the keys of a grid read to a screen reader (its accessible description): Tab past the
// last cell and Shift+Tab before the first leave the grid, Ctrl+Tab and Ctrl+Shift+Tab leave it
// from any cell; in a grid that edits, Enter commits the cell and moves on.
QString GridLeaveKeysText(bool edits);
// The main window's navigation panel folds and unfolds (menu 视图 > 显示导航栏).
QKeySequence NavigationFoldKey();
// Folds the side panels (统计信息, 预警信息) of the main window and brings them back.
QKeySequence PanelsFoldKey();

// Text typed while `list` has the focus goes to `box`, a picker's search box, which takes the
// focus: the person types a keyword without reaching for it first.
void TypeIntoSearchBox(QWidget* list, QWidget* box);

// F4 and Alt+Down in `box` press `button`, the box's "..." button, while it is enabled; the
// button's tool tip and description say so.
void BindPickerKey(QWidget* box, QAbstractButton* button);

}  // namespace korvell::framework
