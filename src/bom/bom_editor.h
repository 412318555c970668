#pragma once

// The bill-of-materials editor (TFbomlredit): the order's allowances and route, and its material
// lines, edited in the workstation's scratch table and written only by 保存.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/query.h"
#include "framework/code_name_edit.h"
#include "framework/grid_spec.h"
#include "framework/screen.h"

namespace korvell::bom {

// The marker the allocation dialog leaves in a shared value whose field stays as it is.
inline constexpr const char* kUnchanged = "sunder";

// The background of a line tied to colours, sizes or a part.
inline constexpr unsigned kAllocatedColour = 0x008000;

// The composed description of a line: feature, a blank, yarn name, a blank, "有效门幅" + width
// (nothing when the width is empty), a blank, "克重" + weight + "G/M2" (nothing when the weight
// is empty).
std::string LineDescription(std::string_view feature, std::string_view yarnName,
                            std::string_view width, std::string_view weight);

// TFbomlredit: one order's bill of materials, opened by the BOM list in add mode ("新增") or for
// the order in PickResult in modify mode ("修改").
class TFbomlredit : public framework::ScreenModel {
  public:
    explicit TFbomlredit(framework::AppContext& ctx);
    ~TFbomlredit() override;

    std::string screenClass() const override { return "TFbomlredit"; }
    std::string caption() const override { return "Fbomlredit"; }

    // The editor's own field lookup, on DM.QRead.
    std::string LookupField(std::string_view table, std::string_view keyValue,
                            std::string_view keyField, std::string_view resultField);

    // Group "基本信息".
    std::string OrderBox;  // 订 单 号 (the picker's search text, then the picked number)
    bool orderEnabled = true;
    std::string BulkStyleLabel;  // 大货款号
    std::string ProductLabel;    // 品名
    std::string OrderLabel;      // the order the bill belongs to
    std::string RouteLabel;      // bom.lc
    // 负次, 染损, 织损, 织比, 落水定型: empty editors store NULL.
    std::optional<double> fc, rs, zs, zb, lsdx;

    // Group "明细".
    framework::CodeNameEdit material;  // 料    号: code/name, picker with "非棉纱"
    std::string Width;                 // 门    幅
    std::string Weight;                // 克    重
    std::string Feature;               // 面料特征 (free text)
    std::string Tubular;               // 是否圆筒: "是", "否" or empty
    double Quantity = 0;               // 标准数量

    // Control names, for the focus after a handler.
    static constexpr const char* kOrderBox = "RzButtonEdit1";
    static constexpr const char* kMaterialBox = "RzButtonEdit2";
    std::string focusedControl;

    // The grid of lines over the scratch table; its current row is the focused line.
    db::Query& lines();
    framework::GridSpec grid;
    // A line whose 部位, 颜色 or 尺寸 is not empty (drawn green).
    bool lineAllocated(int row) const;

    // The workstation's scratch table, as a delimited identifier.
    std::string scratchTable();
    bool addMode() const { return orderEnabled; }

    void FormShow() override;
    // Order box "...": the order picker; the picked order fills the labels and the route.
    void RzButtonEdit1ButtonClick();
    // Material box: focus in, focus out, "...".
    void RzButtonEdit2Enter();
    void RzButtonEdit2Exit();
    void RzButtonEdit2ButtonClick();
    // 增行: one line, or one per yarn for an outsourced fabric.
    void BitBtn2Click();
    // 删行: the focused line, unless a plan refers to it.
    void BitBtn3Click();
    // 颜色、尺寸、部位: the allocation dialog for the focused line.
    void BitBtn4Click();
    // 保存: the whole bill, in one transaction.
    void BitBtn1Click();
    // 预览: the stored bill of materials of the order in the box (bom/bom_sheet.h), in the
    // preview from which it prints; lines not saved yet are not on it.
    void BtnPrintPreviewClick();
    // Closing without saving.
    void BtnCancelClick() { Close(false); }

    // Edits not saved yet: a line added, removed or allocated, or an allowance changed since the
    // bill was shown or saved. Typing in the detail boxes is no edit until 增行 takes it.
    bool HasUnsavedEdits() const override;
    // 保存 with its checks; true when the bill was saved.
    bool SaveUnsavedEdits() override;

    static constexpr const char* kQuantityFormat = "0.000;(0.000)";
    static constexpr const char* kAllowanceFormat = "0.00;(0.00)";
    // The grid's quantities per garment and yarn quantities: up to four decimals, no trailing
    // zeros.
    static constexpr const char* kLineQuantityFormat = "#,##0.####";

  private:
    // The order box and its labels show `picked` (empty: no order chosen).
    void chooseOrder(const std::string& picked);
    db::Query& ADOQuery1();
    void openLines();
    void clearLineInputs();
    void appendLine(const std::string& type, const std::string& code, const std::string& name,
                    const std::string& gauge, const std::string* yarn, const std::string* yarnName,
                    double yarnQuantity);
    void save();
    // The stored bill of the order as this editing found it, to tell whether another workstation
    // saved or deleted it since.
    std::string billStamp(const std::string& order);
    // The route the order has (ddlc, in step order).
    std::string orderRoute(const std::string& order);
    using Allowances = std::optional<double> TFbomlredit::*;
    static constexpr Allowances kAllowances[5] = {
        &TFbomlredit::fc, &TFbomlredit::rs, &TFbomlredit::zs, &TFbomlredit::zb, &TFbomlredit::lsdx};
    void markSaved();

    std::string loadedStamp_;
    std::optional<double> shownAllowances_[5];
    bool linesEdited_ = false;

    std::unique_ptr<db::Query> lines_;
    std::unique_ptr<db::Query> adoQuery1_;
};

}  // namespace korvell::bom
