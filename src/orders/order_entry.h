#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/code_name_edit.h"
#include "framework/grid_spec.h"
#include "orders/matrix.h"
#include "orders/order_lock.h"

namespace korvell::orders {

// Messages of the order screen.
inline constexpr const char* kNotFound = "未找到对应的单据！";
inline constexpr const char* kSaved = "保存成功！";
inline constexpr const char* kMonthFull = "本月订单号已满999个，无法保存！";
inline constexpr const char* kLayOutFirst = "请先展开二维表！";
inline constexpr const char* kInUse = "该订单已经使用，不可删除!!";
inline constexpr const char* kGoneOnUpdate = "找不到要更新的记录：它可能已被其他用户修改或删除";
inline constexpr const char* kGoneOnDelete = "找不到要删除的记录：它可能已被其他用户删除";
inline constexpr const char* kNoSuchCustomer = "客户不存在，请重新选择客户！";
inline constexpr const char* kReviewKind = "订单审核";
inline constexpr const char* kTechnicianKind = "订单工艺";
inline constexpr const char* kAdmin = "admin";

// The number of the next order in the month of `date`: "KZD" + year + month + a serial of
// three digits one above the greatest of that month. Empty when the month has 999 orders.
std::optional<std::string> NextOrderNumber(db::Query& query, const db::DateTime& date);

// The tables whose rows keep an order: deleting it would leave them behind, and the next
// order of the month, which gets the same number again, would inherit them.
bool OrderInUse(db::Query& query, const std::string& number);

// Today (local time), and now with the time of day.
db::DateTime Today();
db::DateTime Now();

// TFddlr, order entry (订单录入): one sales order at a time, its header, its quantity matrix and
// its review request; review, withdrawal and the process route are started here too.
class TFddlr : public framework::TFBaseOperation {
  public:
    explicit TFddlr(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFddlr"; }
    std::string caption() const override { return "Fddlr"; }

    enum class Mode { View, New, Edit };

    // Control names (focusedControl, enabled()).
    static constexpr const char* kNumber = "Edit1";
    static constexpr const char* kDate = "Date";
    static constexpr const char* kSampleStyle = "Edit2";
    static constexpr const char* kCustomer = "RzButtonEdit1";
    static constexpr const char* kBulkStyle = "Edit3";
    static constexpr const char* kProductName = "Edit4";
    static constexpr const char* kInspect = "CheckBox1";
    static constexpr const char* kReviewer = "ComboBox1";
    static constexpr const char* kTechnician = "Edit5";
    static constexpr const char* kExpand = "BitBtn1";
    static constexpr const char* kQuantity = "RzNumericEdit1";
    static constexpr const char* kPrice = "RzNumericEdit2";
    static constexpr const char* kAmount = "RzNumericEdit3";
    static constexpr const char* kSearch = "RzButtonEdit2";
    // Tool buttons added to the document screen's.
    static constexpr const char* kReview = "BtnSecurity";
    static constexpr const char* kWithdraw = "BtnError";
    static constexpr const char* kRoute = "BtnDateView";
    static constexpr const char* kCopy = "BtnCopyRecord";

    // Header fields (Edit1 and Date are the base's 单 据 号 and 日    期).
    std::string StatusLabel;                 // "未审核" or reviewer + "已审核"
    std::string SampleStyle;                 // 样品款号 (ypkh)
    framework::CodeNameEdit Customer;        // 客    户 (kh), code/name
    std::string BulkStyle;                   // 大货款号 (dhkh)
    std::string ProductName;                 // 品    名 (pm)
    bool Inspect = false;                    // 是否检品 (jp)
    std::vector<std::string> ReviewerItems;  // 待审人 list, code/name
    std::string Reviewer;                    // 待审人, the chosen item
    std::string Technician;                  // 工艺员, code/name
    // 单价 (xsdd.dj), empty when the order has none; 数量 the matrix total and 金额 数量 × 单价
    // to the fen (empty without a price), both shown only and following every cell edit.
    std::optional<double> UnitPrice;
    double Quantity = 0;
    std::optional<double> Amount;
    std::string SearchNumber;  // the number search box
    // Status bar: pane 1 the row category, pane 2 the column titles, pane 3 the row titles.
    std::array<std::string, 3> Panes;
    std::string focusedControl;

    Mode mode() const { return mode_; }
    bool reviewed() const { return reviewed_; }
    // The order on screen is the stored order loaded last (not a new one, not one deleted).
    bool storedOrderOnScreen() const { return !loadedNumber_.empty() && loadedNumber_ == Edit1; }
    // Whether a header control may be used in the current mode.
    bool enabled(std::string_view control) const;

    // The matrix grid: its dataset (the workstation's matrix table) and columns. layoutCount
    // grows whenever the columns were made again; the window rebuilds its grid then.
    db::Query& MatrixQuery();
    framework::GridSpec grid;
    int layoutCount = 0;
    bool gridEditable() const { return mode_ != Mode::View; }
    // The grid column that has the focus (the window keeps it up to date), -1: none.
    int focusedColumn = -1;
    MatrixAxes axes() const { return {Panes[0], Panes[1], Panes[2]}; }
    std::string matrixTable();

    void FormShow() override;
    void BtnInsertRecordClick() override;  // 新单
    // 复制新单: a new order prefilled from the stored order on screen (view mode only): its
    // customer, styles, product, inspection flag, pending reviewer, axes and quantities, with
    // today's date and the next number of the month; 保存 stores it as any new order, under a
    // number taken then. Its review, route and bill of materials stay with the original.
    void BtnCopyRecordClick();
    void RzButtonEdit1Enter();               // customer box entered
    void RzButtonEdit1Exit();                // customer box left
    void RzButtonEdit1ButtonClick();         // customer picker
    void ComboBox1DropDown();                // 待审人 list about to open
    void BtnSaveClick() override;            // 保存
    void BtnEditClick() override;            // 修改
    void BtnUndoClick() override;            // 放弃
    void BtnDeleteClick() override;          // 删除
    void RzButtonEdit2ButtonClick();         // load the order in the search box
    void BtnFirstRecordClick() override;     // 首张
    void BtnPreviousRecordClick() override;  // 上张
    void BtnNextRecordClick() override;      // 下张
    void BtnLastRecordClick() override;      // 末张
    void BitBtn1Click();                     // 二维表展开
    // 配码 (new and edit mode, with a matrix laid out): TFpm with each colour's present total;
    // on 确定 its cells replace the matrix's, each colour adding up to its total. The person may
    // change any cell afterwards; nothing is stored until 保存.
    static constexpr const char* kRatio = "BtnSizeRatio";
    void SizeRatioClick();
    // The grid's focused column changed: a pending cell edit is posted and the row total
    // follows; failures are silent.
    void cxGrid1DBTableView1FocusedItemChanged();
    // A cell edit was committed in the grid (the row is in edit state): posted at once and the
    // row's total updated, so the totals and footer sums follow every edit.
    void MatrixCellEdited();
    // Ctrl+V in the grid: tab/line-separated numbers from the focused cell rightwards and
    // downwards. A block that does not fit or holds a text that is no number is refused with a
    // message naming the cell, and nothing changes. New and edit mode only.
    void PasteCells(const std::string& text);
    // 单价 was typed or emptied (the box was left): 金额 follows.
    void UnitPriceChanged();
    void BtnSecurityClick();  // 审核
    void BtnErrorClick();     // 弃审
    void BtnDateViewClick();  // 流程
    bool ToolButtonClick(const std::string& name) override;
    // 打印, 预览, 输出PDF: the order sheet of the order on screen (orders/order_sheet.h).
    // When the order's colours have English or Japanese names, it first asks which language
    // the colours print in (kColourLanguageQuestion: 中文, 英文, 日文); cancelled, nothing prints.
    framework::PrintDocument DocumentToPrint() override;
    static constexpr const char* kColourLanguageQuestion = "颜色名称用哪种语言打印？";

    // New or edit mode with a header field or a cell changed since the mode began; saved
    // through 保存 with its checks.
    bool HasUnsavedEdits() const override;
    bool SaveUnsavedEdits() override;

    // Lays out a new, empty matrix for the axes (what 二维表展开 does after the picker).
    void LayOutMatrix(const MatrixAxes& axes);

    // Opened on an order (the order overview's 打开): that order instead of the newest, loaded
    // once. Moved to an order while open: after the unsaved-edits question (取消: false, the
    // screen stays as it is), the order is loaded as the search box does.
    void FormShowOnOrder(const std::string& order) override;
    bool ShowOrder(const std::string& order) override;

  private:
    db::Query& ADOQuery1();
    db::Query& query2();  // the matrix table's own statements
    void setMode(Mode mode);
    void setReviewed(bool reviewed);
    void applyState();
    void clearHeader();
    void closeMatrix();
    // 数量 and 金额 from the matrix on screen and 单价.
    void updateFigures();
    // No matrix on screen and no axes: a new order lays out one of its own.
    void dropMatrix();
    // The next number of the month (empty when the month is full; the save says so), the
    // focus on the first field, nothing unsaved yet.
    void offerNewNumber();
    void bindMatrix();
    void rebuildMatrix(const std::string& number);
    void browse(const std::string& sql);
    bool refuse(const std::string& text, const char* control);
    enum class SaveResult { Saved, MonthFull, Changed, Gone, NoCustomer };
    SaveResult saveOrder(bool isNew, std::string& number);
    void storeCellsInPlace(const std::string& number);
    void deleteOrder(const std::string& number);
    void showCustomer(const std::string& code);
    std::vector<std::string> columnTitles() const;
    bool mayReview();
    // Null when the order on screen is the one loaded last and is stored as it was loaded;
    // otherwise the message that says why not. Takes the order's key (inside a transaction).
    const char* whyNotAsLoaded(bool forDelete);
    void bumpVersion(const std::string& number);
    // The header fields the unsaved-edits check compares.
    std::vector<std::string> headerFields() const;
    void markClean();

    // The order last loaded: its number and version (xsdd.bb) as read then.
    std::string loadedNumber_;
    std::int64_t loadedVersion_ = 0;
    std::vector<std::string> cleanHeader_;
    bool matrixEdited_ = false;

    Mode mode_ = Mode::View;
    bool reviewed_ = false;
    bool matrixLaidOut_ = false;  // 二维表展开 ran since 新单
    std::unique_ptr<db::Query> adoQuery1_;
    std::unique_ptr<db::Query> query2_;
    std::unique_ptr<db::Query> matrix_;
};

}  // namespace korvell::orders
