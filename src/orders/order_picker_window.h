#pragma once

#include "framework/widgets/base_windows_window.h"
#include "orders/order_picker.h"

namespace korvell::orders {

// TFddSel: one read-only grid filling the window; a double click on a row picks it.
class OrderPickerWindow : public framework::GridPickerDialog {
    Q_OBJECT

  public:
    explicit OrderPickerWindow(TFddSel& model, QWidget* parent = nullptr);
};

}  // namespace korvell::orders
