#include "masterdata/categories_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/widgets/category_tree_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::masterdata {

using framework::qs;
using framework::setTextKeepingCursor;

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
    using framework::FormKind;
    framework::FormLayout form(page);
    code_ = form.add<QLineEdit>({FormKind::Text, "分类编码", {}, "flbm"});
    name_ = form.add<QLineEdit>({FormKind::Text, "分类名称", {}, "flmc"});
    type_ = form.add<QComboBox>({FormKind::Choice, "类型", {}, "lx"});
    for (const std::string& t : CategoryTypes()) type_->addItem(qs(t));
    save_ = new QPushButton(QStringLiteral("保存"), page);
    save_->setObjectName("BtnSave");
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setAutoDefault(false);
    form.place(QString(), save_, save_, framework::FormWidth::Own);
    form.finish();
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
