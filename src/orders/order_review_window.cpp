#include "orders/order_review_window.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"
#include "orders/order_entry_window.h"

namespace korvell::orders {

namespace {

using framework::qs;

// Auto-default is switched off because Qt turns it on for push buttons in a dialog, and a focused
// one would then take Enter from the button that was made the default.
QPushButton* button(const QString& text, QWidget* parent, bool repeat = false) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    if (repeat) {
        // Held down, the button keeps acting.
        b->setAutoRepeat(true);
        // In milliseconds: a button held for one second clicks at about 400, 520, 640, 760, 880
        // and 1000, and once more when it is let go.
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(120);
    }
    return b;
}

// Rebuilds the list only when its texts differ from the model's, so an unchanged list keeps its
// items. Signals are blocked because these changes come from the model, not the user. A selected
// of -1 leaves no current row.
void fillList(QListWidget* list, const std::vector<std::string>& items, int selected) {
    QSignalBlocker block(list);
    bool same = list->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == qs(items[i]);
    if (!same) {
        list->clear();
        for (const std::string& item : items) list->addItem(qs(item));
    }
    list->setCurrentRow(selected);
}

// Shows text even when items lacks it: with no items loaded yet and the text A, findText gives -1,
// A is appended and index 0 is chosen. An empty text that matches no item leaves the box without a
// choice.
void fillCombo(QComboBox* box, const std::vector<std::string>& items, const std::string& text) {
    QSignalBlocker block(box);
    box->clear();
    for (const std::string& item : items) box->addItem(qs(item));
    int i = box->findText(qs(text));
    if (i < 0 && !text.empty()) {
        box->addItem(qs(text));
        i = box->count() - 1;
    }
    // Set even for -1, since Qt makes the first item added to an empty, non-editable box current
    // by itself.
    box->setCurrentIndex(i);
}

}  // namespace

// ---- TFewbzk ----

AxisPickerWindow::AxisPickerWindow(TFewbzk& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    buildGroup(columns_, model.columns, QStringLiteral("列标题"), groups);
    buildGroup(rows_, model.rows, QStringLiteral("行标题"), groups);
    layout->addLayout(groups, 1);
    ok_ = button(QStringLiteral("确定"), this);
    // Enter picks, as in every picker; Esc closes without a pick.
    ok_->setDefault(true);
    cancel_ = button(QStringLiteral("取消"), this);
    QHBoxLayout* buttons = framework::ButtonRow(this, {ok_, cancel_});
    buttons->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    framework::FixToContent(this, QSize(678, 417));
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

void AxisPickerWindow::buildGroup(GroupControls& c, TFewbzk::Group& g, const QString& title,
                                  QBoxLayout* into) {
    c.box = new QGroupBox(title, this);
    c.box->setAccessibleName(title);
    into->addWidget(c.box, 1);
    c.category = new DropDownList(c.box);
    c.category->setAccessibleName(title + QStringLiteral("分类"));
    c.candidates = new QListWidget(c.box);
    c.candidates->setAccessibleName(title + QStringLiteral("候选"));
    c.add = button(QStringLiteral(">>"), c.box, true);
    c.remove = button(QStringLiteral("<<"), c.box, true);
    c.chosen = new QListWidget(c.box);
    c.chosen->setAccessibleName(QStringLiteral("已选") + title);
    c.up = button(QStringLiteral("上"), c.box, true);
    c.down = button(QStringLiteral("下"), c.box, true);

    // The category over the two lists, the moves between them and the order beside the
    // chosen one.
    auto* grid = new QGridLayout(c.box);
    grid->addWidget(c.category, 0, 0, 1, 4);
    const int listWidth = c.box->fontMetrics().horizontalAdvance(QChar(0x4E2D)) * 8;
    c.candidates->setFixedWidth(listWidth);
    c.chosen->setFixedWidth(listWidth);
    grid->addWidget(c.candidates, 1, 0);
    grid->addLayout(framework::ButtonColumn({c.add, c.remove}), 1, 1);
    grid->addWidget(c.chosen, 1, 2);
    grid->addLayout(framework::ButtonColumn({c.up, c.down}), 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    TFewbzk::Group* group = &g;
    c.category->aboutToDropDown = [this, group] {
        call([this, group] { model_.CategoryDropDown(*group); });
    };
    connect(c.category, &QComboBox::activated, this,
            [this, group] { call([this, group] { model_.CategoryChange(*group); }); });
    connect(c.add, &QPushButton::clicked, this,
            [this, group] { call([this, group] { model_.AddClick(*group); }); });
    connect(c.remove, &QPushButton::clicked, this,
            [this, group] { call([this, group] { model_.RemoveClick(*group); }); });
    connect(c.up, &QPushButton::clicked, this,
            [this, group] { call([this, group] { model_.UpClick(*group); }); });
    connect(c.down, &QPushButton::clicked, this,
            [this, group] { call([this, group] { model_.DownClick(*group); }); });
    connect(c.candidates, &QListWidget::itemDoubleClicked, this,
            [this, group] { call([this, group] { model_.AddClick(*group); }); });
    connect(c.chosen, &QListWidget::itemDoubleClicked, this,
            [this, group] { call([this, group] { model_.RemoveClick(*group); }); });
}

void AxisPickerWindow::collectFields() {
    for (auto [c, g] : {std::pair{&columns_, &model_.columns}, std::pair{&rows_, &model_.rows}}) {
        g->category = c->category->currentIndex() >= 0 ? c->category->currentText().toStdString()
                                                       : std::string();
        g->candidateIndex = c->candidates->currentRow();
        g->chosenIndex = c->chosen->currentRow();
    }
}

void AxisPickerWindow::showModel() {
    for (auto [c, g] : {std::pair{&columns_, &model_.columns}, std::pair{&rows_, &model_.rows}}) {
        fillCombo(c->category, g->categoryItems, g->category);
        fillList(c->candidates, g->candidates, g->candidateIndex);
        fillList(c->chosen, g->chosen, g->chosenIndex);
    }
}

// ---- TFrysel ----

PersonPickerWindow::PersonPickerWindow(TFrysel& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    auto* page = new QWidget(this);
    framework::FormLayout form(page);
    person_ = new DropDownList(page);
    form.place(QStringLiteral("人员选择"), person_, person_, framework::FormWidth::Wide);
    form.finish();
    // The one field in the middle of the dialog.
    form.grid()->setRowStretch(0, 0);
    layout->addStretch(1);
    layout->addWidget(page, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    ok_ = button(QStringLiteral("确认"), this);
    // Enter picks, as in every picker; Esc closes without a pick.
    ok_->setDefault(true);
    auto* cancel = button(QStringLiteral("取消"), this);
    QHBoxLayout* buttons = framework::ButtonRow(this, {ok_, cancel});
    buttons->addStretch(1);
    layout->addLayout(buttons);
    framework::FixToContent(this, QSize(678, 417));
    person_->aboutToDropDown = [this] { call([this] { model_.ComboBox1DropDown(); }); };
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

// Index -1 becomes an empty text, the model's sign for no choice.
void PersonPickerWindow::collectFields() {
    model_.Selected =
        person_->currentIndex() >= 0 ? person_->currentText().toStdString() : std::string();
}

void PersonPickerWindow::showModel() {
    fillCombo(person_, model_.Items, model_.Selected);
}

// ---- TFlcsz ----

RouteEditorWindow::RouteEditorWindow(TFlcsz& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("流程设置"), this);
    group->setAccessibleName(QStringLiteral("流程设置"));
    layout->addWidget(group, 1);
    process_ = new DropDownList(group);
    process_->setAccessibleName(QStringLiteral("流程"));
    add_ = button(QStringLiteral(">>"), group);
    add_->setAccessibleDescription(QStringLiteral("加入流程"));
    remove_ = button(QStringLiteral("<<"), group);
    remove_->setAccessibleDescription(QStringLiteral("移出选中的流程 (Del)"));
    remove_->setToolTip(QStringLiteral("移出选中的流程 (Del)"));
    route_ = new QListWidget(group);
    route_->setAccessibleName(QStringLiteral("流程顺序"));
    up_ = button(QStringLiteral("上"), group, true);
    down_ = button(QStringLiteral("下"), group, true);
    auto* numberCaption = new QLabel(QStringLiteral("订单号："), group);
    number_ = new QLabel(group);
    framework::SetPaneText(number_, QStringLiteral("订单号"), QString());
    ok_ = button(QStringLiteral("确定"), this);
    // Enter picks, as in every picker; Esc closes without a pick.
    ok_->setDefault(true);
    auto* cancel = button(QStringLiteral("取消"), this);

    // Left: the process to add, the moves and the order number; the route in the middle; its
    // order on the right.
    const int em = group->fontMetrics().horizontalAdvance(QChar(0x4E2D));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(em, em * 2, em, em);
    process_->setFixedWidth(em * 17);
    grid->addWidget(process_, 0, 0, Qt::AlignTop);
    auto* moves = framework::ButtonColumn({add_, remove_});
    delete moves->takeAt(0);  // the moves stand at the top, beside the process
    grid->addLayout(moves, 0, 1);
    auto* number = new QHBoxLayout;
    number->addWidget(numberCaption);
    number->addWidget(number_, 1);
    grid->addLayout(number, 1, 0, 1, 2, Qt::AlignTop);
    route_->setFixedWidth(em * 18);
    grid->addWidget(route_, 0, 2, 3, 1);
    grid->addLayout(framework::ButtonColumn({up_, down_}), 0, 3, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
    QHBoxLayout* buttons = framework::ButtonRow(this, {ok_, cancel});
    buttons->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    framework::FixToContent(this, QSize(678, 417));
    process_->aboutToDropDown = [this] { call([this] { model_.ComboBox1DropDown(); }); };
    connect(add_, &QPushButton::clicked, this, [this] { call([this] { model_.BitBtn1Click(); }); });
    connect(remove_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnRemoveClick(); }); });
    route_->installEventFilter(this);
    connect(up_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnUpClick(); }); });
    connect(down_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnDownClick(); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

// The route itself is not read back, as the list only mirrors model_.Route; edits go through the
// model's methods.
void RouteEditorWindow::collectFields() {
    model_.Process =
        process_->currentIndex() >= 0 ? process_->currentText().toStdString() : std::string();
    model_.RouteIndex = route_->currentRow();
}

bool RouteEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == route_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        remove_->click();
        return true;
    }
    return PickerDialog::eventFilter(watched, event);
}

// After 上 on the last of A, B, C the model holds A, C, B with RouteIndex 1; fillList finds row 1
// changed, refills the list and selects that row again, so the next 上 moves the same step.
void RouteEditorWindow::showModel() {
    fillCombo(process_, model_.ProcessItems, model_.Process);
    fillList(route_, model_.Route, model_.RouteIndex);
    framework::SetPaneText(number_, QStringLiteral("订单号"), qs(model_.OrderNumber));
}

}  // namespace korvell::orders
