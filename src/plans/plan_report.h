#pragma once

#include <functional>
#include <string>

#include "db/value.h"
#include "framework/base_screens.h"

namespace korvell::plans {

inline constexpr const char* kSelectPlan = "请选择计划！";
inline constexpr const char* kEnterQuantity = "请输入数量！";
inline constexpr const char* kPlanLineGone = "该计划行已经不存在，请重新选择！";

// TFjhhbedit, the plan report dialog: a quantity reported against one plan line of the dialog's
// plan kind, picked with the plan-line picker, on a report date. Saves one report and closes.
class TFjhhbedit : public framework::TFBaseSel {
  public:
    explicit TFjhhbedit(framework::AppContext& ctx) : TFBaseSel(ctx) {}

    std::string screenClass() const override { return "TFjhhbedit"; }
    std::string caption() const override { return "Fjhhbedit"; }

    static constexpr const char* kPlanBox = "RzButtonEdit1";
    static constexpr const char* kQuantityBox = "RzNumericEdit1";

    // Tab "记录".
    std::string PlanChoice;   // 计划选择 (the box with the "..." button)
    std::string OrderNo;      // 订 单 号
    std::string StyleNo;      // 款    号: the picked line's 大货款号
    std::string ProductName;  // 品    名: the line's name
    std::string RowTitle;     // 行 标 题: the line's colour
    std::string ColumnTitle;  // 列 标 题: the line's size
    db::DateTime ReportDate;  // 汇报日期
    std::string Quantity;     // 数    量, whole numbers
    // The hidden key of the picked plan line; what the save stores in jhid.
    std::string planLineKey;
    // The status panel: the dialog's plan kind.
    std::string statusKind;
    std::string focusedControl;

    // The clock the dialog reads today's date and the moment of saving from (the local time
    // unless a test sets another).
    std::function<db::DateTime()> now;

    void FormShow() override;
    // The "..." button of 计划选择: the plan-line picker.
    void RzButtonEdit1ButtonClick();
    // "保存": refuses a report without a picked line or without a quantity; else stores it.
    void BtnSaveClick();
    // "取消".
    void BtnCancelClick() { Close(false); }

  private:
    db::DateTime currentTime() const;
    void refuse(const std::string& text, const char* focus);
};

// The local date and time, to the second.
db::DateTime LocalNow();

}  // namespace korvell::plans
