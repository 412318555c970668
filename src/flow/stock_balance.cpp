#include "flow/stock_balance.h"

namespace korvell::flow {

using framework::OpenWith;

TFkccx::TFkccx(framework::AppContext& ctx) : TFBaseEditlb(ctx) {
    // A list to read: nothing of it is added, changed or deleted here.
    for (const char* name : {kAdd, kModify, kDelete})
        if (framework::ToolButton* b = findButton(name)) b->visible = false;
    AddButtonAfterPrint({kPerOrder, "合并订单", 8});
}

std::string TFkccx::Statement(bool perOrder) {
    return perOrder ? "select * from V_kccx_dd" : "select * from V_kccx";
}

void TFkccx::open() {
    OpenWith(QEdit(), Statement(PerOrder));
    FormShowBase();
    // The quantities in the display format of quantities, summed under the list.
    for (framework::GridColumn& c : grid.columns)
        if (c.field == "已入库" || c.field == "已领用" || c.field == "结存") {
            c.displayFormat = "#,##0.00";
            c.footerSum = true;
        }
    if (framework::ToolButton* b = findButton(kPerOrder))
        b->caption = PerOrder ? "合并订单" : "分订单";
}

void TFkccx::FormShow() {
    open();
}

void TFkccx::PerOrderClick() {
    PerOrder = !PerOrder;
    open();
}

bool TFkccx::ToolButtonClick(const std::string& name) {
    if (name == kPerOrder) {
        PerOrderClick();
        return true;
    }
    return TFBaseEditlb::ToolButtonClick(name);
}

std::string TFkccx::PrintFilter() const {
    return framework::PrintCondition({{"范围", PerOrder ? "分订单" : "全部订单"}});
}

}  // namespace korvell::flow
