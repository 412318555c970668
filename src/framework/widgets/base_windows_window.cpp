#include "framework/widgets/base_windows_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <iterator>
#include <optional>

#include "framework/print/print_button_window.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/handler_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/layout_memory_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

namespace {

bool sameShape(const std::vector<ToolButton>& a, const std::vector<ToolButton>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].caption != b[i].caption || a[i].picture != b[i].picture)
            return false;
    return true;
}

bool sameColumns(const GridSpec& a, const GridSpec& b) {
    if (a.columns.size() != b.columns.size()) return false;
    for (std::size_t i = 0; i < a.columns.size(); ++i) {
        const GridColumn& x = a.columns[i];
        const GridColumn& y = b.columns[i];
        if (x.field != y.field || x.caption != y.caption || x.hidden != y.hidden ||
            x.width != y.width || x.displayFormat != y.displayFormat ||
            x.footerSum != y.footerSum || x.checkBox != y.checkBox || x.readOnly != y.readOnly)
            return false;
    }
    return a.multiSelect == b.multiSelect;
}

QDate toQDate(const db::DateTime& d) {
    return d.valid() ? QDate(d.year, d.month, d.day) : QDate::currentDate();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EnterAsTab

EnterAsTab::EnterAsTab(QWidget* window, std::function<void()> onEnter)
    : QObject(window), window_(window), onEnter_(std::move(onEnter)) {
    // Key events reach the focused control first; only an application-wide filter sees them
    // before a line edit or a default button acts on Enter.
    qApp->installEventFilter(this);
}

EnterAsTab::~EnterAsTab() {
    if (qApp) qApp->removeEventFilter(this);
}

QWidget* EnterAsTab::nextInTabOrder(QWidget* from) {
    QWidget* window = from->window();
    QWidget* w = from->nextInFocusChain();
    while (w && w != from) {
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) &&
            w->isEnabled() && !w->focusProxy())
            return w;
        w = w->nextInFocusChain();
    }
    return from;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || QApplication::activePopupWidget()) return false;
    if (onEnter_) {
        onEnter_();
    } else {
        QWidget* focus = window_->focusWidget();
        if (focus) nextInTabOrder(focus)->setFocus(Qt::TabFocusReason);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ToolButtonBar

ToolButtonBar::ToolButtonBar(PictureList pictures, int rows, QWidget* parent)
    : QWidget(parent), pictures_(pictures) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        auto* bar = new QToolBar(this);
        bar->setIconSize(QSize(20, 20));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setFloatable(false);
        bar->setMovable(false);
        bar->setFixedHeight(42);
        bar->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(bar);
        NameToolBarExtension(bar);
        rows_.push_back(bar);
    }
    setFixedHeight(rows == 1 ? 44 : 42 * rows);
}

void ToolButtonBar::build(const std::vector<ToolButton>& buttons) {
    for (QToolBar* bar : rows_) bar->clear();
    for (Entry& e : buttons_)
        for (QShortcut* s : e.shortcuts) delete s;
    buttons_.clear();
    items_.clear();
    placed_.clear();
    // The keys work wherever the focus is in the bar's screen, and only there: several screens
    // in the main frame each have their own 保存.
    QWidget* screen = parentWidget() ? parentWidget() : this;
    std::size_t row = 0;
    int separators = 0;
    for (const ToolButton& b : buttons) {
        if (b.separator()) {
            ++separators;
            // Two rows: the second begins after the second separator, which shows only when
            // buttons passed on from the first row stand before it.
            if (rows_.size() > 1 && separators == 2 && row + 1 < rows_.size()) ++row;
            items_.push_back({rows_[row]->addSeparator(), row});
            continue;
        }
        auto* button = new QToolButton(rows_[row]);
        button->setObjectName(qs(b.name));
        button->setText(qs(b.caption));
        button->setAccessibleName(qs(b.caption));
        button->setIcon(ToolPicture(pictures_, b.picture));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(60, 40);
        // Reached by Tab, not taken by a click: the focus stays in the field being edited.
        button->setFocusPolicy(Qt::TabFocus);
        const std::string name = b.name;
        connect(button, &QToolButton::clicked, this, [this, name] {
            if (clicked) clicked(name);
        });
        QAction* action = rows_[row]->addWidget(button);
        const QList<QKeySequence> keys = ToolShortcutKeys(b.name);
        ShowKeys(button, qs(b.caption), keys);
        std::vector<QShortcut*> shortcuts;
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, screen);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, button, [button, action] {
                if (button->isEnabled() && action->isVisible()) button->click();
            });
            shortcuts.push_back(shortcut);
        }
        buttons_.push_back({b.name, button, action, std::move(shortcuts)});
        items_.push_back({action, row});
    }
    shape_ = buttons;
    reflow();
}

void ToolButtonBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reflow();
}

void ToolButtonBar::reflow() {
    if (rows_.size() < 2) return;
    std::vector<Item> items = items_;
    for (QAction* a : extras_) items.push_back({a, rows_.size() - 1});
    QToolBar* bar = rows_.front();
    QStyle* style = bar->style();
    const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, bar);
    const int separator = style->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, bar);
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, bar) +
                             style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, bar));
    auto widthOf = [&](QAction* a) {
        if (a->isSeparator()) return separator;
        QWidget* w = static_cast<QWidgetAction*>(a)->defaultWidget();
        if (!w) return 0;
        // As the bar's layout measures it: the size hint within the widget's limits.
        return std::clamp(w->sizeHint().width(), w->minimumWidth(), w->maximumWidth());
    };
    // A row's width; separators at its ends are not shown.
    auto rowWidth = [&](const std::vector<QAction*>& row) {
        int width = margins, shown = 0;
        std::size_t first = 0, last = row.size();
        while (first < last && row[first]->isSeparator()) ++first;
        while (last > first && row[last - 1]->isSeparator()) --last;
        for (std::size_t i = first; i < last; ++i) {
            if (!row[i]->isSeparator() && !row[i]->isVisible()) continue;
            width += widthOf(row[i]) + (shown++ ? spacing : 0);
        }
        return width;
    };
    auto shownCount = [](const std::vector<QAction*>& row) {
        return std::count_if(row.begin(), row.end(),
                             [](QAction* a) { return !a->isSeparator() && a->isVisible(); });
    };
    std::vector<std::vector<QAction*>> rows(rows_.size());
    std::vector<QAction*> carried;
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<QAction*>& row = rows[r];
        row = std::move(carried);
        carried.clear();
        for (; next < items.size() && items[next].row <= r; ++next)
            row.push_back(items[next].action);
        if (r + 1 == rows.size()) break;
        // Passes the last items on while the row is too wide, keeping one button at least.
        while (rowWidth(row) > width() && shownCount(row) > 1) {
            carried.insert(carried.begin(), row.back());
            row.pop_back();
        }
    }
    // A separator shows between buttons shown in its row only.
    auto button = [](QAction* x) { return !x->isSeparator() && x->isVisible(); };
    for (const std::vector<QAction*>& row : rows)
        for (auto it = row.begin(); it != row.end(); ++it)
            if ((*it)->isSeparator())
                (*it)->setVisible(std::any_of(row.begin(), it, button) &&
                                  std::any_of(it + 1, row.end(), button));
    if (rows == placed_) return;
    placed_ = rows;
    for (QToolBar* b : rows_)
        for (QAction* a : b->actions()) b->removeAction(a);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (QAction* a : rows[r]) rows_[r]->addAction(a);
}

void ToolButtonBar::setButtons(const std::vector<ToolButton>& buttons) {
    if (!sameShape(buttons, shape_)) build(buttons);
    for (const ToolButton& b : buttons) {
        if (b.separator()) continue;
        for (const Entry& e : buttons_) {
            if (e.name != b.name) continue;
            // A widget inside a tool bar is shown and hidden through its action.
            e.action->setVisible(b.visible);
            e.button->setEnabled(b.enabled);
            // A key whose command is off is left to the focused control (Esc, Del, PgDn).
            for (QShortcut* s : e.shortcuts) s->setEnabled(b.enabled && b.visible);
        }
    }
    reflow();
}

QToolButton* ToolButtonBar::button(const std::string& name) const {
    for (const Entry& e : buttons_)
        if (e.name == name) return e.button;
    return nullptr;
}

bool ToolButtonBar::press(const std::string& name) {
    for (const Entry& e : buttons_) {
        if (e.name != name || !e.button->isEnabled() || !e.action->isVisible()) continue;
        e.button->click();
        return true;
    }
    return false;
}

void ToolButtonBar::addWidget(QWidget* widget) {
    extras_.push_back(rows_.back()->addWidget(widget));
    placed_.clear();
    reflow();
}

// ---------------------------------------------------------------------------------------------
// ChildWindow

ChildWindow::ChildWindow(TFBase& model, QWidget* parent) : QWidget(parent), model_(&model) {
    setWindowTitle(qs(model.caption()));
    setAccessibleName(qs(model.caption()));
    resize(688, 453);
    model.changed = [this] { refreshFromModel(); };
}

ChildWindow::~ChildWindow() {
    if (model_) model_->changed = nullptr;
}

void ChildWindow::detach() {
    if (!model_) return;
    model_->changed = nullptr;
    for (DataGrid* grid : findChildren<DataGrid*>()) grid->setQuery(nullptr);
    model_ = nullptr;
    hide();
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    (frame ? frame : static_cast<QWidget*>(this))->deleteLater();
}

bool ChildWindow::confirmClose() {
    if (!model_) return true;
    for (DataGrid* grid : findChildren<DataGrid*>())
        if (!grid->postPending()) return false;
    // 退出 has closed the model already; it asks as an open screen (a save reloads it).
    const bool wasClosed = model_->closed();
    model_->reopen();
    bool ok = false;
    CallHandler(model_->dialogs(), [&] {
        collectFields();
        // The person sees which screen asks.
        if (model_->HasUnsavedEdits()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
                frame && frame->mdiArea())
                frame->mdiArea()->setActiveSubWindow(frame);
        }
        ok = model_->ConfirmClose();
    });
    if (!model_) return true;  // gone meanwhile
    if (ok && wasClosed) model_->Close();
    if (!ok) showModel();
    return ok;
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void ChildWindow::call(const std::function<void()>& handler) {
    if (!model_) return;
    CallHandler(
        model_->dialogs(),
        [&] {
            collectFields();
            handler();
        },
        [this] { refreshFromModel(); });
}

void ChildWindow::refreshFromModel() {
    if (!model_) return;
    if (model_->closed()) {
        // Closing frees the screen: the frame drops the model once the window is gone.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            frame->close();
        else
            close();
        return;
    }
    setWindowTitle(qs(model_->caption()));
    showModel();
}

// ---------------------------------------------------------------------------------------------
// ListWindow

ListWindow::ListWindow(TFBaseEditlb& model, QWidget* parent)
    : ChildWindow(model, parent), list_(&model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new ToolButtonBar(PictureList::List, 1, this);
    toolBar_->clicked = [this](const std::string& name) { command(name); };
    layout->addWidget(toolBar_);
    grid_ = new DataGrid(this);
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(qs(model.caption()));
    searchBar_ = new GridSearchBar(grid_, this, this);
    layout->addWidget(searchBar_);
    layout->addWidget(grid_, 1);
    // 打印 prints the rows as the grid shows them.
    model.shownRows = [this]() -> std::optional<std::vector<int>> {
        if (!grid_->model()->rowView().active()) return std::nullopt;
        return grid_->shownRows();
    };
    model.searchText = [this] { return grid_->filterText().trimmed().toStdString(); };
    // Enter or a double click on a row runs 修改, where the list has it.
    connect(grid_, &DataGrid::rowActivated, this,
            [this] { toolBar_->press(TFBaseEditlb::kModify); });
    setFocusProxy(grid_->view());

    toolBar_->setButtons(model.toolButtons);
    // The show step ran before the window was made: its columns are in model.grid.
    grid_->setQuery(&model.QEdit());
    grid_->rebuild(model.grid);
}

ListWindow::~ListWindow() {
    if (list_) list_->shownRows = nullptr;
    if (list_) list_->searchText = nullptr;
}

void ListWindow::detach() {
    if (list_) list_->shownRows = nullptr;
    if (list_) list_->searchText = nullptr;
    ChildWindow::detach();
    list_ = nullptr;
}

void ListWindow::setSearchBoxShown(bool shown) {
    if (!searchBar_) return;
    if (!shown) {
        grid_->setFilterText({});
        searchBar_->hide();
        searchBar_->deleteLater();
        searchBar_ = nullptr;
    }
}

void ListWindow::command(const std::string& name) {
    static const char* const rowless[] = {TFBaseEditlb::kAdd, TFBaseEditlb::kRefresh,
                                          TFBaseEditlb::kExport, TFBaseEditlb::kPrint,
                                          TFBaseEditlb::kExit};
    const bool needsRow = std::none_of(std::begin(rowless), std::end(rowless),
                                       [&](const char* n) { return name == n; });
    if (needsRow && grid_->filterHidesAll()) {
        call([this] { list_->dialogs().message(kNoRowShown); });
        return;
    }
    call([this, name] { list_->ToolButtonClick(name); });
}

void ListWindow::showModel() {
    toolBar_->setButtons(list_->toolButtons);
    if (!sameColumns(grid_->gridSpec(), list_->grid))
        grid_->rebuild(list_->grid);
    else
        grid_->refresh();
}

// ---------------------------------------------------------------------------------------------
// DocumentWindow

DocumentWindow::DocumentWindow(TFBaseOperation& model, QWidget* parent)
    : ChildWindow(model, parent), document_(&model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new ToolButtonBar(PictureList::Document, 2, this);
    toolBar_->clicked = [this](const std::string& name) {
        call([this, name] { document_->ToolButtonClick(name); });
    };
    layout->addWidget(toolBar_);

    // 单据号 at the left, 日期 further right, both boxes as wide as a date needs in the font.
    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(8, 9, 8, 9);
    const int box = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) * 2;
    auto* numberLabel = new QLabel(QStringLiteral("单据号"), header_);
    edit1_ = new QLineEdit(header_);
    edit1_->setObjectName("Edit1");
    edit1_->setFixedWidth(box);
    edit1_->setAccessibleName(QStringLiteral("单据号"));
    numberLabel->setBuddy(edit1_);
    auto* dateLabel = new QLabel(QStringLiteral("日  期"), header_);
    date_ = new QDateEdit(header_);
    date_->setObjectName("Date");
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);
    date_->setFixedWidth(box);
    date_->setAccessibleName(QStringLiteral("日  期"));
    dateLabel->setBuddy(date_);
    row->addWidget(numberLabel);
    row->addWidget(edit1_);
    // Room between the two that gives way on a narrow screen.
    row->addSpacerItem(new QSpacerItem(box * 2, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    row->addWidget(dateLabel);
    row->addWidget(date_);
    row->addStretch(1);
    layout->addWidget(header_);

    body_ = new QWidget(this);
    body_->setObjectName("body");
    layout->addWidget(body_, 1);

    showModel();
}

void DocumentWindow::collectFields() {
    document_->Edit1 = edit1_->text().toStdString();
    QDate d = date_->date();
    document_->Date = db::DateTime{d.year(), d.month(), d.day()};
}

void DocumentWindow::showModel() {
    toolBar_->setButtons(document_->toolButtons);
    edit1_->setText(qs(document_->Edit1));
    date_->setDate(toQDate(document_->Date));
}

// ---------------------------------------------------------------------------------------------
// ScreenDialog, EditorDialog, PickerDialog

ScreenDialog::ScreenDialog(ScreenModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowTitle(qs(model.caption()));
    setAccessibleName(qs(model.caption()));
    model.changed = [this] { refreshFromModel(); };
}

ScreenDialog::~ScreenDialog() {
    model_.changed = nullptr;
}

void ScreenDialog::call(const std::function<void()>& handler) {
    CallHandler(
        model_.dialogs(),
        [&] {
            collectFields();
            handler();
        },
        [this] { refreshFromModel(); });
}

void ScreenDialog::done(int result) {
    // A save run from the question closes the model itself: that inner end is this one.
    if (confirming_) return;
    const bool wasClosed = model_.closed();
    const bool wasOk = model_.modalOk();
    // A screen that ended with OK has done its work (saved, picked): nothing left to ask.
    if (wasClosed && wasOk) {
        QDialog::done(result);
        return;
    }
    confirming_ = true;
    model_.reopen();
    bool ok = false;
    CallHandler(model_.dialogs(), [&] {
        collectFields();
        ok = model_.ConfirmClose();
    });
    confirming_ = false;
    if (!ok) {
        showModel();
        return;
    }
    if (model_.closed()) {
        result = model_.modalOk() ? QDialog::Accepted : QDialog::Rejected;
    } else if (wasClosed) {
        model_.Close(wasOk);
    }
    QDialog::done(result);
}

void ScreenDialog::refreshFromModel() {
    if (model_.closed()) {
        done(model_.modalOk() ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    setWindowTitle(qs(model_.caption()));
    showModel();
}

void ScreenDialog::showEvent(QShowEvent* event) {
    if (!centred_ && minimumSize() != maximumSize()) {
        // A dialog that can be resized comes back at the size the operator left it.
        const QString key = QStringLiteral("dialog/") + layout::KeyPart(qs(model_.screenClass()));
        const std::optional<layout::WindowSize> remembered = layout::RememberedSize(key);
        if (remembered && remembered->size.isValid())
            resize(remembered->size.expandedTo(minimumSize()));
        layout::WatchSize(this, key);
    }
    QDialog::showEvent(event);
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
    }
}

EditorDialog::EditorDialog(TFBaseEdit& model, QWidget* parent)
    : ScreenDialog(model, parent), editor_(model) {
    // The page over the buttons, right-aligned below it; the dialog gets its size at show,
    // when the derived editor has laid out its fields.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);
    page_ = new QWidget(tabs_);
    page_->setObjectName("TabSheet1");
    tabs_->addTab(page_, QStringLiteral("基本信息"));

    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setObjectName("BtnSave");
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setAutoDefault(false);
    layout->addLayout(ButtonRow(this, {save_, cancel_}));
    connect(save_, &QPushButton::clicked, this,
            [this] { call([this] { editor_.BtnSaveClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { editor_.BtnCancelClick(); }); });
    // Enter moves like Tab, except that from the last field of the page it lands on 保存
    // (without saving), whatever follows in the tab order (the page's own tab, say).
    new EnterAsTab(this, [this] {
        QWidget* focus = focusWidget();
        if (!focus) return;
        QWidget* next = EnterAsTab::nextInTabOrder(focus);
        if (page_->isAncestorOf(focus) && !page_->isAncestorOf(next) && save_->isEnabled() &&
            save_->isVisible())
            next = save_;
        next->setFocus(Qt::TabFocusReason);
    });
}

void EditorDialog::showEvent(QShowEvent* event) {
    // The derived editor's fields were added after 保存 and 取消: put the buttons after the
    // last field, so that Tab and Enter from the last field reach 保存.
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (page_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) last = w;
    if (last) {
        QWidget::setTabOrder(last, save_);
        QWidget::setTabOrder(save_, cancel_);
    }
    // 627 × 480 with the usual font; larger when the fields need it.
    FixToContent(this, QSize(627, 480));
    ScreenDialog::showEvent(event);
}

void EditorDialog::reject() {
    call([this] { editor_.BtnCancelClick(); });
    // A 取消 that did not close (a derived editor asked and was told no) keeps the dialog.
}

PickerDialog::PickerDialog(TFBaseSel& model, QWidget* parent)
    : ScreenDialog(model, parent), picker_(model) {
    setFixedSize(678, 417);
}

void PickerDialog::reject() {
    picker_.Close(false);
    refreshFromModel();
}

GridPickerDialog::GridPickerDialog(TFBaseSel& model, db::Query& query, const GridSpec& columns,
                                   const QString& accessibleName, std::function<void()> pick,
                                   QWidget* parent)
    : PickerDialog(model, parent), gridPicker_(model) {
    // Larger on demand: a long list reads better in a wider window.
    setMinimumSize(678, 417);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_ = new DataGrid(this);
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(accessibleName);
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    searchBar_ = new GridSearchBar(grid_, this, this);
    layout->addWidget(searchBar_);
    layout->addWidget(grid_, 1);
    setFocusProxy(grid_->view());
    grid_->setQuery(&query);
    grid_->rebuild(columns);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 4);
    buttons->addStretch(1);
    print_ = NewPrintButton(this, this, [this, &model] { call([&model] { model.PrintClick(); }); });
    buttons->addWidget(print_);
    layout->addLayout(buttons);
    // 打印 prints the rows as the grid shows them, and the words they were found by.
    model.shownRows = [this]() -> std::optional<std::vector<int>> {
        if (!grid_->model()->rowView().active()) return std::nullopt;
        return grid_->shownRows();
    };
    model.searchText = [this] { return grid_->filterText().trimmed().toStdString(); };
    connect(grid_, &DataGrid::rowActivated, this, [this, &query, pick = std::move(pick)](int row) {
        call([&query, &pick, row] {
            query.moveTo(row);
            pick();
        });
    });
}

GridPickerDialog::~GridPickerDialog() {
    gridPicker_.shownRows = nullptr;
    gridPicker_.searchText = nullptr;
}

}  // namespace korvell::framework
