#pragma once

#include <string>

#include "framework/base_screens.h"

namespace korvell::flow {

// TFkccx, 库存查询: received, issued and the balance per material, colour, width and weight,
// per order or over all orders; a list like every other (查找, sort, 打印, 输出).
class TFkccx : public framework::TFBaseEditlb {
  public:
    explicit TFkccx(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFkccx"; }
    std::string caption() const override { return "库存查询"; }

    static constexpr const char* kPerOrder = "BtnStockPerOrder";
    // Per order (the default, newest order first) or over all orders.
    bool PerOrder = true;

    void FormShow() override;
    // 合并订单 / 分订单: the other grouping.
    void PerOrderClick();
    bool ToolButtonClick(const std::string& name) override;
    std::string PrintFilter() const override;

    // The statement of the grouping.
    static std::string Statement(bool perOrder);

  private:
    void open();
};

}  // namespace korvell::flow
