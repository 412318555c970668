#include "plans/plan_generation_window.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <charconv>

#include "framework/grid_spec.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/qt_text_window.h"
#include "plans/plan_lists_window.h"

namespace korvell::plans {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

// ClickFocus takes the box out of the Tab order, yet a click still lets its text be selected and
// copied.
QLineEdit* readOnlyBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    box->setAccessibleName(name);
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// The quantity as the box shows it, "0.00;(0.00)"; a text that is no number as it stands.
QString quantityText(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse, not just its start: "12.5" goes on to be formatted as "12.50",
    // while "12x" stops before its end and comes back unchanged, as does an empty text.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return qs(text);
    return qs(framework::FormatNumber(v, "0.00;(0.00)"));
}

}  // namespace

PlanGenerationWindow::PlanGenerationWindow(TFjhsc& model, QWidget* parent)
    : ScreenDialog(model, parent), model_(model) {
    resize(sizeHint());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);

    // 基本信息: the order with its texts, and 保存.
    auto* basics = new QGroupBox(QStringLiteral("基本信息"), this);
    basics->setAccessibleName(QStringLiteral("基本信息"));
    auto* row = new QHBoxLayout(basics);
    auto* orderLabel = new QLabel(QStringLiteral("订 单 号"), basics);
    row->addWidget(orderLabel);
    order_ = new QLineEdit(basics);
    order_->setObjectName(TFjhsc::kOrderBox);
    order_->setAccessibleName(QStringLiteral("订 单 号"));
    order_->setMinimumWidth(140);
    orderLabel->setBuddy(order_);
    row->addWidget(order_);
    orderButton_ = new QToolButton(basics);
    orderButton_->setText(QStringLiteral("..."));
    orderButton_->setAccessibleName(QStringLiteral("订 单 号 ..."));
    orderButton_->setFocusPolicy(Qt::NoFocus);
    framework::BindPickerKey(order_, orderButton_);
    row->addWidget(orderButton_);
    row->addSpacing(12);
    auto addText = [&](const QString& caption, QLineEdit*& box, int width) {
        auto* label = new QLabel(caption, basics);
        row->addWidget(label);
        box = readOnlyBox(caption, basics);
        box->setMinimumWidth(width);
        label->setBuddy(box);
        row->addWidget(box, 1);
    };
    addText(QStringLiteral("品名"), product_, 120);
    addText(QStringLiteral("大货款号"), style_, 100);
    addText(QStringLiteral("订单号"), number_, 100);
    row->addSpacing(12);
    save_ = new QPushButton(QStringLiteral("保存"), basics);
    save_->setObjectName("BtnSave");
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setAutoDefault(false);
    row->addWidget(save_);
    auto* preview = new QPushButton(QStringLiteral("预览"), basics);
    preview->setObjectName("BtnPrintPreview");
    preview->setAccessibleName(QStringLiteral("预览"));
    preview->setAutoDefault(false);
    row->addWidget(preview);
    connect(preview, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnPrintPreviewClick(); }); });
    layout->addWidget(basics);

    grid_ = new framework::DataGrid(this);
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(QStringLiteral("计划明细"));
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);

    // 明细: 数量 and 确认.
    auto* detail = new QGroupBox(QStringLiteral("明细"), this);
    detail->setAccessibleName(QStringLiteral("明细"));
    auto* detailRow = new QHBoxLayout(detail);
    auto* quantityLabel = new QLabel(QStringLiteral("数量"), detail);
    detailRow->addWidget(quantityLabel);
    quantity_ = new QLineEdit(detail);
    quantity_->setObjectName(TFjhsc::kQuantityBox);
    quantity_->setAccessibleName(QStringLiteral("数量"));
    quantity_->setAlignment(Qt::AlignRight);
    quantity_->setFixedWidth(120);
    auto* validator = new QDoubleValidator(quantity_);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    validator->setBottom(-framework::kMaxEnteredNumber);
    validator->setTop(framework::kMaxEnteredNumber);
    quantity_->setValidator(validator);
    quantityLabel->setBuddy(quantity_);
    detailRow->addWidget(quantity_);
    confirm_ = new QPushButton(QStringLiteral("确认"), detail);
    confirm_->setObjectName("BtnConfirm");
    confirm_->setAccessibleName(QStringLiteral("确认"));
    confirm_->setAutoDefault(false);
    detailRow->addWidget(confirm_);
    detailRow->addStretch(1);
    layout->addWidget(detail);

    kind_ = AddKindStatusBar(this, layout);

    connect(orderButton_, &QToolButton::clicked, this,
            [this] { call([this] { model_.RzButtonEdit1ButtonClick(); }); });
    connect(order_, &QLineEdit::returnPressed, this,
            [this] { call([this] { model_.OrderBoxEnter(); }); });
    // The grid has moved the dataset's cursor to the row before this runs; reaching a row by
    // the keys or a screen reader does what a click on it does.
    connect(grid_, &framework::DataGrid::rowChosen, this,
            [this] { call([this] { model_.cxGrid1DBTableView1CellClick(); }); });
    connect(confirm_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnConfirmClick(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnSaveClick(); }); });

    grid_->setQuery(&model.planGrid());
    showModel();
}

void PlanGenerationWindow::collectFields() {
    model_.OrderBox = order_->text().toStdString();
    // The box shows the quantity rounded: a text other than the one shown (typed, pasted or set
    // by a screen reader) replaces the model's value; the rounded text itself does not.
    if (quantity_->isModified() || quantity_->text() != quantityText(model_.Quantity))
        model_.Quantity = quantity_->text().toStdString();
}

void PlanGenerationWindow::showModel() {
    setTextKeepingCursor(order_, model_.OrderBox);
    order_->setEnabled(model_.orderBoxEnabled);
    orderButton_->setEnabled(model_.orderBoxEnabled);
    setTextKeepingCursor(product_, model_.ProductName);
    setTextKeepingCursor(style_, model_.StyleNo);
    setTextKeepingCursor(number_, model_.OrderNumber);
    // Text still being typed survives a refresh as long as the model's quantity is the one last
    // shown. Once the model differs, as after collectFields took a typed "5" over a shown "3", the
    // box is set again, here to "5.00".
    if (model_.Quantity != shownQuantity_ || !quantity_->isModified()) {
        shownQuantity_ = model_.Quantity;
        quantity_->setText(quantityText(model_.Quantity));
        quantity_->setModified(false);
    }
    framework::SetPaneText(kind_, QStringLiteral("计划类型"), qs(model_.statusKind));

    // A changed version means the query was reopened and its columns may differ; otherwise
    // refreshing the existing grid is enough.
    if (model_.gridVersion != gridVersion_) {
        gridVersion_ = model_.gridVersion;
        grid_->rebuild(model_.grid);
    } else {
        grid_->refresh();
    }
    // This comes after the rebuild or refresh, so that it acts on the grid's current rows.
    grid_->syncFromDataset();

    // A handler that names a control to focus is obeyed once.
    if (!model_.focusedControl.empty()) {
        if (QWidget* focus = findChild<QWidget*>(qs(model_.focusedControl));
            focus && focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
        // The request is dropped even when the control was not found or is disabled, so that a
        // later showModel does not pull the focus away unexpectedly.
        model_.focusedControl.clear();
    }
}

}  // namespace korvell::plans
