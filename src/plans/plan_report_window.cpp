/*
 * Builds the plan report dialog and carries values between its boxes and the TFjhhbedit model. The
 * constructor lays out the rows, connects the buttons and ends by showing the model. Button clicks
 * run the model's handlers through call; collectFields writes the editable boxes to the model, and
 * showModel writes the model to the boxes and carries out its focus request.
 */
#include "plans/plan_report_window.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "framework/accessibility_window.h"
#include "framework/keys_window.h"
#include "framework/number_box_window.h"
#include "framework/qt_text_window.h"
#include "plans/plan_lists_window.h"

namespace korvell::plans {

namespace {

using framework::qs;
using framework::setTextKeepingCursor;

// Layout of the page: captions right-aligned before their boxes, one row every 32 pixels.
constexpr int kLabelLeft = 60;
constexpr int kLabelWidth = 90;
constexpr int kBoxLeft = 160;
constexpr int kBoxWidth = 220;
constexpr int kTop = 20;
// Row n, counted from 0, starts at 20 + 32n: the eighth and last row starts at 244 and ends at
// 267, inside the 340 pixels of the tabs.
constexpr int kRow = 32;
constexpr int kHeight = 23;

}  // namespace

PlanReportWindow::PlanReportWindow(TFjhhbedit& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* tabs = new QTabWidget(this);
    tabs->setGeometry(0, 0, 678, 340);
    auto* page = new QWidget(tabs);
    page->setObjectName("TabSheet1");
    tabs->addTab(page, QStringLiteral("记录"));

    int y = kTop;
    // y is captured by reference and moves down with each call, so the order of the calls is the
    // order of the rows on the page.
    auto addRow = [&](const QString& caption, QWidget* box, int width = kBoxWidth) {
        auto* label = new QLabel(caption, page);
        label->setGeometry(kLabelLeft, y, kLabelWidth, kHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(box);
        box->setAccessibleName(caption);
        box->setGeometry(kBoxLeft, y, width, kHeight);
        y += kRow;
    };
    auto readOnly = [&](const QString& caption) {
        auto* box = new QLineEdit(page);
        box->setReadOnly(true);
        // Tab passes these boxes by, while a click still allows their text to be selected and
        // copied.
        box->setFocusPolicy(Qt::ClickFocus);
        addRow(caption, box);
        return box;
    };

    plan_ = new QLineEdit(page);
    plan_->setObjectName(TFjhhbedit::kPlanBox);
    // The box gives up 24 pixels to its button: it spans 160 to 356 and the button 356 to 380.
    addRow(QStringLiteral("计划选择"), plan_, kBoxWidth - 24);
    planButton_ = new QToolButton(page);
    planButton_->setText(QStringLiteral("..."));
    planButton_->setAccessibleName(QStringLiteral("计划选择 ..."));
    planButton_->setFocusPolicy(Qt::NoFocus);
    // addRow has already moved y to the next row, so the button uses kTop; this holds only while
    // the plan row comes first.
    planButton_->setGeometry(kBoxLeft + kBoxWidth - 24, kTop, 24, kHeight);
    framework::BindPickerKey(plan_, planButton_);
    order_ = readOnly(QStringLiteral("订 单 号"));
    style_ = readOnly(QStringLiteral("款    号"));
    product_ = readOnly(QStringLiteral("品    名"));
    rowTitle_ = readOnly(QStringLiteral("行 标 题"));
    columnTitle_ = readOnly(QStringLiteral("列 标 题"));
    date_ = new QDateEdit(page);
    date_->setObjectName("RzDateTimeEdit1");
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);
    addRow(QStringLiteral("汇报日期"), date_, 120);
    // Whole numbers, shown with two decimals like the other quantity boxes.
    quantity_ = new framework::NumberBox("0.00;(0.00)", 0, page);
    quantity_->setObjectName(TFjhhbedit::kQuantityBox);
    addRow(QStringLiteral("数    量"), quantity_, 120);

    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setObjectName("BtnSave");
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setGeometry(440, 352, 75, 25);
    // Keeps Enter in one of the boxes from pressing this button.
    save_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName("BtnCancel");
    cancel_->setAccessibleName(QStringLiteral("取消"));
    cancel_->setGeometry(550, 352, 75, 25);
    cancel_->setAutoDefault(false);

    kind_ = AddKindStatusBar(this, nullptr);
    // The panel's parent is the status bar, which got no layout and is placed by hand: it starts
    // at 395 and ends at 417.
    kind_->parentWidget()->setGeometry(0, 417 - 22, 678, 22);

    connect(planButton_, &QToolButton::clicked, this,
            [this] { call([this] { model_.RzButtonEdit1ButtonClick(); }); });
    connect(save_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnSaveClick(); }); });
    connect(cancel_, &QPushButton::clicked, this,
            [this] { call([this] { model_.BtnCancelClick(); }); });
    // Comes last because it writes to every box and to the kind panel, which must exist by then.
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
