#pragma once

// The windows of 整单汇报 (TFzdhb) and 订单进度 (TFddjd).

#include <vector>

#include "framework/widgets/base_windows_window.h"
#include "progress/stage_report.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace korvell::framework {
class DateBox;
}

namespace korvell::progress {

class StageMatrix;

// The order's texts, 对应阶段 and 汇报日期 across the top; the matrix of the order with, per cell,
// the ordered quantity, this stage's and the stage before's figures above the box for this
// report, a total column and a total row; 填满, 保存 and 取消 below. Enter moves to the next
// cell, Ctrl+V pastes a block from the current cell.
class StageReportWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit StageReportWindow(TFzdhb& model, QWidget* parent = nullptr);

    QComboBox* stageBox() const { return stage_; }
    framework::DateBox* dateBox() const { return date_; }
    QTableWidget* matrix() const;
    QPushButton* fillButton() const { return fill_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QSize sizeHint() const override { return {980, 640}; }

    // Esc and the close box press 取消.
    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    void cellTyped(int row, int column);
    void paste();

    TFzdhb& model_;
    QLabel* order_;
    QComboBox* stage_;
    framework::DateBox* date_;
    StageMatrix* matrix_;
    QPushButton* fill_;
    QPushButton* save_;
    QPushButton* cancel_;
    int shown_ = -1;
    bool filling_ = false;
};

// 订单进度: the order's texts, a bar per stage (reported ÷ ordered for the whole order), the
// matrix with each cell coloured by the last stage it reached and a legend; 打印 and 关闭.
class OrderProgressWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit OrderProgressWindow(TFddjd& model, QWidget* parent = nullptr);

    const std::vector<QProgressBar*>& bars() const { return bars_; }
    QTableWidget* matrix() const { return matrix_; }
    QPushButton* printButton() const { return print_; }
    QSize sizeHint() const override { return {900, 620}; }

    // The colour of a stage among `count`: from light to deep as the garment moves on.
    static QColor StageColour(std::size_t stage, std::size_t count);

  protected:
    void showModel() override;

  private:
    TFddjd& model_;
    QLabel* order_;
    QWidget* barsPane_;
    QWidget* legend_;
    std::vector<QProgressBar*> bars_;
    QTableWidget* matrix_;
    QPushButton* print_;
    QPushButton* close_;
    bool built_ = false;
};

}  // namespace korvell::progress
