#include "framework/widgets/accessibility_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "framework/widgets/data_grid_window.h"

namespace korvell::framework {

namespace {

// A grid cell as a screen reader sees it: no object and no children of its own.
class CellInterface : public QAccessibleInterface {
  public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
};

// ---------------------------------------------------------------------------------------------
// Grids. Qt's own table interface shows hidden columns (the id) as columns and cells, names a
// check cell by its (empty) text, and its Toggle action selects the cell instead of ticking the
// box. This one shows the visible columns only; a check cell is named by its column, reports
// whether it is ticked, and Toggle does what a click does, the row then posted as if the person
// had left it.

class GridTable;

class GridCell : public CellInterface,
                 public QAccessibleTableCellInterface,
                 public QAccessibleActionInterface {
  public:
    // row: a dataset row, or -1 for the column header; column: among the visible columns.
    GridCell(const GridTable* table, QTableView* view, int row, int column)
        : table_(table), view_(view), row_(row), column_(column) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override {
        return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface && row_ >= 0)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Table cell.
    bool isSelected() const override {
        return row_ >= 0 && view_ && view_->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    // Actions.
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override {
        return name == toggleAction() ? QStringList{QStringLiteral("Space")} : QStringList{};
    }
    // What doAction does, once the event loop runs it.
    void act(const QString& name);

  private:
    DataGrid* grid() const {
        return view_ ? qobject_cast<DataGrid*>(view_->parentWidget()) : nullptr;
    }
    int modelColumn() const;
    QModelIndex index() const;
    bool checkColumn() const;
    bool toggleable() const;

    const GridTable* table_;
    QPointer<QTableView> view_;
    int row_;
    int column_;
};

class GridTable : public QAccessibleObject, public QAccessibleTableInterface {
  public:
    explicit GridTable(QTableView* view) : QAccessibleObject(view), view_(view) {}
    ~GridTable() override {
        for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    }

    QTableView* view() const { return view_; }
    DataGrid* grid() const {
        return view_ ? qobject_cast<DataGrid*>(view_->parentWidget()) : nullptr;
    }

    // The model columns shown, in order.
    QList<int> visibleColumns() const {
        QList<int> out;
        if (!view_ || !view_->model()) return out;
        for (int c = 0; c < view_->model()->columnCount(); ++c)
            if (!view_->isColumnHidden(c)) out.push_back(c);
        return out;
    }
    int modelColumn(int visible) const {
        const QList<int> v = visibleColumns();
        return visible >= 0 && visible < v.size() ? v[visible] : -1;
    }
    int visibleOf(int modelColumn) const { return visibleColumns().indexOf(modelColumn); }

    QAccessibleInterface* cell(int row, int column) const {
        const int n = static_cast<int>(visibleColumns().size());
        if (column < 0 || column >= n || row < -1 || row >= rowCount()) return nullptr;
        const int key = (row + 1) * n + column;
        // The key depends on the column count: one cache per count.
        const qint64 cacheKey = (static_cast<qint64>(n) << 32) | static_cast<quint32>(key);
        auto it = cells_.constFind(cacheKey);
        if (it != cells_.constEnd()) return QAccessible::accessibleInterface(it.value());
        auto* iface = new GridCell(this, view_, row, column);
        cells_.insert(cacheKey, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    // QAccessibleInterface
    bool isValid() const override { return view_ && QAccessibleObject::isValid(); }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_->parentWidget()) : nullptr;
    }
    int childCount() const override {
        return (rowCount() + 1) * static_cast<int>(visibleColumns().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int n = static_cast<int>(visibleColumns().size());
        if (n == 0 || index < 0) return nullptr;
        return cell(index / n - 1, index % n);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const QAccessibleTableCellInterface* c =
            const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        const int n = static_cast<int>(visibleColumns().size());
        if (c) return (c->rowIndex() + 1) * n + c->columnIndex();
        if (child && child->role() == QAccessible::ColumnHeader) {
            for (int i = 0; i < n; ++i)
                if (cell(-1, i) == child) return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!view_) return nullptr;
        const QPoint p = view_->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex i = view_->indexAt(p);
        if (!i.isValid()) return nullptr;
        return cell(i.row(), visibleOf(i.column()));
    }
    QString text(QAccessible::Text t) const override {
        if (!view_) return {};
        return t == QAccessible::Description ? view_->accessibleDescription()
                                             : view_->accessibleName();
    }
    QRect rect() const override {
        if (!view_ || !view_->isVisible()) return {};
        return QRect(view_->mapToGlobal(QPoint(0, 0)), view_->size());
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!view_) return s;
        s.focusable = true;
        s.focused = view_->hasFocus();
        s.invisible = !view_->isVisible();
        s.disabled = !view_->isEnabled();
        s.multiSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return cell(row, column); }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> out;
        if (!view_) return out;
        for (const QModelIndex& i : view_->selectionModel()->selectedIndexes()) {
            const int v = visibleOf(i.column());
            if (v >= 0) out.push_back(cell(i.row(), v));
        }
        return out;
    }
    QString columnDescription(int column) const override {
        const int c = modelColumn(column);
        return c < 0 ? QString() : view_->model()->headerData(c, Qt::Horizontal).toString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return static_cast<int>(visibleColumns().size()); }
    int rowCount() const override {
        return view_ && view_->model() ? view_->model()->rowCount() : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> out;
        if (!view_) return out;
        for (const QModelIndex& i : view_->selectionModel()->selectedRows()) out.push_back(i.row());
        return out;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return view_ && view_->selectionModel()->isRowSelected(row, QModelIndex());
    }
    // Selecting a row makes it the grid's focused row, as a click does; what the screen does on
    // that runs from the event loop, so that the caller is answered at once.
    bool selectRow(int row) override {
        if (!view_ || row < 0 || row >= rowCount()) return false;
        const int column = modelColumn(0);
        if (column < 0) return false;
        QTimer::singleShot(0, view_, [view = view_, row, column] {
            if (!view || row >= view->model()->rowCount()) return;
            view->selectionModel()->setCurrentIndex(
                view->model()->index(row, column),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        });
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

  private:
    QPointer<QTableView> view_;
    mutable QHash<qint64, QAccessible::Id> cells_;
};

bool GridCell::isValid() const {
    if (!view_ || !view_->model()) return false;
    if (row_ >= table_->rowCount()) return false;
    return modelColumn() >= 0;
}

QWindow* GridCell::window() const {
    return table_->window();
}

QAccessibleInterface* GridCell::parent() const {
    return const_cast<GridTable*>(table_);
}

QAccessibleInterface* GridCell::table() const {
    return const_cast<GridTable*>(table_);
}

int GridCell::modelColumn() const {
    return table_->modelColumn(column_);
}

QModelIndex GridCell::index() const {
    if (!view_ || row_ < 0) return {};
    return view_->model()->index(row_, modelColumn());
}

bool GridCell::checkColumn() const {
    DataGrid* g = grid();
    const int c = modelColumn();
    if (!g || c < 0 || c >= static_cast<int>(g->gridSpec().columns.size())) return false;
    return g->gridSpec().columns[static_cast<std::size_t>(c)].checkBox;
}

bool GridCell::toggleable() const {
    return row_ >= 0 && checkColumn() && (index().flags() & Qt::ItemIsUserCheckable) &&
           view_->isEnabled();
}

QString GridCell::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    const QString caption =
        view_->model()->headerData(modelColumn(), Qt::Horizontal, Qt::DisplayRole).toString();
    if (row_ < 0) return t == QAccessible::Name ? caption : QString();
    switch (t) {
        case QAccessible::Name:
            // A check cell shows no text: it is called by its column, its state says the rest.
            return checkColumn() ? caption : index().data(Qt::DisplayRole).toString();
        case QAccessible::Description:
            return caption;
        default:
            return {};
    }
}

QRect GridCell::rect() const {
    if (!isValid()) return {};
    QRect r;
    if (row_ < 0) {
        QHeaderView* h = view_->horizontalHeader();
        const int c = modelColumn();
        r = QRect(h->sectionViewportPosition(c), 0, h->sectionSize(c), h->height());
        return QRect(h->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    r = view_->visualRect(index());
    return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::State GridCell::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    if (row_ < 0) return s;
    const QModelIndex i = index();
    const QRect visible = view_->viewport()->rect();
    s.invisible = !view_->isVisible() || !visible.intersects(view_->visualRect(i));
    s.selectable = true;
    s.focusable = true;
    s.selected = view_->selectionModel()->isSelected(i);
    // The current cell is focused only while the grid itself has the focus.
    s.focused = view_->hasFocus() && view_->currentIndex() == i;
    s.multiSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
    if (checkColumn()) {
        s.checkable = true;
        s.checked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        s.readOnly = !toggleable();
    } else {
        s.readOnly = !(i.flags() & Qt::ItemIsEditable);
    }
    return s;
}

QList<QAccessibleInterface*> GridCell::columnHeaderCells() const {
    if (QAccessibleInterface* h = table_->cell(-1, column_)) return {h};
    return {};
}

QStringList GridCell::actionNames() const {
    if (!isValid() || row_ < 0) return {};
    QStringList names{setFocusAction()};
    if (toggleable()) names.prepend(toggleAction());
    return names;
}

void GridCell::doAction(const QString& name) {
    if (!isValid() || row_ < 0 || !actionNames().contains(name)) return;
    // The caller is answered at once; the click's work runs from the event loop (it may open
    // a message or a dialog).
    QTimer::singleShot(0, view_, [view = view_, row = row_, column = column_, name] {
        QAccessibleInterface* table = view ? QAccessible::queryAccessibleInterface(view) : nullptr;
        QAccessibleTableInterface* t = table ? table->tableInterface() : nullptr;
        if (auto* cell = t ? dynamic_cast<GridCell*>(t->cellAt(row, column)) : nullptr)
            cell->act(name);
    });
}

void GridCell::act(const QString& name) {
    if (!isValid() || row_ < 0) return;
    const QModelIndex i = index();
    // As a click: the cell becomes the grid's current one first (leaving another row posts it).
    view_->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (name != toggleAction() || !toggleable()) return;
    const bool on = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (!view_->model()->setData(i, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole)) return;
    // Nobody leaves the row after an action: it is posted now, as leaving it would.
    if (DataGrid* g = grid()) g->postPending();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// ---------------------------------------------------------------------------------------------
// Combo boxes. On Unix Qt names a combo box by its current item, so that after a choice it
// cannot be found by its caption; here the caption (accessible name) is its name, the current
// item its value and its text (open, closed or disabled), and its list of items its one child.

class NamedComboBox : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The list of items: it lives in a popup window, which Qt's widget walk leaves out.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        QAbstractItemView* view = box()->view();
        if (index != 0 || !view) return nullptr;
        // The list is called by the box's caption.
        if (view->accessibleName().isEmpty() && !widget()->accessibleName().isEmpty())
            view->setAccessibleName(widget()->accessibleName());
        return QAccessible::queryAccessibleInterface(view);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return box()->view() && child && child->object() == box()->view() ? 0 : -1;
    }

    // The current item as read-only text.
    QString current() const {
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text()
                                                        : box()->currentText();
    }
    void addSelection(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }
    int cursorPosition() const override { return 0; }
    QRect characterRect(int) const override { return {}; }
    int selectionCount() const override { return 0; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    QString text(int start, int end) const override {
        const QString t = current();
        start = qBound(0, start, static_cast<int>(t.size()));
        end = end < 0 ? static_cast<int>(t.size()) : qBound(start, end, static_cast<int>(t.size()));
        return t.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(current().size()); }
    void removeSelection(int) override {}
    void setCursorPosition(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                const QString name = widget()->accessibleName();
                return name.isEmpty() ? box()->currentText() : name;
            }
            case QAccessible::Value:
                return current();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = box()->isEditable();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction()) {
            if (box()->isEnabled()) box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// ---------------------------------------------------------------------------------------------
// Tool buttons. Qt's own interface clicks a tool button inside the accessible Press, so that a
// command that opens a modal dialog (增加, a "..." picker) leaves the caller without an answer
// until the dialog closes. Here Press and Toggle queue the click, as Qt does for push buttons.

class QueuedToolButton : public QAccessibleWidget {
  public:
    explicit QueuedToolButton(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::PushButton) {}

    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        QString str;
        if (t == QAccessible::Name) {
            str = button()->accessibleName();
            if (str.isEmpty()) str = button()->text();
            if (str.isEmpty()) str = button()->toolTip();
            str.remove(QLatin1Char('&'));
            return str;
        }
        if (t == QAccessible::Accelerator) {
            const QKeySequence key = button()->shortcut();
            return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        if (button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override {
        if (!button()->isEnabled()) return {};
        QStringList names{pressAction()};
        if (button()->isCheckable()) names << toggleAction();
        return names;
    }
    void doAction(const QString& name) override {
        if (!button()->isEnabled() || !actionNames().contains(name)) return;
        QTimer::singleShot(0, button(), [b = QPointer<QToolButton>(button())] {
            if (b && b->isEnabled()) b->click();
        });
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name != pressAction()) return {};
        const QString keys = button()->property("keys").toString();
        return keys.isEmpty() ? QStringList{} : keys.split(QStringLiteral(" / "));
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* view = qobject_cast<QTableView*>(object)) {
        if (qobject_cast<DataGrid*>(view->parentWidget())) return new GridTable(view);
        return nullptr;
    }
    if (auto* box = qobject_cast<QComboBox*>(object)) return new NamedComboBox(box);
    // A button with a menu keeps Qt's interface, which opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(object); button && !button->menu())
        return new QueuedToolButton(button);
    return nullptr;
}

}  // namespace

int GridAccessibleChild(const QTableView* view, const QModelIndex& index) {
    if (!view || !view->model() || !index.isValid() || view->isColumnHidden(index.column()))
        return -1;
    int visible = 0, before = 0;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        if (c < index.column()) ++before;
        ++visible;
    }
    return (index.row() + 1) * visible + before;
}

void InstallAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(factory);
}

void SetPaneText(QLabel* pane, const QString& caption, const QString& value) {
    if (pane->text() != value) pane->setText(value);
    const QString name = value.isEmpty() ? caption : caption + QStringLiteral("：") + value;
    if (pane->accessibleName() != name) pane->setAccessibleName(name);
}

void NameToolBarExtension(QToolBar* bar) {
    // Shown when the buttons do not fit: it opens the rest.
    for (QToolButton* b : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"),
                                                          Qt::FindDirectChildrenOnly))
        b->setAccessibleName(QStringLiteral("更多按钮"));
}

}  // namespace korvell::framework
