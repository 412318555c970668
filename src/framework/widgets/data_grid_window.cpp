#include "framework/widgets/data_grid_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCollator>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/screen.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/handler_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/layout_memory_window.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool isNumber(const db::Value& v) {
    return v.kind() == db::Value::Kind::Int || v.kind() == db::Value::Kind::Float;
}

Qt::Alignment toQt(Align a) {
    switch (a) {
        case Align::Center:
            return Qt::AlignCenter;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Texts in the order of the system's collation for Chinese (pinyin) when it has one; else none,
// and the grid sorts texts by code point. 安 (an) comes before 北 (bei) in pinyin, after it in
// code points.
RowView::TextOrder collatedTextOrder() {
    static const bool pinyin = [] {
        QCollator probe(QLocale(QLocale::Chinese, QLocale::China));
        return probe.compare(QStringLiteral("安"), QStringLiteral("北")) < 0;
    }();
    if (!pinyin) return {};
    return [](const std::vector<std::string>& texts) {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const std::string& t : texts) keys.push_back(collator.sortKey(qs(t)));
        std::vector<int> order(texts.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
        });
        std::vector<int> ranks(texts.size());
        int rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const auto at = static_cast<std::size_t>(order[i]);
            if (i > 0 && keys[at].compare(keys[static_cast<std::size_t>(order[i - 1])]) != 0)
                ++rank;
            ranks[at] = rank;
        }
        return ranks;
    };
}

// At most this many bytes of a text show in a cell.
constexpr std::size_t kShownTextBytes = 1024;

// The value typed into a cell, as the field's kind wants it; nothing for a number a person may
// not enter (see AdmissibleNumber).
std::optional<db::Value> typedValue(const QVariant& input, db::Value::Kind kind) {
    QString text = input.toString().trimmed();
    if (text.isEmpty()) return db::Value();
    switch (kind) {
        case db::Value::Kind::Int: {
            bool ok = false;
            qlonglong n = text.toLongLong(&ok);
            if (ok && AdmissibleNumber(static_cast<double>(n)))
                return db::Value(static_cast<std::int64_t>(n));
            double d = text.toDouble(&ok);
            if (ok) return AdmissibleNumber(d) ? std::optional(db::Value(d)) : std::nullopt;
            break;
        }
        case db::Value::Kind::Float: {
            bool ok = false;
            double d = QString(text).remove(',').toDouble(&ok);
            if (ok) return AdmissibleNumber(d) ? std::optional(db::Value(d)) : std::nullopt;
            break;
        }
        case db::Value::Kind::Date: {
            db::DateTime dt = db::DateTime::parse(text.toStdString());
            if (dt.valid()) return db::Value(dt);
            break;
        }
        default:
            break;
    }
    return db::Value(text.toStdString());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GridTableModel

GridTableModel::GridTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int GridTableModel::datasetRows() const {
    return query_ && query_->active() ? query_->fetchedCount() : 0;
}

// Has the dataset read at least upTo rows (or all it has); the rows now available, at most upTo.
int GridTableModel::obtain(int upTo) const {
    if (!query_ || !query_->active()) return 0;
    while (query_->fetchedCount() < upTo && !query_->allFetched())
        query_->fetchMore(upTo - query_->fetchedCount());
    return std::min(upTo, query_->fetchedCount());
}

void GridTableModel::setSpec(const GridSpec& gridSpec) {
    beginResetModel();
    // A sort stays on its field when the new columns still show it.
    const int sorted = view_.sortColumn();
    const std::string sortField = sorted >= 0 && sorted < static_cast<int>(spec_.columns.size())
                                      ? spec_.columns[static_cast<std::size_t>(sorted)].field
                                      : std::string();
    int column = -1;
    for (std::size_t c = 0; c < gridSpec.columns.size() && column < 0 && !sortField.empty(); ++c)
        if (!gridSpec.columns[c].hidden && sameName(gridSpec.columns[c].field, sortField))
            column = static_cast<int>(c);
    view_.setSort(column, view_.ascending());
    spec_ = gridSpec;
    fields_.clear();
    fetched_ = 0;
    endResetModel();
    reload();
}

void GridTableModel::reload() {
    beginResetModel();
    fields_.assign(spec_.columns.size(), -1);
    if (query_ && query_->active()) {
        for (std::size_t c = 0; c < spec_.columns.size(); ++c)
            for (int f = 0; f < query_->fieldCount(); ++f)
                if (sameName(query_->fieldName(f), spec_.columns[c].field)) {
                    fields_[c] = f;
                    break;
                }
    }
    view_.invalidate();
    if (view_.active())
        computeView();
    else
        fetched_ = obtain(kChunk);
    endResetModel();
}

void GridTableModel::computeView() {
    if (query_ && query_->active()) query_->recordCount();  // reads every row
    fetched_ = datasetRows();
    if (query_)
        view_.apply(spec_, *query_);
    else
        view_.invalidate();
}

void GridTableModel::recomputeView() {
    beginResetModel();
    view_.invalidate();
    if (view_.active())
        computeView();
    else
        fetched_ = std::min(fetched_, datasetRows());
    endResetModel();
}

void GridTableModel::setSort(int column, bool ascending) {
    beginResetModel();
    view_.setSort(column, ascending);
    if (view_.active())
        computeView();
    else
        fetched_ = std::min(fetched_, datasetRows());
    endResetModel();
}

bool GridTableModel::setFilter(const std::string& text) {
    const bool wasActive = view_.active();
    if (!view_.setFilter(text)) return false;
    beginResetModel();
    if (view_.active())
        computeView();
    else if (wasActive)
        fetched_ = datasetRows();  // every row was read for the filter: show them all
    endResetModel();
    return true;
}

int GridTableModel::datasetRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    return view_.datasetRow(row);
}

int GridTableModel::shownRow(int row) const {
    if (row < 0) return -1;
    if (view_.active()) return view_.shownRow(row);
    // Shown once fetched (ensureFetched).
    return row < datasetRows() ? row : -1;
}

std::vector<int> GridTableModel::shownRows() const {
    if (view_.active()) return view_.rows();
    std::vector<int> rows(static_cast<std::size_t>(datasetRows()));
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    return rows;
}

void GridTableModel::ensureFetched(int row) {
    if (view_.active() || row < fetched_) return;
    int upTo = obtain((row / kChunk + 1) * kChunk);
    if (upTo <= fetched_) return;
    beginInsertRows({}, fetched_, upTo - 1);
    fetched_ = upTo;
    endInsertRows();
}

int GridTableModel::fieldIndex(int column) const {
    if (column < 0 || column >= static_cast<int>(fields_.size())) return -1;
    return fields_[column];
}

bool GridTableModel::columnEditable(int column) const {
    if (column < 0 || column >= static_cast<int>(spec_.columns.size())) return false;
    return !spec_.columns[column].readOnly && fieldIndex(column) >= 0;
}

bool GridTableModel::anyEditable() const {
    for (int c = 0; c < static_cast<int>(spec_.columns.size()); ++c)
        if (columnEditable(c)) return true;
    return false;
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (view_.active()) return std::min(view_.size(), datasetRows());
    return std::min(fetched_, datasetRows());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(spec_.columns.size());
}

bool GridTableModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !query_ || !query_->active() || view_.active()) return false;
    return fetched_ < query_->fetchedCount() || !query_->allFetched();
}

void GridTableModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || view_.active()) return;
    int upTo = obtain(fetched_ + kChunk);
    if (upTo <= fetched_) return;
    beginInsertRows({}, fetched_, upTo - 1);
    fetched_ = upTo;
    endInsertRows();
}

const db::Value* GridTableModel::valueAt(int row, int column) const {
    int f = fieldIndex(column);
    if (f < 0 || row < 0 || row >= datasetRows()) return nullptr;
    return &query_->cell(row, f);
}

QString GridTableModel::displayText(int row, int column) const {
    return cellText(datasetRow(row), column);
}

QString GridTableModel::cellText(int row, int column) const {
    int f = fieldIndex(column);
    if (f < 0 || row < 0 || row >= datasetRows()) return {};
    const GridColumn& col = spec_.columns[column];
    // The row being edited shows the values typed so far.
    bool editing = (query_->state() == db::Query::State::Edit) && query_->recNo() == row;
    const db::Value edited = editing ? query_->field(f).value() : db::Value();
    const db::Value& v = editing ? edited : query_->cell(row, f);
    // A cell shows the beginning of a very long text: a column shows no more than 600 pixels
    // of it, and laying out (or measuring) megabytes of text on every paint would stall the
    // screen or exhaust its memory.
    if (const std::string* t = v.textIf(); t && t->size() > kShownTextBytes) {
        std::size_t cut = kShownTextBytes;
        while (cut > 0 && (static_cast<unsigned char>((*t)[cut]) & 0xC0) == 0x80) --cut;
        return qs(t->substr(0, cut)) + QChar(0x2026);
    }
    return qs(GridCellText(col, v));
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = datasetRow(index.row());
    const int column = index.column();
    if (row < 0 || column >= static_cast<int>(spec_.columns.size())) return {};
    const GridColumn& col = spec_.columns[column];
    switch (role) {
        case Qt::DisplayRole:
            if (col.checkBox) return {};
            return cellText(row, column);
        case Qt::EditRole: {
            const db::Value* v = valueAt(row, column);
            if (!v) return {};
            if (v->kind() == db::Value::Kind::Date) return qs(v->asDate().toString());
            return qs(v->asString());
        }
        case Qt::CheckStateRole: {
            if (!col.checkBox) return {};
            int f = fieldIndex(column);
            if (f < 0 || row >= datasetRows()) return Qt::Unchecked;
            bool editing = query_->state() == db::Query::State::Edit && query_->recNo() == row;
            bool on = editing ? query_->field(f).asBool() : query_->cell(row, f).asBool();
            return on ? Qt::Checked : Qt::Unchecked;
        }
        case Qt::TextAlignmentRole: {
            if (col.checkBox) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
            const db::Value* v = valueAt(row, column);
            if (v && isNumber(*v))
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        case Qt::BackgroundRole:
            if (spec_.cellColour) {
                if (auto rgb = spec_.cellColour(row, column)) return QColor(QRgb(*rgb));
            }
            return {};
        default:
            return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) return section + 1;
        return {};
    }
    if (section < 0 || section >= static_cast<int>(spec_.columns.size())) return {};
    const GridColumn& col = spec_.columns[section];
    if (role == Qt::DisplayRole) return qs(col.caption);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(toQt(col.headerAlign));
    if (role == Qt::ToolTipRole && sortOffered_) {
        if (view_.sortColumn() != section) return QStringLiteral("单击按此列排序");
        return view_.ascending() ? QStringLiteral("已按此列升序排列，单击改为降序")
                                 : QStringLiteral("已按此列降序排列，单击改为升序");
    }
    return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (columnEditable(index.column())) {
        if (spec_.columns[index.column()].checkBox)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !columnEditable(index.column())) return false;
    const GridColumn& col = spec_.columns[index.column()];
    if (col.checkBox != (role == Qt::CheckStateRole)) return false;
    if (!col.checkBox && role != Qt::EditRole) return false;
    const int row = datasetRow(index.row());
    if (row < 0) return false;
    const int f = fieldIndex(index.column());
    bool written = false;
    auto write = [&] {
        db::Query& q = *query_;
        bool busy = q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert;
        if (busy && q.recNo() != row) q.post();
        q.moveTo(row);
        q.edit();
        std::optional<db::Value> v = col.checkBox ? db::Value(value.toInt() == Qt::Checked ? 1 : 0)
                                                  : typedValue(value, q.fieldKind(f));
        if (!v) return;  // refused: the cell keeps its value
        q.setField(q.fieldName(f), std::move(*v));
        written = true;
    };
    if (guard)
        guard(write);
    else
        write();
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    if (written && afterWrite) afterWrite(row);
    return written;
}

// ---------------------------------------------------------------------------------------------
// CheckBoxDelegate: a flag column's box centred in its cell; a click anywhere in the cell or the
// space bar toggles it when the column may be edited.

class CheckBoxDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        QStyleOptionViewItem box(option);
        box.rect = checkRect(option);
        box.state &= ~QStyle::State_HasFocus;
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On
                                                                           : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            toggle =
                me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true;  // no second toggle
        } else if (event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        }
        if (!toggle) return false;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

  private:
    static QRect checkRect(const QStyleOptionViewItem& option) {
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        QStyleOptionButton probe;
        QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &probe, widget);
        r.moveCenter(option.rect.center());
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// GridFooter: the sums under the columns, painted at the header sections' positions so that
// they follow resizing and horizontal scrolling.

class GridFooter : public QWidget {
  public:
    GridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

    QSize sizeHint() const override {
        return {100, grid_->view()->verticalHeader()->defaultSectionSize() + 2};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QHeaderView* h = grid_->view()->horizontalHeader();
        const int offset =
            grid_->view()->frameWidth() + (grid_->view()->verticalHeader()->isVisible()
                                               ? grid_->view()->verticalHeader()->width()
                                               : 0);
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c)) continue;
            QString text = grid_->footerText(c);
            if (text.isEmpty()) continue;
            QRect r(offset + h->sectionViewportPosition(c), 1, h->sectionSize(c), height() - 1);
            p.drawText(r.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

  private:
    DataGrid* grid_;
};

// ---------------------------------------------------------------------------------------------
// GridView: the table view, telling accessibility tools about focus and selection by the cells
// of the grid's accessible table (which leaves hidden columns out); QTableView counts every
// column, which would point a screen reader at the neighbouring cell.
//
// Its keys (GridLeaveKeysText): Tab and Shift+Tab go from cell to cell and leave the grid past
// the last cell and before the first one instead of wrapping round; Ctrl+Tab and Ctrl+Shift+Tab
// leave it from any cell, also while a cell is being typed into. In a grid that edits, Enter
// commits the cell and moves on as a spreadsheet does: down, and from the last row to the top
// of the next column that can be edited.

class GridView : public QTableView {
  public:
    using QTableView::QTableView;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        if ((action == MoveNext || action == MovePrevious) && current.isValid() &&
            atEnd(current, action == MoveNext))
            return current;  // no wrapping round: the key leaves the grid
        return QTableView::moveCursor(action, modifiers);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab (from the view or a cell's editor): the frame's child-window
    // area takes them application-wide to switch windows, so they are caught before it while a
    // grid has the focus.
    void focusInEvent(QFocusEvent* event) override {
        qApp->installEventFilter(&leaveKeys());  // again: the last one installed acts first
        QTableView::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier && editTriggers() != NoEditTriggers &&
            currentIndex().isValid()) {
            moveOnAfterEnter();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        const QModelIndex current = currentIndex();
        if ((hint == QAbstractItemDelegate::EditNextItem ||
             hint == QAbstractItemDelegate::EditPreviousItem) &&
            current.isValid() && atEnd(current, hint == QAbstractItemDelegate::EditNextItem)) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            leave(hint == QAbstractItemDelegate::EditNextItem);
            return;
        }
        QTableView::closeEditor(editor, hint);
        // Enter in the editor (the delegate submits then): on to the next cell.
        if (hint == QAbstractItemDelegate::SubmitModelCache && current.isValid())
            moveOnAfterEnter();
    }

  private:
    class LeaveKeys : public QObject {
      public:
        using QObject::QObject;

      protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::KeyPress) return false;
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) ||
                !(key->modifiers() & Qt::ControlModifier))
                return false;
            // The view itself, or a cell editor inside its viewport.
            auto* widget = qobject_cast<QWidget*>(watched);
            for (int up = 0; widget && up < 3; ++up, widget = widget->parentWidget()) {
                if (auto* view = dynamic_cast<GridView*>(widget)) {
                    view->leaveFrom(
                        static_cast<QWidget*>(watched),
                        key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                    return true;
                }
            }
            return false;
        }
    };
    static LeaveKeys& leaveKeys() {
        static QPointer<LeaveKeys> keys;
        if (!keys) keys = new LeaveKeys(qApp);
        return *keys;
    }
    void leaveFrom(QWidget* receiver, bool forward) {
        if (receiver != this && isAncestorOf(receiver) && state() == EditingState) {
            if (QAbstractItemDelegate* d = itemDelegateForIndex(currentIndex()))
                emit d->commitData(receiver);
            QTableView::closeEditor(receiver, QAbstractItemDelegate::NoHint);
        }
        leave(forward);
    }
    // The first (or last) visible column, by the order the header shows them.
    int edgeColumn(bool last) const {
        const QHeaderView* h = horizontalHeader();
        const int n = h->count();
        for (int i = 0; i < n; ++i) {
            const int logical = h->logicalIndex(last ? n - 1 - i : i);
            if (!isColumnHidden(logical)) return logical;
        }
        return -1;
    }
    // The last cell for Tab, the first for Shift+Tab.
    bool atEnd(const QModelIndex& index, bool forward) const {
        const int rows = model() ? model()->rowCount() : 0;
        return index.row() == (forward ? rows - 1 : 0) && index.column() == edgeColumn(forward);
    }
    // Gives the focus to the next (or previous) control of the window, as Tab does outside a
    // grid.
    void leave(bool forward) {
        setFocus(Qt::OtherFocusReason);
        QAbstractScrollArea::focusNextPrevChild(forward);
    }
    void moveOnAfterEnter() {
        const QModelIndex current = currentIndex();
        QModelIndex next;
        if (current.row() + 1 < model()->rowCount()) {
            next = model()->index(current.row() + 1, current.column());
        } else {
            const QHeaderView* h = horizontalHeader();
            for (int v = h->visualIndex(current.column()) + 1; v < h->count() && !next.isValid();
                 ++v) {
                const QModelIndex top = model()->index(0, h->logicalIndex(v));
                if (!isColumnHidden(top.column()) && (model()->flags(top) & Qt::ItemIsEditable))
                    next = top;
            }
        }
        if (next.isValid()) setCurrentIndex(next);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (QAccessible::isActive() && current.isValid()) tell(QAccessible::Focus, current);
        QAbstractItemView::currentChanged(current, previous);
    }
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override {
        if (QAccessible::isActive()) {
            tell(QAccessible::SelectionAdd, firstShown(selected));
            tell(QAccessible::SelectionRemove, firstShown(deselected));
        }
        QAbstractItemView::selectionChanged(selected, deselected);
    }

  private:
    QModelIndex firstShown(const QItemSelection& selection) const {
        for (const QModelIndex& i : selection.indexes())
            if (!isColumnHidden(i.column())) return i;
        return {};
    }
    void tell(QAccessible::Event type, const QModelIndex& index) {
        const int child = GridAccessibleChild(this, index);
        if (child < 0) return;
        QAccessibleEvent event(this, type);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }
};

// ---------------------------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), view_(new GridView(this)), model_(new GridTableModel(this)) {
    InstallAccessibility();
    footer_ = new GridFooter(this);
    checkBoxes_ = new CheckBoxDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    footer_->hide();

    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->setAlternatingRowColors(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setSectionsMovable(false);
    view_->installEventFilter(this);

    model_->guard = [this](const std::function<void()>& work) { report(work); };
    model_->afterWrite = [this](int) {
        if (hasFooter()) {
            recomputeSums();
            footer_->update();
        }
    };

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::onCurrentChanged);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        const int row = model_->datasetRow(i.row());
        if (row >= 0) emit rowActivated(row);
    });
    // A click on another row was told when the row changed; one on the current row is told here.
    view_->viewport()->installEventFilter(this);
    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.row() == currentAtPress_) {
            const int row = model_->datasetRow(i.row());
            if (row >= 0) emit rowChosen(row);
        }
    });
    QHeaderView* h = view_->horizontalHeader();
    h->viewport()->installEventFilter(this);
    model_->setTextOrder(collatedTextOrder());
    h->setSortIndicator(-1, Qt::AscendingOrder);
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(h, &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(h, &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (sizing_ || column < 0) return;
        if (static_cast<std::size_t>(column) >= userSized_.size())
            userSized_.resize(static_cast<std::size_t>(column) + 1, false);
        userSized_[static_cast<std::size_t>(column)] = true;
        // Remembered when the person dragged it (the mouse is down on the header), not when a
        // screen set it.
        const QString key = layoutKey_;
        const GridSpec& gridSpec = model_->gridSpec();
        if (headerPressed_ && !key.isEmpty() &&
            column < static_cast<int>(gridSpec.columns.size()) && !view_->isColumnHidden(column) &&
            view_->columnWidth(column) > 0)
            layout::SetValue(key + layout::KeyPart(qs(gridSpec.columns[column].caption)),
                             view_->columnWidth(column));
    });
    connect(h, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_,
            qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() = default;

void DataGrid::setQuery(db::Query* query) {
    model_->setQuery(query);
    model_->reload();
}

void DataGrid::report(const std::function<void()>& work) {
    if (dialogs_) {
        CallHandler(*dialogs_, work);
        return;
    }
    try {
        work();
    } catch (...) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(), qs(CurrentErrorText()));
    }
}

void DataGrid::rebuild(const GridSpec& gridSpec) {
    // Whatever happens below, the cursor and the painting come back.
    struct Restore {
        DataGrid* grid;
        ~Restore() {
            grid->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    Restore restore{this};
    syncing_ = true;
    model_->setSpec(gridSpec);
    syncing_ = false;
    // The sums first: a fitted column is as wide as its sum too.
    recomputeSums();
    applyColumns();
    syncFromDataset();
}

void DataGrid::rebuild() {
    rebuild(GridSpec(model_->gridSpec()));
}

void DataGrid::applyColumns() {
    const GridSpec& gridSpec = model_->gridSpec();
    userSized_.assign(gridSpec.columns.size(), false);
    sizing_ = true;
    view_->setSelectionMode(gridSpec.multiSelect ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    view_->setEditTriggers(model_->anyEditable() ? QAbstractItemView::DoubleClicked |
                                                       QAbstractItemView::EditKeyPressed |
                                                       QAbstractItemView::AnyKeyPressed
                                                 : QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < static_cast<int>(gridSpec.columns.size()); ++c) {
        const GridColumn& col = gridSpec.columns[c];
        view_->setItemDelegateForColumn(c, col.checkBox ? checkBoxes_ : nullptr);
        view_->setColumnHidden(c, col.hidden);
        if (col.width > 0 && !gridSpec.fitToContents)
            view_->setColumnWidth(c, col.width);
        else
            fitColumn(c);
    }
    sizing_ = false;
    bool footer = hasFooter();
    footer_->setVisible(footer);
    applyRememberedWidths();
    // An edited grid keeps its rows where they are: a sort is for reading.
    if (!sortable() && sortColumn() >= 0) model_->setSort(-1, true);
    showSortIndicator();
}

QString DataGrid::layoutKey() const {
    // Found once, while the screen is there (a screen's window outlives its model briefly).
    if (!layoutKey_.isEmpty()) return layoutKey_;
    const ScreenWindow* screen = nullptr;
    for (QWidget* w = parentWidget(); w && !screen; w = w->parentWidget())
        screen = dynamic_cast<const ScreenWindow*>(w);
    if (!screen) return {};
    QString name = view_->accessibleName();
    if (name.isEmpty()) name = objectName();
    auto* host = const_cast<ScreenWindow*>(screen);
    if (auto* child = dynamic_cast<ChildWindow*>(host); child && child->detached()) return {};
    layoutKey_ = QStringLiteral("grid/") + layout::KeyPart(qs(host->screenModel().screenClass())) +
                 QLatin1Char('/') + layout::KeyPart(name) + QLatin1Char('/');
    return layoutKey_;
}

void DataGrid::applyRememberedWidths() {
    const QString key = layoutKey();
    if (key.isEmpty()) return;
    const GridSpec& gridSpec = model_->gridSpec();
    sizing_ = true;
    for (int c = 0; c < static_cast<int>(gridSpec.columns.size()); ++c) {
        if (gridSpec.columns[c].hidden) continue;
        const QVariant width =
            layout::Value(key + layout::KeyPart(qs(gridSpec.columns[c].caption)));
        if (!width.isValid() || width.toInt() <= 0) continue;
        view_->setColumnWidth(c, width.toInt());
        userSized_[static_cast<std::size_t>(c)] = true;
    }
    sizing_ = false;
}

void DataGrid::setSortable(bool sortable) {
    sortable_ = sortable;
    if (!this->sortable() && sortColumn() >= 0) sortBy(-1);
    showSortIndicator();
}

bool DataGrid::sortable() const {
    return sortable_ && !model_->anyEditable();
}

void DataGrid::showSortIndicator() {
    QHeaderView* h = view_->horizontalHeader();
    const bool on = sortable();
    model_->setSortOffered(on);
    h->setSortIndicatorShown(on);
    h->setSortIndicator(on ? sortColumn() : -1,
                        sortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    h->setAccessibleDescription(on ? QStringLiteral("单击列标题按该列排序，再次单击反向；") +
                                         SortColumnKey().toString(QKeySequence::NativeText) +
                                         QStringLiteral(" 按当前列排序")
                                   : QString());
}

void DataGrid::onHeaderClicked(int column) {
    if (!sortable()) {
        showSortIndicator();
        return;
    }
    sortBy(column, column == sortColumn() ? !sortAscending() : true);
}

void DataGrid::sortBy(int column, bool ascending) {
    if (column >= model_->columnCount()) return;
    if (!postPending()) return;
    syncing_ = true;
    model_->setSort(column, ascending);
    syncing_ = false;
    afterViewChange();
}

void DataGrid::setFilterText(const QString& text) {
    if (text.toStdString() == model_->rowView().filterText()) return;
    if (!postPending()) return;
    syncing_ = true;
    const bool changed = model_->setFilter(text.toStdString());
    syncing_ = false;
    if (changed) afterViewChange();
}

QString DataGrid::filterText() const {
    return qs(model_->rowView().filterText());
}

bool DataGrid::filterHidesAll() const {
    return model_->rowView().filtered() && model_->rowCount() == 0 && query() &&
           query()->active() && query()->fetchedCount() > 0;
}

void DataGrid::afterViewChange() {
    db::Query* q = query();
    int moved = -1;
    if (q && q->active() && model_->rowCount() > 0 && model_->shownRow(q->recNo()) < 0) {
        moved = model_->datasetRow(0);
        q->moveTo(moved);
    }
    if (model_->rowCount() == 0) view_->selectionModel()->clearCurrentIndex();
    syncFromDataset();
    recomputeSums();
    footer_->update();
    showSortIndicator();
    if (moved >= 0) {
        emit currentRowChanged(moved);
        emit rowChosen(moved);
    }
    emit shownRowsChanged();
}

// Fit to the header and the rows in view (never every row: a list may hold 100,000 of them).
void DataGrid::fitColumn(int column) {
    const GridSpec& gridSpec = model_->gridSpec();
    const QFontMetrics cellFm = view_->fontMetrics();
    const QFontMetrics headFm = view_->horizontalHeader()->fontMetrics();
    int width = headFm.horizontalAdvance(qs(gridSpec.columns[column].caption)) + 16;
    if (gridSpec.columns[column].checkBox) width = std::max(width, 28);
    int rows = model_->rowCount();
    int rowHeight = std::max(1, view_->verticalHeader()->defaultSectionSize());
    int top = std::max(0, view_->rowAt(0));
    int inView = std::max(view_->viewport()->height() / rowHeight + 1, 40);
    for (int r = top; r < std::min(rows, top + inView); ++r)
        width = std::max(width, cellFm.horizontalAdvance(model_->displayText(r, column)) + 12);
    width = std::max(width, cellFm.horizontalAdvance(footerText(column)) + 12);
    view_->setColumnWidth(column, std::min(width, 600));
}

void DataGrid::refresh() {
    const int n = model_->columnCount();
    std::vector<int> widths(n);
    for (int c = 0; c < n; ++c) widths[c] = view_->columnWidth(c);
    syncing_ = true;
    model_->reload();
    syncing_ = false;
    syncFromDataset();
    recomputeSums();
    // Widths the person set stay; fitted columns are fitted again, so that longer new values
    // (and sums) are not cut off.
    const GridSpec& gridSpec = model_->gridSpec();
    sizing_ = true;
    for (int c = 0; c < n && c < model_->columnCount(); ++c) {
        const GridColumn& col = gridSpec.columns[c];
        view_->setColumnHidden(c, col.hidden);
        const bool userSized = static_cast<std::size_t>(c) < userSized_.size() && userSized_[c];
        const bool fitted = col.width <= 0 || gridSpec.fitToContents;
        if (fitted && !userSized && !col.hidden)
            fitColumn(c);
        else
            view_->setColumnWidth(c, widths[c]);
    }
    sizing_ = false;
    footer_->update();
}

void DataGrid::syncFromDataset() {
    db::Query* q = query();
    if (!q || !q->active() || model_->columnCount() == 0) return;
    // Without reading the whole result: is there a row at all?
    if (q->fetchedCount() == 0 && !q->allFetched()) q->fetchMore(1);
    if (q->fetchedCount() == 0) return;
    const RowView& shown = model_->rowView();
    if (shown.active() && (shown.datasetRows() != q->fetchedCount() || !q->allFetched())) {
        // Rows came or went in the dataset since the view was computed.
        syncing_ = true;
        model_->recomputeView();
        syncing_ = false;
    }
    int row = model_->shownRow(q->recNo());
    if (row < 0) {
        if (model_->rowCount() > 0) {
            // The filter hides the dataset's row: the first row shown is the one acted on.
            const int first = model_->datasetRow(0);
            q->moveTo(first);
            syncShown(first);
        }
        return;
    }
    model_->ensureFetched(row);
    int column = std::max(0, view_->currentIndex().column());
    while (column < model_->columnCount() - 1 && view_->isColumnHidden(column)) ++column;
    syncing_ = true;
    view_->selectionModel()->setCurrentIndex(
        model_->index(row, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
    view_->scrollTo(model_->index(row, column));
}

void DataGrid::syncShown(int datasetRow) {
    syncFromDataset();
    emit currentRowChanged(datasetRow);
    emit rowChosen(datasetRow);
}

void DataGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (syncing_) return;
    db::Query* q = query();
    if (!q || !q->active()) return;
    if (previous.isValid() && current.row() != previous.row() && !postPending()) {
        // The row could not be written: stay on it, still in edit state.
        syncing_ = true;
        view_->selectionModel()->setCurrentIndex(
            previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        syncing_ = false;
        return;
    }
    const int row = current.isValid() ? model_->datasetRow(current.row()) : -1;
    if (row >= 0) {
        q->moveTo(row);
        emit currentRowChanged(row);
        if (!previous.isValid() || previous.row() != current.row()) emit rowChosen(row);
    }
}

bool DataGrid::postPending() {
    db::Query* q = query();
    if (!q || !q->active()) return true;
    // A cell editor still open holds what was typed: it goes to the dataset first.
    const QModelIndex current = view_->currentIndex();
    if (QWidget* editor = current.isValid() ? view_->indexWidget(current) : nullptr)
        emit view_->itemDelegateForIndex(current)->commitData(editor);
    if (q->state() != db::Query::State::Edit && q->state() != db::Query::State::Insert) return true;
    bool ok = false;
    report([&] {
        q->post();
        ok = true;
    });
    if (ok) {
        int row = model_->shownRow(q->recNo());
        if (row >= 0 && row < model_->rowCount())
            emit model_->dataChanged(model_->index(row, 0),
                                     model_->index(row, model_->columnCount() - 1));
    }
    return ok;
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) headerPressed_ = true;
        if (event->type() == QEvent::MouseButtonRelease) headerPressed_ = false;
        return QWidget::eventFilter(watched, event);
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress)
        currentAtPress_ = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    if (watched == view_ && event->type() == QEvent::ShortcutOverride) {
        // Keys that move within the grid are the grid's while it has the focus, not the
        // screen's (PgDn browses documents elsewhere); Del too where a cell can be edited.
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool moves = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
                           ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
                            (mods == Qt::NoModifier || mods == Qt::ControlModifier));
        const bool edits =
            key->key() == Qt::Key_Delete && mods == Qt::NoModifier && model_->anyEditable();
        if ((moves && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) || edits) {
            event->accept();
            return true;
        }
    }
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        // Enter on a row of a grid that edits nothing does what a double click does.
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier) && !model_->anyEditable() &&
            view_->currentIndex().isValid()) {
            const int row = model_->datasetRow(view_->currentIndex().row());
            if (row >= 0) emit rowActivated(row);
            return true;
        }
        if (QKeySequence(key->keyCombination()) == SortColumnKey() && sortable()) {
            const int column =
                view_->currentIndex().isValid() ? view_->currentIndex().column() : sortColumn();
            if (column >= 0) onHeaderClicked(column);
            return true;
        }
    }
    if (watched == view_ && event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        QWidget* now = QApplication::focusWidget();
        // Leaving the grid for another control posts the row; a cell editor, a popup or
        // another window taking the focus for a moment does not.
        bool inside = now && isAncestorOf(now);
        if (!inside && fe->reason() != Qt::ActiveWindowFocusReason &&
            fe->reason() != Qt::PopupFocusReason)
            postPending();
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::recomputeSums() {
    const GridSpec& gridSpec = model_->gridSpec();
    sums_.assign(gridSpec.columns.size(), 0.0);
    db::Query* q = query();
    if (!q || !q->active()) return;
    // With a filter on, the rows shown.
    const bool filtered = model_->rowView().filtered();
    for (std::size_t c = 0; c < gridSpec.columns.size(); ++c) {
        if (!gridSpec.columns[c].footerSum) continue;
        const GridColumn& col = gridSpec.columns[c];
        const std::string format = SumFormat(col);
        sums_[c] = filtered ? ColumnSum(*q, col.field, model_->rowView().rows(), format)
                            : ColumnSum(*q, col.field, format);
    }
}

bool DataGrid::hasFooter() const {
    for (const GridColumn& c : model_->gridSpec().columns)
        if (c.footerSum) return true;
    return false;
}

QString DataGrid::footerText(int column) const {
    const GridSpec& gridSpec = model_->gridSpec();
    if (column < 0 || column >= static_cast<int>(gridSpec.columns.size())) return {};
    const GridColumn& col = gridSpec.columns[column];
    if (!col.footerSum || column >= static_cast<int>(sums_.size())) return {};
    return qs(FormatNumber(sums_[column], SumFormat(col)));
}

std::vector<int> DataGrid::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows())
        if (int row = model_->datasetRow(i.row()); row >= 0) rows.push_back(row);
    if (rows.empty() && view_->currentIndex().isValid()) {
        if (int row = model_->datasetRow(view_->currentIndex().row()); row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int DataGrid::currentRow() const {
    QModelIndex i = view_->currentIndex();
    return i.isValid() ? model_->datasetRow(i.row()) : -1;
}

int DataGrid::columnOf(const std::string& field) const {
    const GridSpec& gridSpec = model_->gridSpec();
    for (int c = 0; c < static_cast<int>(gridSpec.columns.size()); ++c)
        if (sameName(gridSpec.columns[c].field, field)) return c;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// GridSearchBar

GridSearchBar::GridSearchBar(DataGrid* grid, QWidget* scope, QWidget* parent)
    : QWidget(parent), grid_(grid) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("查找"), this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("SearchBox");
    edit_->setAccessibleName(QStringLiteral("查找"));
    const QString key = SearchBoxKey().toString(QKeySequence::NativeText);
    edit_->setAccessibleDescription(QStringLiteral("输入文字筛选下面的行，多个词用空格分开；") +
                                    key + QStringLiteral(" 到此，Esc 清除"));
    edit_->setToolTip(QStringLiteral("查找 (") + key + QStringLiteral(")"));
    edit_->setFixedWidth(240);
    label->setBuddy(edit_);
    count_ = new QLabel(this);
    count_->setAccessibleName(QStringLiteral("查找结果"));
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(count_, 1);
    setFixedHeight(edit_->sizeHint().height() + 6);

    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        grid_->setFilterText(text);
        showCount();
    });
    connect(grid_, &DataGrid::shownRowsChanged, this, &GridSearchBar::showCount);
    shortcut_ = new QShortcut(SearchBoxKey(), scope);
    shortcut_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut_, &QShortcut::activated, this, [this] {
        edit_->setFocus(Qt::ShortcutFocusReason);
        edit_->selectAll();
    });
    edit_->installEventFilter(this);
    TypeIntoSearchBox(grid_->view(), edit_);
}

GridSearchBar::~GridSearchBar() {
    delete shortcut_;
}

void GridSearchBar::showCount() {
    if (grid_->filterText().trimmed().isEmpty()) {
        count_->clear();
        return;
    }
    const int rows =
        grid_->query() && grid_->query()->active() ? grid_->query()->fetchedCount() : 0;
    count_->setText(QStringLiteral("显示 %1 行，共 %2 行").arg(grid_->shownRowCount()).arg(rows));
}

bool GridSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) return QWidget::eventFilter(watched, event);
    const bool escape = key->key() == Qt::Key_Escape && !edit_->text().isEmpty();
    const bool toGrid =
        key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!escape && !toGrid) return QWidget::eventFilter(watched, event);
    // The key is the box's, not a shortcut's or the window's default button's.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        if (escape)
            edit_->clear();
        else
            grid_->view()->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

}  // namespace korvell::framework
