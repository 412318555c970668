#include "orders/order_overview_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::orders {

namespace {

using framework::qs;

// The items of a drop-down from the model's list, the chosen one selected; no signal.
void setItems(QComboBox* box, const std::vector<std::string>& items, const std::string& chosen) {
    const QSignalBlocker block(box);
    QStringList texts;
    for (const std::string& item : items) texts << qs(item);
    QStringList now;
    for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
    if (now != texts) {
        box->clear();
        box->addItems(texts);
    }
    box->setCurrentIndex(std::max(0, static_cast<int>(texts.indexOf(qs(chosen)))));
}

}  // namespace

OrderOverviewWindow::OrderOverviewWindow(TFddyl& model, QWidget* parent)
    : ChildWindow(model, parent), model_(&model) {
    setAccessibleName(qs(model.caption()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new framework::ToolButtonBar(framework::PictureList::List, 1, this);
    toolBar_->clicked = [this](const std::string& name) {
        if (name == TFddyl::kOpen) collectOrderEntry();
        call([this, name] { model_->ToolButtonClick(name); });
    };
    layout->addWidget(toolBar_);

    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(6, 4, 6, 4);
    filters->setSpacing(6);
    auto* searchLabel = new QLabel(QStringLiteral("查找"), this);
    search_ = new QLineEdit(this);
    search_->setObjectName("SearchBox");
    search_->setAccessibleName(QStringLiteral("查找"));
    search_->setPlaceholderText(QStringLiteral("订单号、客户、款号、品名"));
    search_->setMinimumWidth(220);
    searchLabel->setBuddy(search_);
    // The search key of every list reaches this screen's own box too.
    const QString key = framework::SearchBoxKey().toString(QKeySequence::NativeText);
    search_->setToolTip(QStringLiteral("查找 (") + key + QStringLiteral(")"));
    search_->setAccessibleDescription(QStringLiteral("快捷键：") + key);
    auto* searchKey = new QShortcut(framework::SearchBoxKey(), this);
    searchKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(searchKey, &QShortcut::activated, search_, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    auto* monthLabel = new QLabel(QStringLiteral("月份"), this);
    month_ = new QComboBox(this);
    month_->setObjectName("MonthBox");
    month_->setAccessibleName(QStringLiteral("月份"));
    month_->setMinimumContentsLength(8);
    monthLabel->setBuddy(month_);
    auto* stateLabel = new QLabel(QStringLiteral("状态"), this);
    state_ = new QComboBox(this);
    state_->setObjectName("StateBox");
    state_->setAccessibleName(QStringLiteral("状态"));
    state_->setMinimumContentsLength(6);
    stateLabel->setBuddy(state_);
    filters->addWidget(searchLabel);
    filters->addWidget(search_, 1);
    filters->addSpacing(12);
    filters->addWidget(monthLabel);
    filters->addWidget(month_);
    filters->addSpacing(12);
    filters->addWidget(stateLabel);
    filters->addWidget(state_);
    filters->addStretch(1);
    layout->addLayout(filters);

    grid_ = new framework::DataGrid(this);
    grid_->setObjectName("OrderGrid");
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->view()->setAccessibleName(qs(model.caption()));
    grid_->setQuery(&model.GridQuery());
    layout->addWidget(grid_, 1);

    // Each key would otherwise read the list again; the rows follow once typing pauses.
    typing_ = new QTimer(this);
    typing_->setSingleShot(true);
    typing_->setInterval(250);
    connect(typing_, &QTimer::timeout, this, [this] { filterChanged(); });
    connect(search_, &QLineEdit::textEdited, typing_, qOverload<>(&QTimer::start));
    // Emptied by the program rather than by keys: the rows follow as well.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && !model_->SearchText.empty()) typing_->start();
    });
    connect(month_, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
    connect(state_, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
    connect(grid_, &framework::DataGrid::rowActivated, this,
            [this] { toolBar_->press(TFddyl::kOpen); });
    // Enter or Down in 查找 goes to the rows found.
    search_->installEventFilter(this);

    setTabOrder(search_, month_);
    setTabOrder(month_, state_);
    setTabOrder(state_, grid_->view());
    setFocusProxy(search_);
    showModel();
}

void OrderOverviewWindow::collectOrderEntry() {
    // What was typed into an open 订单录入 reaches its model only with its next handler; an
    // empty one runs now, so that its unsaved-edits question knows about that text too.
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* child : top->findChildren<framework::ChildWindow*>())
            if (!child->detached() && child->model().screenClass() == "TFddlr") child->call([] {});
}

void OrderOverviewWindow::detach() {
    typing_->stop();
    ChildWindow::detach();
    model_ = nullptr;
}

void OrderOverviewWindow::filterChanged() {
    typing_->stop();
    call([this] { model_->FilterChanged(); });
}

bool OrderOverviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Down) {
            if (typing_->isActive()) filterChanged();
            grid_->view()->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void OrderOverviewWindow::collectFields() {
    model_->SearchText = search_->text().toStdString();
    model_->Month = month_->currentText().toStdString();
    model_->State = state_->currentText().toStdString();
}

void OrderOverviewWindow::showModel() {
    toolBar_->setButtons(model_->toolButtons);
    framework::setTextKeepingCursor(search_, model_->SearchText);
    setItems(month_, model_->MonthItems, model_->Month);
    setItems(state_, model_->StateItems, model_->State);
    if (shown_ != model_->opened) {
        shown_ = model_->opened;
        grid_->rebuild(model_->grid);
    }
    grid_->syncFromDataset();
}

}  // namespace korvell::orders
