#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"

namespace korvell::orders {

// The overview's filters as the statement takes them.
struct OverviewFilter {
    std::string search;  // matched in any letter case against number, customer, styles, product
    std::string month;   // "2026-03", or empty / "全部" for every month
    std::string state;   // "未审核", "已审核", or empty / "全部" for both
};

// The overview's statement: one row per order, newest number first. Every figure is read per
// order through the order-number indexes, so the first rows come at once however many years
// the database holds, and a filter narrows the orders before any figure is read.
std::string OverviewStatement(const OverviewFilter& filter);

// TFddyl, the order overview (订单一览): every order with where it stands in the chain (review,
// bill of materials, plans, purchase received, garments shipped, latest stage); a search box
// and month/state filters; 打开 (Enter, a double click) opens the order in 订单录入.
class TFddyl : public framework::TFBase {
  public:
    explicit TFddyl(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFddyl"; }
    std::string caption() const override { return "订单一览"; }

    static constexpr const char* kAll = "全部";
    static constexpr const char* kOpen = "BtnOpenOrder";
    static constexpr const char* kProgress = "BtnOrderProgress";
    static constexpr const char* kRefresh = "BtnRefresh";
    static constexpr const char* kExit = "BtnExit";

    // The filter boxes (the window copies them in before each handler).
    std::string SearchText;
    std::string Month = kAll;
    std::vector<std::string> MonthItems;  // 全部, then every month with orders, newest first
    std::string State = kAll;
    std::vector<std::string> StateItems;  // 全部, 未审核, 已审核

    db::Query& GridQuery();
    framework::GridSpec grid;
    // Counted up each time the grid's query is opened afresh (the window reloads the grid).
    int opened = 0;

    // The month list, then the rows of every order.
    void FormShow() override;
    // The search text, the month or the state changed: the rows again under the new filter.
    void FilterChanged();
    // 刷新: the months and rows again, the focused order kept when it is still listed.
    void RefreshClick();
    // 打开, Enter or a double click on a row: the focused order becomes the current order and
    // opens in 订单录入 (loaded in it when it is open already, after its unsaved-edits
    // question). Without a row: "请选择记录再操作！".
    void OpenClick();
    // 进度: where the focused order stands (订单进度), as 成衣流程汇报 shows it. Without a row:
    // "请选择记录再操作！".
    void ProgressClick();
    bool ToolButtonClick(const std::string& name) override;

  private:
    void openRows();
    // The order number of the focused row; empty without one.
    std::string focusedOrder();
    std::unique_ptr<db::Query> query_;
};

}  // namespace korvell::orders
