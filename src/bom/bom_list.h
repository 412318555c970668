#pragma once

#include <string>

#include "framework/base_screens.h"

namespace korvell::bom {

// TFbomlr, the BOM list ("新单记要"): every order that has a bill of materials, and the way into
// the BOM editor.
class TFbomlr : public framework::TFBaseEditlb {
  public:
    explicit TFbomlr(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFbomlr"; }
    std::string caption() const override { return "Fbomlr"; }

    // Lists V_bom.
    void FormShow() override;
    // 增加: the editor in add mode, then 刷新.
    void AddClick() override { RzToolButton1Click(); }
    // 修改: the editor for the focused order, then 刷新.
    void ModifyClick() override { RzToolButton2Click(); }
    // 删除: the focused order's bill, unless a plan refers to one of its lines.
    void DeleteClick() override { RzToolButton3Click(); }
    // 刷新: the base's refresh, and once more.
    void RefreshClick() override { RzToolButton4Click(); }

    void RzToolButton1Click();
    void RzToolButton2Click();
    void RzToolButton3Click();
    void RzToolButton4Click();

    static constexpr const char* kBomSheet = "BtnBomSheet";
    // 打印记要: the preview of the focused order's bill of materials (bom/bom_sheet.h), from
    // which it prints; without a focused order it says there is nothing to print.
    void BomSheetClick();
    bool ToolButtonClick(const std::string& name) override;

  private:
    bool hasPlannedLines(const std::string& order);
    void runEditor();
};

}  // namespace korvell::bom
