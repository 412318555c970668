#pragma once

#include "framework/base_windows_window.h"
#include "orders/order_picker.h"

namespace korvell::framework {
class DataGrid;
}

namespace korvell::orders {

// TFddSel: one read-only grid filling the window; a double click on a row picks it.
class OrderPickerWindow : public framework::PickerDialog {
    Q_OBJECT

  public:
    explicit OrderPickerWindow(TFddSel& model, QWidget* parent = nullptr);
    framework::DataGrid* grid() const { return grid_; }

  private:
    TFddSel& model_;
    framework::DataGrid* grid_;
};

}  // namespace korvell::orders
