/*
 * Shows the order picker's query in a grid dialog and passes double clicks to its model.
 */
#include "orders/order_picker_window.h"

namespace korvell::orders {

OrderPickerWindow::OrderPickerWindow(TFddSel& model, QWidget* parent)
    : GridPickerDialog(
          model, model.gridQuery(), model.grid, QStringLiteral("订单"),
          [&model] { model.cxGrid1DBTableView1DblClick(); }, parent) {}

}  // namespace korvell::orders
