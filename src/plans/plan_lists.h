#pragma once

// The plan lists and the plan report lists. Each is one list screen for all five plan kinds: the
// navigation sets PlanKind before it opens the list, and the list keeps that kind for its life.
// The two lists differ only in their view, their dialog and whether "修改" is offered, which a
// PlanListConfig says.

#include <memory>
#include <string>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"

namespace korvell::plans {

inline constexpr const char* kSelectToModify = "请选择记录再修改！";

struct PlanListConfig {
    std::string listClass, listTitle;  // "TFjhsclb", "Fjhsclb"
    std::string view;                  // "V_jhb"
    std::string dialogClass;           // the screen 增加 (and 修改) opens: "TFjhsc"
    bool modify = false;               // 修改 shown and handled (plans), or hidden (reports)
    // The dialog's own model, when the registry holds none for dialogClass.
    framework::ScreenFactory makeDialog;
};

const PlanListConfig& PlanListOfPlans();    // TFjhsclb
const PlanListConfig& PlanListOfReports();  // TFjhhblb

// The list of one plan kind: the rows of the view whose 类型 is the kind, id hidden.
// "删除" does nothing: plans and reports are not deleted from here.
class PlanKindList : public framework::TFBaseEditlb {
  public:
    PlanKindList(framework::AppContext& ctx, const PlanListConfig& config);

    const PlanListConfig& config() const { return config_; }
    std::string screenClass() const override { return config_.listClass; }
    std::string caption() const override { return config_.listTitle; }

    // The status panel: the list's plan kind, fixed on show.
    std::string statusKind;

    void FormShow() override;
    void AddClick() override;
    void ModifyClick() override;
    void DeleteClick() override {}
    // 打印 titles the list with its kind: "面料计划", "面料计划汇报"; 条件 says the kind.
    std::string PrintTitle() const override;
    std::string PrintFilter() const override;

    static constexpr const char* kPlanSheet = "BtnPlanSheet";
    // 打印计划 (plans only): the preview of the focused order's plan of this kind
    // (plans/plan_sheet.h), from which it prints.
    void PlanSheetClick();
    bool ToolButtonClick(const std::string& name) override;

  private:
    void runDialog();

    const PlanListConfig& config_;
};

// TFjhsclb, the plan list of one kind: 增加 generates a plan, 修改 opens the focused one.
class TFjhsclb : public PlanKindList {
  public:
    explicit TFjhsclb(framework::AppContext& ctx) : PlanKindList(ctx, PlanListOfPlans()) {}
};

// TFjhhblb, the plan report list of one kind: 增加 records a report; 修改 is hidden.
class TFjhhblb : public PlanKindList {
  public:
    explicit TFjhhblb(framework::AppContext& ctx) : PlanKindList(ctx, PlanListOfReports()) {}
};

// TFjhsel, the plan-line picker: the lines of the kind in PlanKind whose order number or name
// contains PickResult ("%" and "_" act as wildcards). A double click hands the line's id back in
// PickResult; closing it any other way leaves PickResult empty.
class TFjhsel : public framework::TFBaseSel {
  public:
    explicit TFjhsel(framework::AppContext& ctx);
    ~TFjhsel() override;

    std::string screenClass() const override { return "TFjhsel"; }
    std::string caption() const override { return "Fjhsel"; }

    db::Query& gridQuery();
    framework::GridSpec grid;

    // The kind and the search text the rows were chosen by (PickResult is emptied on show).
    std::string Kind;
    std::string SearchText;

    void FormShow() override;
    void cxGrid1DBTableView1DblClick();
    // 打印: the grid under "计划选择", the kind and the search text on the 条件 line.
    framework::PrintDocument GridPrintDocument() override;

  private:
    std::unique_ptr<db::Query> query_;
};

}  // namespace korvell::plans
