#pragma once

// The window of the order overview (TFddyl).

#include "framework/widgets/base_windows_window.h"
#include "orders/order_overview.h"

class QComboBox;
class QLineEdit;
class QTimer;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::orders {

// The tool bar, a line with 查找, 月份 and 状态, and the grid of orders. Typing in 查找 lists
// again a moment after the last key; Enter or a double click on a row presses 打开.
class OrderOverviewWindow : public framework::ChildWindow {
    Q_OBJECT

  public:
    explicit OrderOverviewWindow(TFddyl& model, QWidget* parent = nullptr);

    framework::ToolButtonBar* toolBar() const { return toolBar_; }
    QLineEdit* searchBox() const { return search_; }
    QComboBox* monthBox() const { return month_; }
    QComboBox* stateBox() const { return state_; }
    framework::DataGrid* grid() const { return grid_; }
    void detach() override;

  protected:
    void collectFields() override;
    void showModel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void filterChanged();
    void collectOrderEntry();

    TFddyl* model_;
    framework::ToolButtonBar* toolBar_;
    QLineEdit* search_;
    QComboBox* month_;
    QComboBox* state_;
    QTimer* typing_;
    framework::DataGrid* grid_;
    int shown_ = -1;
};

}  // namespace korvell::orders
