#include "framework/widgets/order_screen_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "framework/print/print_button_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::framework {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

QLineEdit* readOnlyText(const QString& name, int minimumWidth, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAccessibleName(name);
    edit->setMinimumWidth(minimumWidth);
    return edit;
}

}  // namespace

OrderScreenWindow::OrderScreenWindow(OrderScreen& model, QWidget* parent)
    : ChildWindow(model, parent), model_(&model) {
    setAccessibleName(qs(model.caption()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // Two lines, so that the bar fits a child window in a 1024 × 768 frame: the order box with
    // its button and "查询", then the chosen order's number, 大货款号, 品名 and total.
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    auto* orderLabel = new QLabel(QStringLiteral("订单号"), this);
    orderBox_ = new QLineEdit(this);
    orderBox_->setObjectName("OrderBox");
    orderBox_->setAccessibleName(QStringLiteral("订单号"));
    orderBox_->setFixedWidth(130);
    orderLabel->setBuddy(orderBox_);
    pick_ = new QToolButton(this);
    pick_->setText(QStringLiteral("..."));
    pick_->setAccessibleName(QStringLiteral("订单号 ..."));
    framework::BindPickerKey(orderBox_, pick_);
    query_ = new QPushButton(QStringLiteral("查询"), this);
    query_->setAccessibleName(QStringLiteral("查询"));
    top->addWidget(orderLabel);
    top->addWidget(orderBox_);
    top->addWidget(pick_);
    top->addWidget(query_);
    // 打印 prints what the grids show (the model's document of both).
    print_ =
        framework::NewPrintButton(this, this, [this] { call([this] { model_->PrintClick(); }); });
    top->addWidget(print_);
    top->addStretch(1);
    layout->addLayout(top);

    auto* order = new QHBoxLayout;
    order->setSpacing(6);
    // The chosen order's number whole (13 characters).
    number_ =
        readOnlyText(QStringLiteral("选定订单号"),
                     fontMetrics().horizontalAdvance(QStringLiteral("KZD0000000000")) + 12, this);
    style_ = readOnlyText(QStringLiteral("大货款号"), 60, this);
    product_ = readOnlyText(QStringLiteral("品名"), 60, this);
    total_ = readOnlyText(QStringLiteral("订单总数"), 50, this);
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (auto [caption, text, stretch] : {std::tuple{QStringLiteral("选定订单"), number_, 2},
                                          std::tuple{QStringLiteral("大货款号"), style_, 3},
                                          std::tuple{QStringLiteral("品名"), product_, 4},
                                          std::tuple{QStringLiteral("总数"), total_, 2}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(text);
        order->addWidget(label);
        order->addWidget(text, stretch);
    }
    layout->addLayout(order);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter_ = splitter;
    splitter->setChildrenCollapsible(false);
    left_ = new framework::DataGrid(splitter);
    left_->setObjectName("LeftGrid");
    left_->setDialogs(&model.dialogs());
    left_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    left_->view()->setAccessibleName(QStringLiteral("订单明细"));
    left_->setQuery(&model.LeftQuery());

    auto* rightPane = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(rightPane);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    right_ = new framework::DataGrid(rightPane);
    right_->setObjectName("RightGrid");
    right_->setDialogs(&model.dialogs());
    right_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right_->view()->setAccessibleName(QStringLiteral("记录"));
    right_->setQuery(&model.RightQuery());
    rightLayout->addWidget(right_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const ActionButton& a : model.actions) {
        auto* button = new QPushButton(qs(a.caption), rightPane);
        button->setObjectName(qs(a.name));
        button->setAccessibleName(qs(a.caption));
        button->setMinimumWidth(110);
        if (!a.key.empty()) {
            const QKeySequence key(qs(a.key));
            button->setShortcut(key);
            framework::ShowKeys(button, qs(a.caption), {key});
        }
        const std::string name = a.name;
        connect(button, &QPushButton::clicked, this,
                [this, name] { call([this, name] { model_->ActionClick(name); }); });
        buttons->addWidget(button);
        actions_[a.name] = button;
    }
    rightLayout->addLayout(buttons);
    splitter->addWidget(left_);
    splitter->addWidget(rightPane);
    left_->setMinimumSize(150, 90);
    rightPane->setMinimumSize(150, 120);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(pick_, &QToolButton::clicked, this,
            [this] { call([this] { model_->OrderBoxButtonClick(); }); });
    connect(query_, &QPushButton::clicked, this,
            [this] { call([this] { model_->QueryClick(); }); });
    // Enter in the order box asks for the order typed, as 查询 does.
    connect(orderBox_, &QLineEdit::returnPressed, this,
            [this] { call([this] { model_->QueryClick(); }); });
    // The grid has moved the dataset's cursor to the row before this runs; reaching a row by
    // the keys or a screen reader does what a click on it does.
    connect(left_, &framework::DataGrid::rowChosen, this,
            [this] { call([this] { model_->LeftGridClick(); }); });

    setTabOrder(orderBox_, pick_);
    setTabOrder(pick_, query_);
    setTabOrder(query_, print_);
    showModel();
}

QPushButton* OrderScreenWindow::action(const QString& caption) const {
    for (const auto& [name, button] : actions_)
        if (button->text() == caption) return button;
    return nullptr;
}

void OrderScreenWindow::resizeEvent(QResizeEvent* event) {
    ChildWindow::resizeEvent(event);
    const Qt::Orientation wanted = width() >= kSideBySideWidth ? Qt::Horizontal : Qt::Vertical;
    if (splitter_->orientation() == wanted) return;
    splitter_->setOrientation(wanted);
    // Half each, whichever way they are split.
    const int room = wanted == Qt::Horizontal ? splitter_->width() : splitter_->height();
    splitter_->setSizes({room / 2, room - room / 2});
}

void OrderScreenWindow::detach() {
    ChildWindow::detach();
    model_ = nullptr;
}

void OrderScreenWindow::collectFields() {
    if (model_) model_->OrderBox = orderBox_->text().toStdString();
}

void OrderScreenWindow::showModel() {
    if (!model_) return;
    setTextKeepingCursor(orderBox_, model_->OrderBox);
    number_->setText(qs(model_->OrderNumber));
    style_->setText(qs(model_->StyleNumber));
    product_->setText(qs(model_->ProductName));
    total_->setText(qs(model_->TotalQuantity));
    if (leftShown_ != model_->leftOpened) {
        leftShown_ = model_->leftOpened;
        left_->rebuild(model_->leftGrid);
    }
    if (rightShown_ != model_->rightOpened) {
        rightShown_ = model_->rightOpened;
        right_->rebuild(model_->rightGrid);
    }
    for (const ActionButton& a : model_->actions)
        if (auto it = actions_.find(a.name); it != actions_.end())
            it->second->setEnabled(a.enabled);
}

}  // namespace korvell::framework
