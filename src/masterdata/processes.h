#pragma once

#include <string>

#include "framework/base_screens.h"

namespace korvell::masterdata {

// TFlcdaEditlb, the process archive list (流程档案): the process names routes are made of.
class TFlcdaEditlb : public framework::TFBaseEditlb {
  public:
    using TFBaseEditlb::TFBaseEditlb;

    std::string screenClass() const override { return "TFlcdaEditlb"; }
    std::string caption() const override { return "FlcdaEditlb"; }

    // Lists V_lcda, id hidden.
    void FormShow() override;
    // 增加: the editor in add mode, then 刷新.
    void AddClick() override;
    // 修改: the editor on the focused row ("请选择记录再修改！" without one), then 刷新.
    void ModifyClick() override;
    // 删除: after "您是否确认删除这个流程？" deletes the focused name; routes keep their copies of
    // it as text, so nothing is consulted first. 刷新 runs whatever the answer.
    void DeleteClick() override;

  protected:
    std::unique_ptr<framework::ScreenModel> NewEditor() override;
};

// TFlcdaEdit, the process name editor.
class TFlcdaEdit : public framework::TFBaseEdit {
  public:
    using TFBaseEdit::TFBaseEdit;

    std::string screenClass() const override { return "TFlcdaEdit"; }
    std::string caption() const override { return "FlcdaEdit"; }

    // Controls.
    static constexpr const char* kName = "EditName";
    std::string ProcessName;  // 流程名称
    bool nameEnabled = true;
    // The control the window focuses after a handler.
    std::string focusedControl = kName;

    // The mode and id the dialog was opened with (two hidden labels in the window): the save
    // decides by these, not by whatever the shared values hold by then.
    std::string ownMode;
    std::string ownId;

    void FormShow() override;
    // Adds (refusing a name already there) or changes the name. In add mode the dialog stays
    // open for the next name.
    void BtnSaveClick() override;
};

}  // namespace korvell::masterdata
