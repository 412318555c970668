#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/code_name_edit.h"
#include "framework/form.h"

namespace korvell::framework {

// The kinds of control a recording dialog is made of.
enum class FieldKind {
    Text,      // a read-only text box
    Supplier,  // the supplier box (code/name with the supplier picker)
    Stage,     // 对应阶段, a drop-down list (choice only)
    Yarn,      // 对应棉纱, a drop-down list (choice only)
    Date,      // a date box
    Quantity,  // a box for whole numbers, shown as "0.00;(0.00)"
    Entry,     // a text box the person types into (its text in the row, like Text)
    Price,     // 单价: an optional amount of money (PriceText)
};

// One row of a recording dialog's page, top to bottom: a form field (framework/form.h) of the
// kinds above; `text` is the content of a read-only text box.
using FormRow = framework::BasicFormField<FieldKind>;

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
    // The text box captioned `caption`, read-only or typed into (a test or the window may set
    // it; the dialog fills it).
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

    // The price box as typed; empty: no price.
    std::string PriceText;
    // The price typed: nullopt when the box is empty or holds no amount of money (0 or more,
    // digits with at most one point).
    static std::optional<double> ParsePrice(std::string_view text);
    static constexpr const char* kBadPrice = "单价请输入数字（可以不填）！";

    static constexpr const char* kQuantityFormat = "0.00;(0.00)";
    // The quantity as its box shows it.
    std::string QuantityText() const;

    // Checks in order (the supplier, "请输入数量！", "请输入日期！", the yarn), then one row
    // appended to table() and posted in one statement, and the dialog closes. A refusal leaves
    // the dialog open with what was typed; so does a failing statement, which writes nothing.
    // The row is written in one transaction under the order's key ("xsdd", the 订 单 号 box)
    // and then the keys of the archive records it names; under them the save finds again the
    // order, the line it books against (stillAllowed) and each named record, so that a delete
    // on another workstation never leaves the row pointing at nothing.
    void BtnSaveClick() override;

    // The refusals of a save whose order, line or named record went away meanwhile.
    static constexpr const char* kOrderGone = "该订单已不存在，不能保存！";
    static constexpr const char* kLineGone = "所选记录已不存在或已修改，请重新查询！";
    static constexpr const char* kSupplierGone = "该供应商已不存在，请重新选择！";
    static constexpr const char* kYarnGone = "该棉纱已不存在，请重新选择！";

  protected:
    // An archive record the row will name: its key lock and where it is found again.
    struct NamedRecord {
        const char* scope;       // the key scope and table: "gysda", "clda"
        const char* codeColumn;  // "gysbm", "clbm"
        std::string code;        // empty: the row names none
        // The box showed the record with its name, so it was in the archive when chosen. A
        // code the person typed that names no record is taken as it stands.
        bool shownWithName;
        const char* goneMessage;
    };
    // "code/name" of a box: whether a name follows the code.
    static bool ShowsName(std::string_view codeName);
    // Whether the current row of `query` shows what the boxes show: each pair names a box by
    // its caption and the column it was filled from.
    bool showsBoxes(const db::Query& query,
                    const std::vector<std::pair<std::string, std::string>>& boxColumns) const;

    // The table the row goes to ("mfljh", "mflrk", ...).
    virtual std::string table() const = 0;
    // Sets the columns of the appended row.
    virtual void fillRow(db::Query& row) = 0;
    // Checks of the dialog's own before and after the quantity and date (false: refused, the
    // message was shown).
    virtual bool checkFirst() { return true; }
    virtual bool checkLast() { return true; }
    // Under the keys, inside the save's transaction: whether the line the dialog was filled
    // from is still there as it was shown (read on `query`). The order is checked before.
    virtual bool stillAllowed(db::Query& query) = 0;
    // The archive records the row names (none by default).
    virtual std::vector<NamedRecord> namedRecords() const { return {}; }
    // Under the keys, after stillAllowed: a question the row must be confirmed by (a quantity
    // beyond a limit the stored rows set), or empty. The save then lets the keys go, asks
    // (是/否) and on 是 writes under the keys again without asking twice; on 否 nothing is written.
    virtual std::string overLimitQuestion(db::Query&) { return {}; }

    // Loads the stage list from StageList (comma list) and selects the first item.
    void loadStages();
    // Reads the row of `view` whose id is `key` on DM.QRead (where it stays) and fills the
    // text boxes: each pair names a box by its caption and the view column it shows.
    void fillFromView(std::string_view view, std::string_view key,
                      const std::vector<std::pair<std::string, std::string>>& boxColumns);

  private:
    // Takes the keys and finds again what the row refers to; the refusal, or null.
    const char* lockAndRecheck(db::Query& query);
};

}  // namespace korvell::framework
