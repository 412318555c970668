#include "orders/order_picker_window.h"

#include <QTableView>
#include <QVBoxLayout>

#include "framework/data_grid_window.h"

namespace korvell::orders {

OrderPickerWindow::OrderPickerWindow(TFddSel& model, QWidget* parent)
    : PickerDialog(model, parent), model_(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new framework::DataGrid(this);
    grid_->setDialogs(&model.dialogs());
    grid_->view()->setAccessibleName(QStringLiteral("订单"));
    grid_->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_);
    // The show step ran before the window was made: rows and columns are ready.
    grid_->setQuery(&model.gridQuery());
    grid_->rebuild(model.grid);
    connect(grid_, &framework::DataGrid::rowActivated, this, [this](int row) {
        call([this, row] {
            model_.gridQuery().moveTo(row);
            model_.cxGrid1DBTableView1DblClick();
        });
    });
}

}  // namespace korvell::orders
