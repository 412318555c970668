#pragma once

#include <string>

#include "framework/order_screen.h"
#include "framework/record_dialog.h"

namespace korvell::flow {

// What tells stock-in and issue apart: the same screen and dialog over another table, view
// and captions.
struct StockMovementKind {
    const char* screenClass;  // "TFmflrk"
    const char* caption;      // "Fmflrk"
    const char* button;       // "入库"
    const char* view;         // "V_mflrk": the movements, filtered by jhbsid
    const char* dialogClass;  // "TFrkjm"
    const char* dialogTitle;  // "Frkjm"
    const char* table;        // "mflrk"
    const char* dateCaption;  // "入库日期"
};

extern const StockMovementKind kStockIn;
extern const StockMovementKind kIssue;

// The stock-in (面辅料入库) and issue (面辅料领用) screens: the order's purchase-plan entries,
// the movements booked against the entry clicked, and one button to book another.
class StockMovementScreen : public framework::OrderScreen {
  public:
    StockMovementScreen(framework::AppContext& ctx, const StockMovementKind& kind);

    std::string screenClass() const override { return kind_.screenClass; }
    std::string caption() const override { return kind_.caption; }
    const StockMovementKind& kind() const { return kind_; }

    static constexpr const char* kBook = "BtnBook";
    static constexpr const char* kSlip = "BtnSlip";
    // "入库" / "领用": the dialog for the current entry.
    void BookClick();
    // 打印单据: the preview of the slip of the booking focused in the right grid
    // (flow/flow_documents.h), from which it prints.
    void SlipClick();
    void ActionClick(const std::string& name) override;

  protected:
    std::string leftStatement(const std::string& quotedOrder) const override;
    std::string rightStatement(const db::Query& left) const override;

  private:
    const StockMovementKind& kind_;
};

// TFmflrk, stock-in.
class TFmflrk : public StockMovementScreen {
  public:
    explicit TFmflrk(framework::AppContext& ctx) : StockMovementScreen(ctx, kStockIn) {}
};

// TFmflly, issue.
class TFmflly : public StockMovementScreen {
  public:
    explicit TFmflly(framework::AppContext& ctx) : StockMovementScreen(ctx, kIssue) {}
};

// The dialog that books one receipt or issue against the purchase-plan entry whose
// V_mfljh_yt id is in PickResult.
class StockMovementDialog : public framework::RecordDialog {
  public:
    StockMovementDialog(framework::AppContext& ctx, const StockMovementKind& kind);

    std::string screenClass() const override { return kind_.dialogClass; }
    std::string caption() const override { return kind_.dialogTitle; }

    // The entry's key, kept hidden.
    std::string Key;

    void FormShow() override;

  protected:
    std::string table() const override { return kind_.table; }
    void fillRow(db::Query& row) override;
    // The entry is still the order's, of the class shown.
    bool stillAllowed(db::Query& query) override;
    // Under the entry's key: a receipt that takes the entry's receipts above its planned
    // quantity, or an issue that takes its issues above its receipts, is asked about.
    std::string overLimitQuestion(db::Query& query) override;

  private:
    const StockMovementKind& kind_;
};

inline constexpr const char* kOverPlanned = "入库数量超过计划数量，是否继续？";
inline constexpr const char* kOverReceived = "领用数量超过已入库数量，是否继续？";

// TFrkjm, a receipt.
class TFrkjm : public StockMovementDialog {
  public:
    explicit TFrkjm(framework::AppContext& ctx) : StockMovementDialog(ctx, kStockIn) {}
};

// TFlrjm, an issue.
class TFlrjm : public StockMovementDialog {
  public:
    explicit TFlrjm(framework::AppContext& ctx) : StockMovementDialog(ctx, kIssue) {}
};

}  // namespace korvell::flow
