#include "admin/users_rights_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/handler_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::admin {

using framework::qs;
using framework::setTextKeepingCursor;

namespace {

// The caption doubles as the accessible name, while the object name stays independent of the
// displayed text. Auto-default is off so that Enter in a field cannot trigger a button such as 删除.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

// Appends the label and then the edit to the row, so the order of calls is the order on screen.
// The caller keeps the returned pointer; the parent widget owns both objects.
QLineEdit* labelledEdit(const QString& caption, const char* name, int width, QWidget* parent,
                        QHBoxLayout* row) {
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    edit->setFixedWidth(width);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    return edit;
}

}  // namespace

void DropDownBox::showPopup() {
    // The callback has to finish before the base class opens the list, or the popup would show the
    // previous items. An unset callback is skipped, since calling an empty std::function throws.
    if (aboutToShowPopup) aboutToShowPopup();
    QComboBox::showPopup();
}

UsersRightsWindow::UsersRightsWindow(TFqxsz& model, QWidget* parent)
    : ChildWindow(model, parent), screen_(&model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);  // flat tab buttons
    // The page builders create the grids and edits that the rest of the constructor uses, so both
    // must run before the queries are attached and showModel is called.
    tabs_->addTab(buildOperatorsPage(), QStringLiteral("增加操作员"));
    tabs_->addTab(buildRightsPage(), QStringLiteral("权限设置"));
    layout->addWidget(tabs_);

    // The show step ran before the window was made: the operator list is open already.
    operators_->setQuery(&model.QOperators());
    operators_->rebuild(model.operatorGrid);
    // QRights() creates its query on first use without opening it, so this grid starts with its
    // columns and no rows until 显示权限 runs a select.
    rights_->setQuery(&model.QRights());
    rights_->rebuild(model.rightsGrid);
    showModel();
}

QWidget* UsersRightsWindow::buildOperatorsPage() {
    auto* page = new QWidget(this);
    page->setObjectName("TabSheet1");
    auto* layout = new QVBoxLayout(page);
    // The fields above the buttons: in one row they need more than the frame leaves a child
    // screen on a 1024 × 768 screen.
    auto* bar = new QHBoxLayout;
    code_ = labelledEdit(QStringLiteral("用户编码"), "EditCode", 120, page, bar);
    bar->addSpacing(12);
    name_ = labelledEdit(QStringLiteral("用户姓名"), "EditName", 160, page, bar);
    bar->addStretch(1);
    layout->addLayout(bar);
    auto* buttons = new QHBoxLayout;
    new_ = button(QStringLiteral("新增"), "BtnNew", page);
    confirm_ = button(QStringLiteral("确认"), "BtnConfirm", page);
    delete_ = button(QStringLiteral("删除"), "BtnDelete", page);
    clearPassword_ = button(QStringLiteral("清空密码"), "BtnClearPassword", page);
    for (QPushButton* b : {new_, confirm_, delete_, clearPassword_}) buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    operators_ = new framework::DataGrid(page);
    operators_->setObjectName("OperatorGrid");
    operators_->setDialogs(&screen_->dialogs());
    operators_->view()->setAccessibleName(QStringLiteral("操作员"));
    layout->addWidget(operators_, 1);

    connect(new_, &QPushButton::clicked, this,
            [this] { call([this] { screen_->BtnNewClick(); }); });
    connect(confirm_, &QPushButton::clicked, this, [this] {
        // Raised before the call because showModel reads the flag and then clears it. A rename, an
        // added operator and a deletion all change the list this grid shows.
        refreshOperators_ = true;
        call([this] { screen_->BtnConfirmClick(); });
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        refreshOperators_ = true;
        call([this] { screen_->BtnDeleteClick(); });
    });
    connect(clearPassword_, &QPushButton::clicked, this, [this] {
        // The password column is not among the grid's columns, but the handler edits and posts the
        // same query the grid displays.
        refreshOperators_ = true;
        call([this] { screen_->BtnClearPasswordClick(); });
    });
    // The grid moved the dataset to the row before this arrives; a row reached by the keys or
    // a screen reader counts as clicked.
    connect(operators_, &framework::DataGrid::rowChosen, this,
            [this] { call([this] { screen_->OperatorGridCellClick(); }); });
    return page;
}

QWidget* UsersRightsWindow::buildRightsPage() {
    auto* page = new QWidget(this);
    page->setObjectName("TabSheet2");
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    auto* boxLabel = new QLabel(QStringLiteral("操作员"), page);
    box_ = new DropDownBox(page);
    box_->setObjectName("ComboBox1");
    box_->setAccessibleName(QStringLiteral("操作员"));
    box_->setEditable(false);
    box_->setMinimumWidth(180);
    boxLabel->setBuddy(box_);
    bar->addWidget(boxLabel);
    bar->addWidget(box_);
    init_ = button(QStringLiteral("初始权限"), "BtnInitRights", page);
    show_ = button(QStringLiteral("显示权限"), "BtnShowRights", page);
    bar->addWidget(init_);
    bar->addWidget(show_);
    bar->addStretch(1);
    layout->addLayout(bar);
    selectAll_ = new QCheckBox(QStringLiteral("全选"), page);
    selectAll_->setObjectName("CheckBox1");
    selectAll_->setAccessibleName(QStringLiteral("全选"));
    layout->addWidget(selectAll_);

    rights_ = new framework::DataGrid(page);
    rights_->setObjectName("RightsGrid");
    rights_->setDialogs(&screen_->dialogs());
    rights_->view()->setAccessibleName(QStringLiteral("权限"));
    layout->addWidget(rights_, 1);

    // The operators are read again at each opening, so one added on the other page appears without
    // reopening the window.
    box_->aboutToShowPopup = [this] { fillOperatorBox(); };
    connect(init_, &QPushButton::clicked, this,
            [this] { call([this] { screen_->BtnInitRightsClick(); }); });
    connect(show_, &QPushButton::clicked, this, [this] {
        refreshRights_ = true;
        call([this] { screen_->BtnShowRightsClick(); });
    });
    // On the change of state, however it came (a click, the space bar, an accessibility tool's
    // Toggle); showing the model's state blocks the signal.
    connect(selectAll_, &QCheckBox::toggled, this, [this] {
        // The handler walks the whole rights query and writes each row, and after an error it
        // reopens the query, so the grid needs refreshing.
        refreshRights_ = true;
        call([this] { screen_->CheckBox1Click(); });
    });
    // The grid posts a changed row when the person leaves it; the model's handler makes sure.
    // No refresh here: the grid is in the middle of moving its current row.
    connect(rights_, &framework::DataGrid::currentRowChanged, this, [this] {
        // CallHandler is used directly instead of call(). The detached() test comes first because
        // the grid can still signal a row change after screen_ has become null.
        if (!detached())
            framework::CallHandler(screen_->dialogs(), [this] { screen_->RightsGridRowLeave(); });
    });
    return page;
}

void UsersRightsWindow::fillOperatorBox() {
    call([this] { screen_->ComboBox1DropDown(); });
    // The window may have been detached during the call, and screen_ would then be null in the
    // loop below.
    if (detached()) return;
    // Read before clear(), which empties the current text as well.
    const QString current = box_->currentText();
    box_->clear();
    for (const std::string& item : screen_->ComboBox1Items) box_->addItem(qs(item));
    // Restores the choice by its full text. If "02/A" was chosen and that operator is now "02/B",
    // findText returns -1 and the box shows no choice, so no other operator is selected by
    // position.
    box_->setCurrentIndex(box_->findText(current, Qt::MatchExactly));
}

void UsersRightsWindow::detach() {
    // The base class detaches first, while screen_ is still valid; from then on the null pointer
    // marks the model as gone.
    ChildWindow::detach();
    screen_ = nullptr;
}

void UsersRightsWindow::collectFields() {
    screen_->EditCode = code_->text().toStdString();
    screen_->EditName = name_->text().toStdString();
    // With nothing chosen this is an empty string, from which the model derives an empty operator
    // code.
    screen_->ComboBox1 = box_->currentText().toStdString();
    // CheckBox1Click grants or withdraws according to this field, so the new state has to be
    // copied before that handler runs.
    screen_->CheckBox1 = selectAll_->isChecked();
}

void UsersRightsWindow::showModel() {
    setTextKeepingCursor(code_, screen_->EditCode);
    setTextKeepingCursor(name_, screen_->EditName);
    // In modify mode the code is locked, because 确认 then writes only the name of the current row.
    code_->setEnabled(screen_->EditCodeEnabled);
    {
        // setChecked emits toggled when the state changes; unblocked, merely displaying the model
        // would run CheckBox1Click and rewrite the rights shown.
        const QSignalBlocker quiet(selectAll_);
        selectAll_->setChecked(screen_->CheckBox1);
    }
    // A text missing from the list gives index -1 and clears the choice; equal text leaves the box
    // untouched.
    if (box_->currentText() != qs(screen_->ComboBox1))
        box_->setCurrentIndex(box_->findText(qs(screen_->ComboBox1), Qt::MatchExactly));
    if (refreshOperators_) operators_->refresh();
    if (refreshRights_) rights_->refresh();
    // Cleared so that a later handler which changes no list, such as 新增, does not refresh the
    // grids again.
    refreshOperators_ = refreshRights_ = false;
}

}  // namespace korvell::admin
