#include "masterdata/fabric_reference_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "framework/grid_spec.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/qt_text_window.h"

namespace korvell::masterdata {

using framework::qs;

// ---- list ----

FabricReferenceListWindow::FabricReferenceListWindow(TFwxdzbEditlb& model, QWidget* parent)
    : ListWindow(model, parent), model_(&model) {
    // The base put the line grid under the tool bar; the fabric grid goes to its left.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    framework::DataGrid* lines = grid();
    // removeWidget() only takes the grid out of the layout. The widget lives on and is adopted by
    // the splitter below.
    layout->removeWidget(lines);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    fabrics_ = new framework::DataGrid(splitter);
    fabrics_->setObjectName("FabricGrid");
    fabrics_->setDialogs(&model.dialogs());
    fabrics_->view()->setAccessibleName(QStringLiteral("外协面料"));
    fabrics_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitter->addWidget(fabrics_);
    splitter->addWidget(lines);
    // The indexes follow the order of the two addWidget() calls: 0 is the fabric grid, and 1 is
    // the line grid, which gets the larger factor.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);

    // The show step ran before the window was made: the fabric rows are ready.
    fabrics_->setQuery(&model.QFabric());
    fabrics_->rebuild(model.fabricGrid);
    // The grid moves the dataset's cursor to the row before this runs, however it was reached.
    connect(fabrics_, &framework::DataGrid::rowChosen, this, [this] {
        // detach() sets model_ to null, and a row chosen after that is ignored.
        if (model_) call([this] { model_->FabricGridClick(); });
    });
}

// The pointer is cleared here as well because this class keeps its own copy beside the one given
// to the base class.
void FabricReferenceListWindow::detach() {
    ListWindow::detach();
    model_ = nullptr;
}

// ---- editor ----

FabricReferenceEditWindow::FabricReferenceEditWindow(TFwxdzbEdit& model, QWidget* parent)
    : EditorDialog(model, parent), model_(model) {
    using framework::FormKind;
    using framework::FormWidth;
    framework::FormLayout form(page());
    auto callHandler = [this](const std::function<void()>& handler) { call(handler); };

    fabric_ = form.add<framework::CodeNameEditWindow>(
        {FormKind::CodeName, "外协面料", {}, TFwxdzbEdit::kFabric, FormWidth::Wide});
    fabric_->bind(model.Fabric, model.ctx(), callHandler);
    yarn_ = form.add<framework::CodeNameEditWindow>(
        {FormKind::CodeName, "对应棉纱", {}, TFwxdzbEdit::kYarn, FormWidth::Wide});
    yarn_->bind(model.Yarn, model.ctx(), callHandler);

    coefficient_ = new framework::NumberBox(TFwxdzbEdit::kNumberFormat, 2, page());
    coefficient_->setObjectName(TFwxdzbEdit::kCoefficient);
    form.place(QStringLiteral("棉纱公式"), coefficient_, coefficient_, FormWidth::Short);
    share_ = new framework::NumberBox(TFwxdzbEdit::kNumberFormat, 2, page());
    share_->setObjectName(TFwxdzbEdit::kShare);
    form.place(QStringLiteral("棉纱比例"), share_, share_, FormWidth::Short);
    form.finish();

    // The record number in a status bar under the buttons.
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    status_ = new QLabel(bar);
    status_->setObjectName("StatusPanel");
    status_->setAccessibleName(QStringLiteral("记录号"));
    status_->setMinimumWidth(120);
    bar->addWidget(status_);
    layout()->addWidget(bar);

    connect(saveButton(), &QPushButton::clicked, this, [this] { applyFocus(); });
    showModel();
    applyFocus();
}

void FabricReferenceEditWindow::collectFields() {
    fabric_->collect();
    yarn_->collect();
    // A number still being typed counts as the person sees it.
    coefficient_->interpretText();
    share_->interpretText();
    model_.Coefficient = coefficient_->value();
    model_.Share = share_->value();
}

void FabricReferenceEditWindow::showModel() {
    fabric_->showModel();
    yarn_->showModel();
    // A box that already holds the model's number is left alone.
    if (coefficient_->value() != model_.Coefficient) coefficient_->setValue(model_.Coefficient);
    if (share_->value() != model_.Share) share_->setValue(model_.Share);
    framework::SetPaneText(status_, QStringLiteral("记录号"), qs(model_.StatusPanel));
}

// The model names a control by the same constants that serve as object names here. An empty or
// unknown name matches no branch, and the focus stays put. The request is not cleared here;
// BtnSaveClick() empties it at the start of the next save.
void FabricReferenceEditWindow::applyFocus() {
    // A successful change closes the model, and there is then no box left to move to.
    if (model_.closed()) return;
    const std::string& f = model_.focusedControl;
    QWidget* target = nullptr;
    if (f == TFwxdzbEdit::kFabric)
        target = fabric_->lineEdit();
    else if (f == TFwxdzbEdit::kYarn)
        target = yarn_->lineEdit();
    else if (f == TFwxdzbEdit::kCoefficient)
        target = coefficient_;
    else if (f == TFwxdzbEdit::kShare)
        target = share_;
    if (target && target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
}

}  // namespace korvell::masterdata
