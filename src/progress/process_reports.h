#pragma once

#include <string>

#include "framework/order_screen.h"
#include "framework/record_dialog.h"

namespace korvell::progress {

// TFcylchb, the garment process report (成衣流程汇报): the order's matrix cells, and the
// reports of the cell clicked.
class TFcylchb : public framework::OrderScreen {
  public:
    explicit TFcylchb(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFcylchb"; }
    std::string caption() const override { return "Fcylchb"; }

    static constexpr const char* kReport = "BtnGarmentReport";         // 成衣流程
    static constexpr const char* kWholeOrder = "BtnWholeOrderReport";  // 整单汇报
    static constexpr const char* kProgress = "BtnOrderProgress";       // 订单进度
    // 成衣流程: the report dialog for the current cell, offering the order's route, "入库" and
    // "发货".
    void ReportClick();
    // 整单汇报: one stage of the chosen order reported across its whole matrix (TFzdhb); the
    // cell grid is listed again afterwards.
    void WholeOrderClick();
    // 订单进度: where the chosen order stands (TFddjd).
    void ProgressClick();
    void ActionClick(const std::string& name) override;

    // The stages a cell of the order may be reported at, as a comma list: the route (ddlc) in
    // its order, then "入库" and "发货"; a stage the route repeats is offered once.
    static std::string StagesOf(db::Query& query, const std::string& order);

  protected:
    std::string leftStatement(const std::string& quotedOrder) const override;
    std::string rightStatement(const db::Query& left) const override;
    // 整单汇报 and 订单进度 need an order only.
    void orderChosen() override;
};

// TFwxlchb, the outsourced fabric process report (外协面料流程汇报): the order's stage entries
// (every purchase-plan entry but the arrival plans), and the reports with the same material,
// width, weight, colour and stage as the entry clicked.
class TFwxlchb : public framework::OrderScreen {
  public:
    explicit TFwxlchb(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFwxlchb"; }
    std::string caption() const override { return "Fwxlchb"; }

    static constexpr const char* kReport = "BtnOutsourcedReport";  // 外协汇报
    void ReportClick();
    void ActionClick(const std::string& name) override;

  protected:
    std::string leftStatement(const std::string& quotedOrder) const override;
    std::string rightStatement(const db::Query& left) const override;
};

// TFcylchbjm, a report of one matrix cell (V_xsdds id in PickResult) at a stage of StageList.
class TFcylchbjm : public framework::RecordDialog {
  public:
    explicit TFcylchbjm(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFcylchbjm"; }
    std::string caption() const override { return "Fcylchbjm"; }

    // The cell's key, kept hidden.
    std::string Key;

    void FormShow() override;

  protected:
    std::string table() const override { return "cylc"; }
    void fillRow(db::Query& row) override;
    // The cell is still the order's, with the row and column titles shown.
    bool stillAllowed(db::Query& query) override;
};

// TFwxlchbjm, a report against one stage entry (V_mfljh_yt id in PickResult): the entry's
// material, stage, supplier and yarn are copied; only the date and quantity are entered.
class TFwxlchbjm : public framework::RecordDialog {
  public:
    explicit TFwxlchbjm(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFwxlchbjm"; }
    std::string caption() const override { return "Fwxlchbjm"; }

    // The entry's key, kept hidden.
    std::string Key;

    void FormShow() override;

  protected:
    std::string table() const override { return "wxlc"; }
    void fillRow(db::Query& row) override;
    // The entry is still the order's stage entry with the values the report copies.
    bool stillAllowed(db::Query& query) override;
    // The entry's supplier and yarn.
    std::vector<NamedRecord> namedRecords() const override;
};

}  // namespace korvell::progress
