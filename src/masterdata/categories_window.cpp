/*
 * Puts the category dialog on screen and moves data between its widgets and the TFchfledit model.
 * Clicks and typing reach the model's handlers through call(). collectFields() copies the boxes
 * into the model, and showModel() copies texts, tree, buttons and enabled states back and then
 * carries out one focus request. The constructor creates the widgets first and calls showModel()
 * last, because that method uses nearly all of them.
 */
#include "masterdata/categories_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/category_tree_window.h"
#include "framework/qt_text_window.h"

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

namespace {

// The page has no layout, so the caller picks y and must keep the rows apart. The label ends at 16
// + 64 = 80 and the box starts at 88, which leaves a gap of 8 pixels. Both widgets are children of
// page, which deletes them.
QLineEdit* addBox(QWidget* page, const char* caption, const char* name, int y) {
    auto* label = new QLabel(QString::fromUtf8(caption), page);
    label->setGeometry(16, y, 64, 23);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* box = new QLineEdit(page);
    box->setObjectName(QString::fromUtf8(name));
    box->setAccessibleName(QString::fromUtf8(caption));
    box->setGeometry(88, y, 200, 23);
    label->setBuddy(box);
    return box;
}

}  // namespace

CategoryWindow::CategoryWindow(TFchfledit& model, QWidget* parent)
    : ScreenDialog(model, parent), model_(model) {
    resize(627, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar_ = new framework::ToolButtonBar(framework::PictureList::List, 1, this);
    toolBar_->clicked = [this](const std::string& name) {
        call([this, name] { model_.ToolButtonClick(name); });
    };
    layout->addWidget(toolBar_);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    tree_ = new framework::CategoryTreeWindow(this);
    tree_->setObjectName("cxDBTreeList1");
    tree_->setAccessibleName(QStringLiteral("材料分类"));
    tree_->setMinimumWidth(260);
    // TreeClick() works on the tree's current node, so the clicked node has to be made current
    // first, within the same call().
    tree_->nodeClicked = [this](int node) {
        call([this, node] {
            model_.tree.setCurrent(node);
            model_.TreeClick();
        });
    };
    body->addWidget(tree_, 1);

    tabs_ = new QTabWidget(this);
    auto* page = new QWidget(tabs_);
    page->setObjectName("TabSheet1");
    tabs_->addTab(page, QStringLiteral("基本信息"));
    tabs_->setFixedWidth(320);
    code_ = addBox(page, "分类编码", "flbm", 24);
    name_ = addBox(page, "分类名称", "flmc", 62);
    auto* typeLabel = new QLabel(QStringLiteral("类型"), page);
    typeLabel->setGeometry(16, 100, 64, 23);
    typeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    type_ = new QComboBox(page);
    type_->setObjectName("lx");
    type_->setAccessibleName(QStringLiteral("类型"));
    // With typing ruled out, collectFields() can only read one of the listed types or no
    // selection.
    type_->setEditable(false);
    for (const std::string& t : CategoryTypes()) type_->addItem(qs(t));
    type_->setGeometry(88, 100, 200, 23);
    typeLabel->setBuddy(type_);
    save_ = new QPushButton(QStringLiteral("保存"), page);
    save_->setObjectName("BtnSave");
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setGeometry(88, 150, 75, 25);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a text box
    // could then press it and save.
    save_->setAutoDefault(false);
    setTabOrder(code_, name_);
    setTabOrder(name_, type_);
    setTabOrder(type_, save_);
    body->addWidget(tabs_);
    layout->addLayout(body, 1);

    // Typing in the code box; a node click sets the box itself and runs the lookup there.
    connect(code_, &QLineEdit::textEdited, this, [this] { call([this] { model_.CodeChange(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnSaveClick(); }); });
    new framework::EnterAsTab(this);
    showModel();
}

// While the model is open, a reject only runs the exit handler. Once the model reports itself
// closed, the base class may really close the window, and the exit handler is not run a second
// time.
void CategoryWindow::reject() {
    if (model_.closed()) {
        ScreenDialog::reject();
        return;
    }
    call([this] { model_.BtnExitClick(); });
}

void CategoryWindow::collectFields() {
    model_.code = code_->text().toStdString();
    model_.name = name_->text().toStdString();
    // With nothing selected the index is -1, which the model holds as an empty type.
    const int index = type_->currentIndex();
    model_.type = index < 0 ? std::string() : type_->itemText(index).toStdString();
}

void CategoryWindow::showModel() {
    toolBar_->setButtons(model_.toolButtons);
    tree_->showTree(model_.tree);
    setTextKeepingCursor(code_, model_.code);
    setTextKeepingCursor(name_, model_.name);
    // findText() gives -1 for a text that is not in the list, and setCurrentIndex(-1) then clears
    // the selection.
    type_->setCurrentIndex(type_->findText(qs(model_.type)));
    // The enabled states come before the focus request, which tests isEnabled(): when adding
    // starts, the code box is enabled only by this line.
    code_->setEnabled(model_.codeEnabled());
    name_->setEnabled(model_.nameEnabled());
    type_->setEnabled(model_.typeEnabled());
    save_->setEnabled(model_.saveEnabled());
    // A focus request is carried out once; the model never names a disabled box.
    if (model_.focusedControl == "code" && code_->isEnabled())
        code_->setFocus(Qt::OtherFocusReason);
    else if (model_.focusedControl == "name" && name_->isEnabled())
        name_->setFocus(Qt::OtherFocusReason);
    // Cleared even if no box took the focus, so that the next showModel() does not pull it back.
    model_.focusedControl.clear();
}

}  // namespace korvell::masterdata
