#pragma once

// The window of the order screens (purchase plan, stock-in, issue, process reports).

#include <QPushButton>
#include <map>
#include <string>

#include "framework/order_screen.h"
#include "framework/widgets/base_windows_window.h"

class QLineEdit;
class QSplitter;
class QToolButton;

namespace korvell::framework {
class DataGrid;
}

namespace korvell::framework {

// The order box with its "..." button, "查询", 打印 and the order's four texts across the top;
// the left grid and, beside it, the right grid over the screen's buttons. A window narrower than
// kSideBySideWidth (a child screen of a 1024 × 768 frame) has the right grid under the left one,
// so that each grid is the window's width and shows its columns without scrolling.
class OrderScreenWindow : public framework::ChildWindow {
    Q_OBJECT

  public:
    explicit OrderScreenWindow(OrderScreen& model, QWidget* parent = nullptr);

    QLineEdit* orderBox() const { return orderBox_; }
    QToolButton* pickButton() const { return pick_; }
    QPushButton* queryButton() const { return query_; }
    QPushButton* printButton() const { return print_; }
    QLineEdit* numberText() const { return number_; }
    QLineEdit* styleText() const { return style_; }
    QLineEdit* productText() const { return product_; }
    QLineEdit* totalText() const { return total_; }
    framework::DataGrid* leftGrid() const { return left_; }
    framework::DataGrid* rightGrid() const { return right_; }
    // The button of that caption ("入库", "外协面料", ...), or null.
    QPushButton* action(const QString& caption) const;
    void detach() override;

    static constexpr int kSideBySideWidth = 1000;
    QSplitter* splitter() const { return splitter_; }

  protected:
    void collectFields() override;
    void showModel() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    OrderScreen* model_;
    QLineEdit* orderBox_;
    QToolButton* pick_;
    QPushButton* query_;
    QPushButton* print_;
    QLineEdit* number_;
    QLineEdit* style_;
    QLineEdit* product_;
    QLineEdit* total_;
    framework::DataGrid* left_;
    framework::DataGrid* right_;
    QSplitter* splitter_;
    std::map<std::string, QPushButton*> actions_;
    int leftShown_ = -1;
    int rightShown_ = -1;
};

}  // namespace korvell::framework
