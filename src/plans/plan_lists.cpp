#include "plans/plan_lists.h"

#include "db/quoting.h"
#include "plans/plan_generation.h"
#include "plans/plan_report.h"
#include "plans/plan_sheet.h"

namespace korvell::plans {

namespace {

using framework::OpenWith;

}  // namespace

const PlanListConfig& PlanListOfPlans() {
    // A list keeps only a reference to its configuration, so the configuration must outlive it; a
    // static does.
    static const PlanListConfig config{
        .listClass = "TFjhsclb",
        .listTitle = "Fjhsclb",
        .view = "V_jhb",
        .dialogClass = "TFjhsc",
        .modify = true,
        .makeDialog = [](framework::AppContext& ctx) -> std::unique_ptr<framework::ScreenModel> {
            return std::make_unique<TFjhsc>(ctx);
        },
    };
    return config;
}

const PlanListConfig& PlanListOfReports() {
    static const PlanListConfig config{
        .listClass = "TFjhhblb",
        .listTitle = "Fjhhblb",
        .view = "V_jhbhb",
        .dialogClass = "TFjhhbedit",
        .modify = false,
        .makeDialog = [](framework::AppContext& ctx) -> std::unique_ptr<framework::ScreenModel> {
            return std::make_unique<TFjhhbedit>(ctx);
        },
    };
    return config;
}

// ---- lists ----

PlanKindList::PlanKindList(framework::AppContext& ctx, const PlanListConfig& config)
    : TFBaseEditlb(ctx), config_(config) {
    if (!config_.modify)
        if (framework::ToolButton* b = findButton(kModify)) b->visible = false;
    if (config_.modify) AddButtonAfterPrint({kPlanSheet, "打印计划", 7});
}

std::string PlanKindList::PrintTitle() const {
    return statusKind + (config_.modify ? "计划" : "计划汇报");
}

std::string PlanKindList::PrintFilter() const {
    return framework::PrintCondition({{"计划类型", statusKind}});
}

void PlanKindList::PlanSheetClick() {
    framework::PrintOrSay(dialogs(), PlanSheet(DM().conn(), FocusedValue("订单号"), statusKind),
                          framework::PrintTarget::Preview);
}

bool PlanKindList::ToolButtonClick(const std::string& name) {
    // Only the button added here is handled here; any other name goes to the base, which would
    // otherwise lose its own buttons.
    if (name != kPlanSheet) return TFBaseEditlb::ToolButtonClick(name);
    PlanSheetClick();
    return true;
}

void PlanKindList::FormShow() {
    statusKind = state().PlanKind;
    OpenWith(QEdit(),
             "select * from " + config_.view + " where 类型=" + db::quoteLiteral(statusKind));
    FormShowBase();
    ApplyPlanFormats(grid);
}

void PlanKindList::runDialog() {
    // Other screens (a report list of another kind) may have changed PlanKind meanwhile: the
    // dialog gets this list's kind.
    state().PlanKind = statusKind;
    std::unique_ptr<framework::ScreenModel> dialog =
        framework::CreateScreen(config_.dialogClass, ctx());
    if (!dialog) dialog = config_.makeDialog(ctx());
    dialogs().runModal(*dialog);
    // The refresh runs however the dialog was closed, after a cancel too.
    RefreshClick();
}

void PlanKindList::AddClick() {
    state().EditMode = kAddMode;
    runDialog();
}

void PlanKindList::ModifyClick() {
    // Hiding the button does not stop a direct call, so a report list also returns here before it
    // touches the state.
    if (!config_.modify) return;
    state().EditMode = kModifyMode;
    db::Query& list = QEdit();
    // A closed list and a row without an order number both end as an empty text, so one test below
    // covers them.
    const std::string order = list.active() ? list.field("订单号").asString() : "";
    if (order.empty()) {
        dialogs().message(kSelectToModify);
        return;
    }
    // The dialog finds its order in PickResult and the row's kind in MatrixCategory, so both must
    // be set before runDialog.
    state().PickResult = order;
    state().MatrixCategory = list.field("类型").asString();
    runDialog();
}

// ---- picker ----

TFjhsel::TFjhsel(framework::AppContext& ctx) : TFBaseSel(ctx) {}
TFjhsel::~TFjhsel() = default;

db::Query& TFjhsel::gridQuery() {
    // Made on first use and then kept, so the picker's window and FormShow work on the same query.
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    return *query_;
}

void TFjhsel::FormShow() {
    Kind = state().PlanKind;
    SearchText = state().PickResult;
    // What the caller typed goes in as it stands: "%" and "_" in it are wildcards too.
    const std::string pattern = db::quoteLiteral("%" + SearchText + "%");
    db::Query& q = gridQuery();
    OpenWith(q, "select * from V_jhsel where 类型=" + db::quoteLiteral(Kind) +
                    " and (订单号 like " + pattern + " or 名称 like " + pattern + ")");
    grid = framework::ListGridColumns(q);
    for (framework::GridColumn& c : grid.columns) c.hidden = false;  // the picker shows id
    ApplyPlanFormats(grid);
    grid.multiSelect = false;
    grid.fitToContents = true;
    state().PickResult.clear();
}

framework::PrintDocument TFjhsel::GridPrintDocument() {
    return ShownGridDocument(grid, gridQuery(), {{"计划类型", Kind}, {"关键字", SearchText}});
}

void TFjhsel::cxGrid1DBTableView1DblClick() {
    db::Query& q = gridQuery();
    // With no row to pick, a double click leaves the picker open and PickResult empty.
    if (!q.active() || q.isEmpty()) return;
    state().PickResult = q.field("id").asString();
    Close(true);
}

}  // namespace korvell::plans
