#pragma once

// The window of plan generation (TFjhsc): the order and its texts with "保存" above the plan
// grid, the quantity box with "确认" below it, and the plan kind in the status bar.

#include "framework/widgets/base_windows_window.h"
#include "plans/plan_generation.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::plans {

class PlanGenerationWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit PlanGenerationWindow(TFjhsc& model, QWidget* parent = nullptr);

    QLineEdit* orderBox() const { return order_; }
    QToolButton* orderButton() const { return orderButton_; }
    QLineEdit* productBox() const { return product_; }
    QLineEdit* styleBox() const { return style_; }
    QLineEdit* numberBox() const { return number_; }
    QPushButton* saveButton() const { return save_; }
    framework::DataGrid* grid() const { return grid_; }
    QLineEdit* quantityBox() const { return quantity_; }
    QPushButton* confirmButton() const { return confirm_; }
    QLabel* kindPanel() const { return kind_; }

    QSize sizeHint() const override { return {860, 600}; }

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFjhsc& model_;
    QLineEdit* order_;
    QToolButton* orderButton_;
    QLineEdit* product_;
    QLineEdit* style_;
    QLineEdit* number_;
    QPushButton* save_;
    framework::DataGrid* grid_;
    QLineEdit* quantity_;
    QPushButton* confirm_;
    QLabel* kind_;
    std::string shownQuantity_;
    int gridVersion_ = -1;  // the model's quantity text the box was last set from
};

}  // namespace korvell::plans
