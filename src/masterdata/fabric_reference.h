#pragma once

#include <memory>
#include <string>

#include "framework/base_screens.h"
#include "framework/code_name_edit.h"

namespace korvell::masterdata {

// TFwxdzbEditlb, the outsourced fabric reference (外协对照表): the fabrics that have yarn lines on
// the left, the lines of the fabric clicked last on the right (QEdit).
class TFwxdzbEditlb : public framework::TFBaseEditlb {
  public:
    explicit TFwxdzbEditlb(framework::AppContext& ctx);
    ~TFwxdzbEditlb() override;

    std::string screenClass() const override { return "TFwxdzbEditlb"; }
    std::string caption() const override { return "FwxdzbEditlb"; }

    // The fabric grid: one row per fabric that has lines, filled only when the screen opens.
    db::Query& QFabric();
    framework::GridSpec fabricGrid;

    // Fills the fabric grid; the line query gets its statement but stays closed, so the line
    // grid starts empty.
    void FormShow() override;
    // A click on a fabric row: the lines of that fabric (the current row of QFabric), id hidden.
    void FabricGridClick();

    // 增加: the editor in add mode, then 刷新.
    void AddClick() override;
    // 修改: the editor on the focused line ("请选择记录再修改！" without one), then 刷新.
    void ModifyClick() override;
    // 删除: the focused line ("请选择记录！" without one) after "您是否确认删除这条记录？"; the
    // line grid is refreshed whatever the answer.
    void DeleteClick() override;
    // Reopens the line query with the statement it holds. Before any fabric was clicked the line
    // grid has no columns yet: they are made then, so that the grid never holds rows it does
    // not show (修改 and 删除 act on the focused line).
    void RefreshClick() override;
    // 条件: the fabric clicked last, whose lines the list shows.
    std::string PrintFilter() const override;

  protected:
    std::unique_ptr<framework::ScreenModel> NewEditor() override;

  private:
    std::unique_ptr<db::Query> qFabric_;
    std::string fabric_;  // code and name of the fabric clicked last
};

// TFwxdzbEdit, the editor of one fabric/yarn line.
class TFwxdzbEdit : public framework::TFBaseEdit {
  public:
    explicit TFwxdzbEdit(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFwxdzbEdit"; }
    std::string caption() const override { return "FwxdzbEdit"; }

    static constexpr const char* kFabric = "EditFabric";
    static constexpr const char* kYarn = "EditYarn";
    static constexpr const char* kCoefficient = "EditCoefficient";
    static constexpr const char* kShare = "EditShare";
    // The display format of both numeric boxes.
    static constexpr const char* kNumberFormat = "0.00;(0.00)";

    framework::CodeNameEdit Fabric;  // 外协面料 (mlbm): the picker lists "外协面料"
    framework::CodeNameEdit Yarn;    // 对应棉纱 (msbm): the picker lists "棉纱"
    double Coefficient = 0;          // 棉纱公式 (msgs)
    double Share = 0;                // 棉纱比例 (msbl), percent
    // The first panel of the status bar: the id the dialog was opened with. 修改 finds the row
    // by this copy.
    std::string StatusPanel;
    // The control to focus after a handler; empty: the focus stays where it is.
    std::string focusedControl = kYarn;

    void FormShow() override;
    // The numbers are taken as their boxes show them (two decimals). Refuses an empty fabric
    // or yarn, a coefficient of 0, a share of 0 or above 100, and on adding a fabric/yarn pair
    // already there. In add mode the dialog stays open; the share keeps its value.
    void BtnSaveClick() override;

  private:
    // Empty boxes for the next line; the share stays.
    void clearForNext();
};

}  // namespace korvell::masterdata
