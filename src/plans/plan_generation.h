#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "framework/grid_spec.h"
#include "framework/screen.h"
#include "plans/plan_kinds.h"

namespace korvell::plans {

// Texts the plan screens show.
inline constexpr const char* kAddMode = "新增";
inline constexpr const char* kModifyMode = "修改";
inline constexpr const char* kSelectOrder = "请选择订单号";
inline constexpr const char* kSaveDone = "保存完成";

// Column lines of the two scratch tables, as the create batches write them.
const std::vector<std::string>& PlanScratchColumns();    // "jhscs"
const std::vector<std::string>& SourceScratchColumns();  // "bomsdr"

// A table as the backend itself names it in a native statement: its stored name in double
// quotes (both backends take that form). DbError for a table that does not exist.
std::string NativeTableName(db::Connection& conn, const std::string& name);

// The stored plan of an order and kind in one text (its header and every line), to tell
// whether another workstation saved over it.
std::string PlanStamp(db::Query& q, const std::string& order, const std::string& kind);

// The save of a plan, all or nothing, under the order's key: the stored plan of that order and
// kind becomes the lines of the scratch table. A stored line that the scratch table has again
// (the same bill-of-materials line, colour and size) keeps its key, and so the reports on it; a
// stored line that goes away must have none. Refused (nothing written) when the order is gone,
// when the stored plan no longer reads as loadedStamp, or when a line to add comes from a
// bill-of-materials line the order no longer has. Returns the refusal, empty when saved.
std::string SavePlan(db::Connection& conn, const std::string& order, const std::string& kind,
                     const std::string& planTable, const std::string& loadedStamp);

// The plan grids' number formats (the plan screen, the plan lists, the plan-line picker, the
// report list): quantities with two decimals, consumption with up to four.
void ApplyPlanFormats(framework::GridSpec& grid);

// TFjhsc, plan generation: makes the plan of one order for the screen's plan kind, one line per
// bill-of-materials line of the kind's class × colour × size, lets single quantities be
// overwritten and saves the plan in place of the earlier one of that order and kind. In modify
// mode the saved plan of PickResult is loaded instead.
class TFjhsc : public framework::ScreenModel {
  public:
    explicit TFjhsc(framework::AppContext& ctx);
    ~TFjhsc() override;

    std::string screenClass() const override { return "TFjhsc"; }
    std::string caption() const override { return "Fjhsc"; }

    // Control names the window focuses.
    static constexpr const char* kOrderBox = "RzButtonEdit1";
    static constexpr const char* kQuantityBox = "RzNumericEdit1";

    // Group "基本信息".
    std::string OrderBox;  // 订 单 号 (the box with the "..." button)
    bool orderBoxEnabled = true;
    std::string ProductName;  // 品名 (read-only)
    std::string StyleNo;      // 大货款号 (read-only)
    std::string OrderNumber;  // the order number the save stores (read-only)
    // The hidden allowance percentages.
    AllowancePercentages allowances;
    // Group "明细": 数量.
    std::string Quantity;
    // The status panel: the plan kind of this screen, fixed on show.
    std::string statusKind;
    std::string focusedControl;

    // The plan grid over the scratch table; columns follow its fields.
    db::Query& planGrid();
    framework::GridSpec grid;
    // Counts the reopenings of the grid's query, so that the window knows when to rebuild.
    int gridVersion = 0;

    // Generations of more lines than this show progress (and may be cancelled).
    static constexpr std::size_t kProgressThreshold = 2000;
    // Lines written between two progress steps.
    static constexpr std::size_t kProgressChunk = 250;

    void FormShow() override;
    // The order box's "..." button: picks an order and generates its plan.
    void RzButtonEdit1ButtonClick();
    // Enter in the order box: the order the typed number names (in any letter case) has its
    // plan generated at once; any other text opens the picker searching for it, as "..." does.
    void OrderBoxEnter();
    // A click on a grid cell: the current line's quantity into the 数量 box.
    void cxGrid1DBTableView1CellClick();
    // "确认": the 数量 box into the current line's quantity (the scratch table only).
    void BtnConfirmClick();
    // "保存".
    void BtnSaveClick();
    // "预览": the saved plan of the order and kind (plans/plan_sheet.h), in the preview from
    // which it prints; a plan not saved yet has nothing to print.
    void BtnPrintPreviewClick();

    // Edits not saved yet: a generation for an order, or a quantity changed with 确认, since the
    // screen was shown or saved.
    bool HasUnsavedEdits() const override { return edited_; }
    // 保存 with its checks; true when the plan was saved.
    bool SaveUnsavedEdits() override;

    // The grid's formats: quantities with two decimals, consumption with up to four.
    static constexpr const char* kQuantityFormat = "#,##0.00";
    static constexpr const char* kConsumptionFormat = "#,##0.####";

    // The scratch tables of this workstation, as statements name them.
    std::string planTable();
    std::string sourceTable();

    // The generation itself, for the order in OrderNumber with the percentages in allowances:
    // the scratch table is emptied, refilled and its quantities computed in one transaction.
    // False when the person cancelled it; the scratch table is then as it was before.
    bool Generate();

  private:
    struct Header {
        std::string OrderBox, ProductName, StyleNo, OrderNumber;
        AllowancePercentages allowances;
        std::string planStamp;
        bool edited;
    };
    Header header() const;
    void restore(const Header& h);
    // The chosen order's header read and its plan generated; the screen as `before` when that
    // fails.
    void generateFor(const std::string& order, const Header& before);
    void reopenGrid();
    db::Query& work();

    // The stored plan as the lines in the grid were made from it or loaded.
    std::string planStamp_;
    bool edited_ = false;

    std::unique_ptr<db::Query> grid_;
    std::unique_ptr<db::Query> work_;
};

}  // namespace korvell::plans
