#pragma once

// The window of 配码 (TFpm).

#include <vector>

#include "framework/widgets/base_windows_window.h"
#include "orders/size_ratio.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korvell::orders {

// A total per colour (or one for all), the ratio over the sizes in their order, 确定 and 取消.
// Enter moves like Tab.
class SizeRatioWindow : public framework::ScreenDialog {
    Q_OBJECT

  public:
    explicit SizeRatioWindow(TFpm& model, QWidget* parent = nullptr);

    const std::vector<QSpinBox*>& totalBoxes() const { return totals_; }
    QCheckBox* sameForAllBox() const { return same_; }
    QSpinBox* allTotalBox() const { return all_; }
    QLineEdit* ratioBox() const { return ratio_; }
    QPushButton* okButton() const { return ok_; }

    void reject() override;

  protected:
    void collectFields() override;
    void showModel() override;

  private:
    TFpm& model_;
    std::vector<QSpinBox*> totals_;
    QCheckBox* same_;
    QSpinBox* all_;
    QLineEdit* ratio_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace korvell::orders
