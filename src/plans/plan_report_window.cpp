#include "plans/plan_report_window.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/form_layout_window.h"
#include "framework/widgets/keys_window.h"
#include "framework/widgets/number_box_window.h"
#include "framework/widgets/qt_text_window.h"
#include "plans/plan_lists_window.h"

namespace korvell::plans {

using framework::qs;
using framework::setTextKeepingCursor;

PlanReportWindow::PlanReportWindow(TFjhhbedit& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    auto* page = new QWidget(tabs);
    page->setObjectName("TabSheet1");
    tabs->addTab(page, QStringLiteral("记录"));

    using framework::FormWidth;
    framework::FormLayout form(page);
    auto readOnly = [&](const QString& caption) {
        auto* box = new QLineEdit(page);
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::ClickFocus);
        form.place(caption, box, box, FormWidth::Wide);
        return box;
    };

    // 计划选择: the box with its "..." button beside it.
    auto* planBox = new QWidget(page);
    auto* planRow = new QHBoxLayout(planBox);
    planRow->setContentsMargins(0, 0, 0, 0);
    planRow->setSpacing(0);
    plan_ = new QLineEdit(planBox);
    plan_->setObjectName(TFjhhbedit::kPlanBox);
    planRow->addWidget(plan_, 1);
    planButton_ = new QToolButton(planBox);
    planButton_->setText(QStringLiteral("..."));
    planButton_->setAccessibleName(QStringLiteral("计划选择 ..."));
    planButton_->setFocusPolicy(Qt::NoFocus);
    planRow->addWidget(planButton_);
    framework::BindPickerKey(plan_, planButton_);
    form.place(QStringLiteral("计划选择"), planBox, plan_, FormWidth::Wide);
    order_ = readOnly(QStringLiteral("订 单 号"));
    style_ = readOnly(QStringLiteral("款    号"));
    product_ = readOnly(QStringLiteral("品    名"));
    rowTitle_ = readOnly(QStringLiteral("行 标 题"));
    columnTitle_ = readOnly(QStringLiteral("列 标 题"));
    date_ = new QDateEdit(page);
    date_->setObjectName("RzDateTimeEdit1");
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);
    form.place(QStringLiteral("汇报日期"), date_, date_, FormWidth::Short);
    // Whole numbers, shown with two decimals like the other quantity boxes.
    quantity_ = new framework::NumberBox("0.00;(0.00)", 0, page);
    quantity_->setObjectName(TFjhhbedit::kQuantityBox);
    form.place(QStringLiteral("数    量"), quantity_, quantity_, FormWidth::Short);
    form.finish();

    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setObjectName("BtnSave");
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setAutoDefault(false);
    layout->addLayout(framework::ButtonRow(this, {save_, cancel_}));

    kind_ = AddKindStatusBar(this, layout);
    framework::FixToContent(this, QSize(678, 417));

    connect(planButton_, &QToolButton::clicked, this,
            [this] { call([this] { model_.RzButtonEdit1ButtonClick(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnSaveClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    showModel();
}

// The base's reject is not called; the model's Close(false) decides the closing, as it does for
// the button.
void PlanReportWindow::reject() {
    call([this] { model_.BtnCancelClick(); });
}

void PlanReportWindow::collectFields() {
    // Text typed here is what the model passes to the picker as its search text. The read-only
    // boxes are not collected, since the model alone fills them.
    model_.PlanChoice = plan_->text().toStdString();
    const QDate d = date_->date();
    model_.ReportDate = db::DateTime{d.year(), d.month(), d.day()};
    // The model accepts whole numbers only, so the value is rounded first: 12.5 becomes "13", and
    // 0.4 becomes "0", which the save refuses as no quantity.
    model_.Quantity = std::to_string(std::llround(quantity_->value()));
}

void PlanReportWindow::showModel() {
    setTextKeepingCursor(plan_, model_.PlanChoice);
    setTextKeepingCursor(order_, model_.OrderNo);
    setTextKeepingCursor(style_, model_.StyleNo);
    setTextKeepingCursor(product_, model_.ProductName);
    setTextKeepingCursor(rowTitle_, model_.RowTitle);
    setTextKeepingCursor(columnTitle_, model_.ColumnTitle);
    // A date that is not valid leaves the box as it was.
    if (model_.ReportDate.valid())
        date_->setDate(
            QDate(model_.ReportDate.year, model_.ReportDate.month, model_.ReportDate.day));
    // An empty quantity converts to 0, and the box is written only when its value differs.
    const double quantity = qs(model_.Quantity).toDouble();
    if (quantity != quantity_->value()) quantity_->setValue(quantity);
    framework::SetPaneText(kind_, QStringLiteral("计划类型"), qs(model_.statusKind));
    // A handler that names a control to focus is obeyed once.
    if (!model_.focusedControl.empty()) {
        // The lookup works because the plan and quantity boxes carry the model's constants as
        // object names; a name that is not found moves no focus.
        if (QWidget* focus = findChild<QWidget*>(qs(model_.focusedControl)); focus)
            focus->setFocus(Qt::OtherFocusReason);
        model_.focusedControl.clear();
    }
}

}  // namespace korvell::plans
