#include "orders/order_review_window.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "framework/accessibility_window.h"
#include "framework/qt_text_window.h"
#include "orders/order_entry_window.h"

namespace korvell::orders {

namespace {

using framework::qs;

QPushButton* button(const QString& text, QWidget* parent, bool repeat = false) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    if (repeat) {
        // Held down, the button keeps acting.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(120);
    }
    return b;
}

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

void fillCombo(QComboBox* box, const std::vector<std::string>& items, const std::string& text) {
    QSignalBlocker block(box);
    box->clear();
    for (const std::string& item : items) box->addItem(qs(item));
    int i = box->findText(qs(text));
    if (i < 0 && !text.empty()) {
        box->addItem(qs(text));
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

}  // namespace

// ---- TFewbzk ----

AxisPickerWindow::AxisPickerWindow(TFewbzk& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    buildGroup(columns_, model.columns, QStringLiteral("列标题"), 8);
    buildGroup(rows_, model.rows, QStringLiteral("行标题"), 343);
    ok_ = button(QStringLiteral("确定"), this);
    ok_->setGeometry(440, 378, 100, 28);
    // Enter picks, as in every picker; Esc closes without a pick.
    ok_->setDefault(true);
    cancel_ = button(QStringLiteral("取消"), this);
    cancel_->setGeometry(560, 378, 100, 28);
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

void AxisPickerWindow::buildGroup(GroupControls& c, TFewbzk::Group& g, const QString& title,
                                  int left) {
    c.box = new QGroupBox(title, this);
    c.box->setAccessibleName(title);
    c.box->setGeometry(left, 6, 327, 362);
    c.category = new DropDownList(c.box);
    c.category->setAccessibleName(title + QStringLiteral("分类"));
    c.category->setGeometry(10, 24, 307, 24);
    c.candidates = new QListWidget(c.box);
    c.candidates->setAccessibleName(title + QStringLiteral("候选"));
    c.candidates->setGeometry(10, 56, 120, 296);
    c.add = button(QStringLiteral(">>"), c.box, true);
    c.add->setGeometry(136, 150, 40, 28);
    c.remove = button(QStringLiteral("<<"), c.box, true);
    c.remove->setGeometry(136, 200, 40, 28);
    c.chosen = new QListWidget(c.box);
    c.chosen->setAccessibleName(QStringLiteral("已选") + title);
    c.chosen->setGeometry(182, 56, 100, 296);
    c.up = button(QStringLiteral("上"), c.box, true);
    c.up->setGeometry(286, 150, 34, 28);
    c.down = button(QStringLiteral("下"), c.box, true);
    c.down->setGeometry(286, 200, 34, 28);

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
    auto* label = new QLabel(QStringLiteral("人员选择"), this);
    label->setGeometry(160, 150, 80, 24);
    person_ = new DropDownList(this);
    person_->setAccessibleName(QStringLiteral("人员选择"));
    person_->setGeometry(250, 150, 240, 24);
    label->setBuddy(person_);
    ok_ = button(QStringLiteral("确认"), this);
    ok_->setGeometry(220, 300, 100, 28);
    // Enter picks, as in every picker; Esc closes without a pick.
    ok_->setDefault(true);
    auto* cancel = button(QStringLiteral("取消"), this);
    cancel->setGeometry(360, 300, 100, 28);
    person_->aboutToDropDown = [this] { call([this] { model_.ComboBox1DropDown(); }); };
    connect(ok_, &QPushButton::clicked, this, [this] { call([this] { model_.BtnOkClick(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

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
    auto* group = new QGroupBox(QStringLiteral("流程设置"), this);
    group->setAccessibleName(QStringLiteral("流程设置"));
    group->setGeometry(8, 6, 662, 362);
    process_ = new DropDownList(group);
    process_->setAccessibleName(QStringLiteral("流程"));
    process_->setGeometry(16, 40, 200, 24);
    add_ = button(QStringLiteral(">>"), group);
    add_->setGeometry(228, 38, 48, 28);
    add_->setAccessibleDescription(QStringLiteral("加入流程"));
    remove_ = button(QStringLiteral("<<"), group);
    remove_->setGeometry(228, 76, 48, 28);
    remove_->setAccessibleDescription(QStringLiteral("移出选中的流程 (Del)"));
    remove_->setToolTip(QStringLiteral("移出选中的流程 (Del)"));
    route_ = new QListWidget(group);
    route_->setAccessibleName(QStringLiteral("流程顺序"));
    route_->setGeometry(288, 40, 220, 300);
    up_ = button(QStringLiteral("上"), group, true);
    up_->setGeometry(516, 140, 40, 28);
    down_ = button(QStringLiteral("下"), group, true);
    down_->setGeometry(516, 190, 40, 28);
    auto* numberCaption = new QLabel(QStringLiteral("订单号："), group);
    numberCaption->setGeometry(16, 120, 60, 24);
    number_ = new QLabel(group);
    framework::SetPaneText(number_, QStringLiteral("订单号"), QString());
    number_->setGeometry(76, 120, 200, 24);
    ok_ = button(QStringLiteral("确定"), this);
    ok_->setGeometry(440, 378, 100, 28);
    // Enter picks, as in every picker; Esc closes without a pick.
    ok_->setDefault(true);
    auto* cancel = button(QStringLiteral("取消"), this);
    cancel->setGeometry(560, 378, 100, 28);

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

void RouteEditorWindow::showModel() {
    fillCombo(process_, model_.ProcessItems, model_.Process);
    fillList(route_, model_.Route, model_.RouteIndex);
    framework::SetPaneText(number_, QStringLiteral("订单号"), qs(model_.OrderNumber));
}

}  // namespace korvell::orders
