#pragma once

// The window of the plan report dialog (TFjhhbedit): the tab "记录" with the picked plan line,
// the report date and the quantity, "保存" and "取消", and the plan kind in the status bar.

#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/number_box_window.h"
#include "plans/plan_report.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvell::plans {

class PlanReportWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit PlanReportWindow(TFjhhbedit& model, QWidget* parent = nullptr);

    QLineEdit* planBox() const { return plan_; }
    QToolButton* planButton() const { return planButton_; }
    QLineEdit* orderBox() const { return order_; }
    QLineEdit* styleBox() const { return style_; }
    QLineEdit* productBox() const { return product_; }
    QLineEdit* rowTitleBox() const { return rowTitle_; }
    QLineEdit* columnTitleBox() const { return columnTitle_; }
    QDateEdit* dateBox() const { return date_; }
    framework::NumberBox* quantityBox() const { return quantity_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* kindPanel() const { return kind_; }

    // Esc and the close box press 取消.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFjhhbedit& model_;
    QLineEdit* plan_;
    QToolButton* planButton_;
    QLineEdit* order_;
    QLineEdit* style_;
    QLineEdit* product_;
    QLineEdit* rowTitle_;
    QLineEdit* columnTitle_;
    QDateEdit* date_;
    framework::NumberBox* quantity_;
    QPushButton* save_;
    QPushButton* cancel_;
    QLabel* kind_;
};

}  // namespace korvell::plans
