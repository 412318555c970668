#pragma once

// The window of the order screens (purchase plan, stock-in, issue, process reports).

#include <QPushButton>
#include <map>
#include <string>

#include "flow/order_screen.h"
#include "framework/base_windows_window.h"

class QLineEdit;
class QToolButton;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::flow {

// The order box with its "..." button, "查询" and the order's four texts across the top; the
// left grid and, beside it, the right grid over the screen's buttons.
class OrderScreenWindow : public framework::ChildWindow {
    Q_OBJECT

  public:
    explicit OrderScreenWindow(OrderScreen& model, QWidget* parent = nullptr);

    QLineEdit* orderBox() const { return orderBox_; }
    QToolButton* pickButton() const { return pick_; }
    QPushButton* queryButton() const { return query_; }
    QLineEdit* numberText() const { return number_; }
    QLineEdit* styleText() const { return style_; }
    QLineEdit* productText() const { return product_; }
    QLineEdit* totalText() const { return total_; }
    framework::DataGrid* leftGrid() const { return left_; }
    framework::DataGrid* rightGrid() const { return right_; }
    // The button of that caption ("入库", "外协面料", ...), or null.
    QPushButton* action(const QString& caption) const;
    void detach() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    OrderScreen* model_;
    QLineEdit* orderBox_;
    QToolButton* pick_;
    QPushButton* query_;
    QLineEdit* number_;
    QLineEdit* style_;
    QLineEdit* product_;
    QLineEdit* total_;
    framework::DataGrid* left_;
    framework::DataGrid* right_;
    std::map<std::string, QPushButton*> actions_;
    int leftShown_ = -1;
    int rightShown_ = -1;
};

}  // namespace korvell::flow
