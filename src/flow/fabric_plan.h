#pragma once

#include <string>

#include "framework/order_screen.h"
#include "framework/record_dialog.h"

namespace korvell::flow {

// TFmfljh, the fabric and accessory plan (面辅料计划): the order's bill-of-materials lines with
// the quantity for the whole order, and the purchase-plan entries of the line clicked.
class TFmfljh : public framework::OrderScreen {
  public:
    explicit TFmfljh(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFmfljh"; }
    std::string caption() const override { return "Fmfljh"; }

    static constexpr const char* kArrival = "BtnArrivalPlan";          // 经销面料及辅料
    static constexpr const char* kStage = "BtnStagePlan";              // 外协面料
    static constexpr const char* kPurchaseOrder = "BtnPurchaseOrder";  // 打印采购单
    // The stages a stage plan offers.
    static constexpr const char* kStages = "采购棉纱计划,织造计划,染色计划";

    // 经销面料及辅料: the arrival-plan dialog for the current line.
    void ArrivalPlanClick();
    // 外协面料: the stage-plan dialog for the current line, offering kStages.
    void StagePlanClick();
    // 打印采购单: the preview of the order's purchase order to the supplier of the entry
    // focused in the right grid (flow/flow_documents.h), from which it prints.
    void PurchaseOrderClick();
    void ActionClick(const std::string& name) override;

  protected:
    std::string leftStatement(const std::string& quotedOrder) const override;
    std::string rightStatement(const db::Query& left) const override;
    // The line's class decides which dialog may open.
    void leftRowClicked(const db::Query& left) override;
};

// The two dialogs that add a purchase-plan entry (mfljh) for one bill-of-materials line,
// whose V_ddbommx id is in PickResult: the arrival plan of bought fabric and accessories
// (TFdhjh, stage "订货") and the stage plan of outsourced fabric (TFjdhb, a stage and a yarn).
class PlanEntryDialog : public framework::RecordDialog {
  public:
    PlanEntryDialog(framework::AppContext& ctx, bool stagePlan);

    // The line's key (V_ddbommx id), kept hidden.
    std::string Key;

    void FormShow() override;

  protected:
    std::string table() const override { return "mfljh"; }
    void fillRow(db::Query& row) override;
    // "请选择供应商！" when the supplier box names no code.
    bool checkFirst() override;
    // Stage plan: "请输入对应棉纱！" without a yarn.
    bool checkLast() override;
    // The line is still the order's, of a class this dialog plans, with the material, width,
    // weight and colour shown.
    bool stillAllowed(db::Query& query) override;
    // The supplier, and the yarn of a stage plan.
    std::vector<NamedRecord> namedRecords() const override;

  private:
    bool stagePlan_;
};

// TFdhjh, the arrival plan.
class TFdhjh : public PlanEntryDialog {
  public:
    explicit TFdhjh(framework::AppContext& ctx) : PlanEntryDialog(ctx, false) {}
    std::string screenClass() const override { return "TFdhjh"; }
    std::string caption() const override { return "Fdhjh"; }
};

// TFjdhb, the stage plan.
class TFjdhb : public PlanEntryDialog {
  public:
    explicit TFjdhb(framework::AppContext& ctx) : PlanEntryDialog(ctx, true) {}
    std::string screenClass() const override { return "TFjdhb"; }
    std::string caption() const override { return "Fjdhb"; }
};

}  // namespace korvell::flow
