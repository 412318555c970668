#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/code_name_edit.h"

namespace korvell::flow {

// The kinds of control a recording dialog is made of.
enum class FieldKind {
    Text,      // a read-only text box
    Supplier,  // the supplier box (code/name with the supplier picker)
    Stage,     // 对应阶段, a drop-down list (choice only)
    Yarn,      // 对应棉纱, a drop-down list (choice only)
    Date,      // a date box
    Quantity,  // a box for whole numbers, shown as "0.00;(0.00)"
};

// One row of a recording dialog's page, top to bottom.
struct FormRow {
    FieldKind kind;
    std::string caption;
    std::string text;  // the content of a read-only text box
};

// The dialogs that record one row against a line picked on an order screen (arrival and stage
// plans, receipts, issues, process reports) are one mechanism: a page of rows described above,
// "保存" running the checks in a fixed order and appending one row to the dialog's table, and
// "取消" (the base's) writing nothing. A dialog lists its rows, fills them on show and says
// what its row holds.
class RecordDialog : public framework::TFBaseEdit {
  public:
    RecordDialog(framework::AppContext& ctx, std::vector<FormRow> rows);

    // The page, in order. Read-only boxes carry their text in the row.
    std::vector<FormRow> rows;
    // The text box captioned `caption` (a test or the window may set it; the dialog fills it).
    std::string& box(std::string_view caption);
    const std::string& box(std::string_view caption) const;
    bool has(FieldKind kind) const;
    const FormRow* rowOf(FieldKind kind) const;

    // The supplier box.
    framework::CodeNameEdit Supplier;
    // 对应阶段: the items and the chosen one (-1: none).
    std::vector<std::string> StageItems;
    int StageIndex = -1;
    bool StageEnabled = true;
    std::string StageText() const;
    // 对应棉纱: one "code/name" per yarn and the chosen one (-1: none).
    std::vector<std::string> YarnItems;
    int YarnIndex = -1;
    std::string YarnText() const;
    // The date box; an invalid date is an empty box.
    db::DateTime Date;
    // The quantity box.
    std::int64_t Quantity = 0;

    static constexpr const char* kQuantityFormat = "0.00;(0.00)";
    // The quantity as its box shows it.
    std::string QuantityText() const;

    // Checks in order (the supplier, "请输入数量！", "请输入日期！", the yarn), then one row
    // appended to table() and posted in one statement, and the dialog closes. A refusal leaves
    // the dialog open with what was typed; so does a failing statement, which writes nothing.
    void BtnSaveClick() override;

  protected:
    // The table the row goes to ("mfljh", "mflrk", ...).
    virtual std::string table() const = 0;
    // Sets the columns of the appended row.
    virtual void fillRow(db::Query& row) = 0;
    // Checks of the dialog's own before and after the quantity and date (false: refused, the
    // message was shown).
    virtual bool checkFirst() { return true; }
    virtual bool checkLast() { return true; }

    // Loads the stage list from StageList (comma list) and selects the first item.
    void loadStages();
    // Reads the row of `view` whose id is `key` on DM.QRead (where it stays) and fills the
    // text boxes: each pair names a box by its caption and the view column it shows.
    void fillFromView(std::string_view view, std::string_view key,
                      const std::vector<std::pair<std::string, std::string>>& boxColumns);
};

}  // namespace korvell::flow
