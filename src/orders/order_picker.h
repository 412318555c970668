#pragma once

#include <memory>
#include <string>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"

namespace korvell::orders {

// TFddSel, the order picker every screen that works on one order opens from its order-number
// box. The caller puts its search text into PickResult, runs the picker modally and reads the
// chosen order number back from PickResult: empty when nothing was picked.
class TFddSel : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;

    std::string screenClass() const override { return "TFddSel"; }
    std::string caption() const override { return "FddSel"; }

    db::Query& gridQuery();
    framework::GridSpec grid;
    // The text the picker was opened with (PickResult is emptied by the show step).
    std::string SearchText;

    // The orders whose bulk style number, product name or number contains the search text in
    // any letter case ("%" and "_" act as wildcards); every column of V_xsddsel, fitted to
    // contents. Empties PickResult.
    void FormShow() override;
    // A double click on the focused row: PickResult := its 单据号; close.
    void cxGrid1DBTableView1DblClick();
    // 打印: the grid under "订单选择", the search text on the 条件 line.
    framework::PrintDocument GridPrintDocument() override;

  private:
    std::unique_ptr<db::Query> query_;
};

}  // namespace korvell::orders
