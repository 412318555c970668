#pragma once

// The material archive: the list with the category tree (TFcldaEditlb), the edit dialog
// (TFcldaEdit) and the picker (TFcldasel) that other screens open with a type filter in
// MaterialFilter.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/category_tree.h"
#include "framework/code_name_edit.h"
#include "framework/grid_spec.h"

namespace korvell::masterdata {

// The pages of the edit dialog below the fields, by their tab captions.
inline constexpr const char* kPageFabric = "经销面料";
inline constexpr const char* kPageOutsourced = "外协面料";
inline constexpr const char* kPageOther = "其他";

// The clause a MaterialFilter value adds to the picker's statements (on a line of its own);
// empty for any value but "棉纱", "非棉纱" and "外协面料".
std::string MaterialFilterClause(std::string_view filter);

// TFcldaEditlb: the material list, with the category tree beside the grid ("材料档案").
class TFcldaEditlb : public framework::TFBaseEditlb {
  public:
    using TFBaseEditlb::TFBaseEditlb;

    std::string screenClass() const override { return "TFcldaEditlb"; }
    std::string caption() const override { return "FcldaEditlb"; }

    // The category tree, on the data module's QTree.
    framework::CategoryTree tree;

    void FormShow() override;
    // A click on the tree: the list shows the materials of the current node's category and of
    // every category below it (until another node is clicked; 刷新 keeps the filter).
    void TreeClick();
    // 增加: the editor in add mode; PickResult hands it the selected node ("code/name", or
    // empty when no node is selected), in which a new material starts.
    void AddClick() override;
    // 修改: the editor for the focused material (PickResult := its id).
    void ModifyClick() override;
    // 删除: the focused material, unless a bill-of-materials line names it.
    void DeleteClick() override;
    // 条件: the category the tree chose, when one did.
    std::string PrintFilter() const override;

  protected:
    // The registered edit dialog, or the plain one.
    std::unique_ptr<framework::ScreenModel> NewEditor() override;

  private:
    std::string category_;  // the tree node the rows were chosen by ("code/name")
};

// TFcldaEdit: the material edit dialog. In add mode it saves one material after another.
class TFcldaEdit : public framework::TFBaseEdit {
  public:
    explicit TFcldaEdit(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFcldaEdit"; }
    std::string caption() const override { return "FcldaEdit"; }

    // The boxes, named by the columns they fill; stored as typed.
    std::string clbm;  // 材料编码
    std::string clmc;  // 材料名称
    std::string dw;    // 单    位
    std::string clgg;  // 材料规格
    // 大类名称: items "code/name"; categoryIndex the chosen item, -1 for none.
    std::vector<std::string> categoryItems;
    int categoryIndex = -1;
    std::string dylx;              // 对应类型 (always disabled; set from the chosen category)
    bool sfct = false;             // 是否彩条
    framework::CodeNameEdit dyms;  // 对应棉纱: yarn code/name, picker with "棉纱"
    double msgs = 0;               // 棉纱公式
    bool codeEnabled = true;

    // Which pages show, and the active one (kPageFabric, kPageOutsourced or kPageOther).
    bool fabricPageVisible = false;
    bool outsourcedPageVisible = false;
    bool otherPageVisible = true;
    std::string activePage = kPageOther;

    // The control the window focuses after a handler: a column name ("clbm", "clmc", "dw",
    // "clddbm"); empty: the focus stays.
    std::string focusedControl;

    // The chosen category item; empty when none.
    std::string chosenCategory() const;

    void FormShow() override;
    void BtnSaveClick() override;
    // The category list drops down: every category again, the choice discarded.
    void CategoryDropDown();
    // The category list's choice changed (categoryIndex): the type follows the category.
    void CategoryChange();
    // The type box changed (dylx): the pages follow the type.
    void TypeChange();
    // 对应棉纱: focus in, focus out, the "..." button.
    void DymsEnter();
    void DymsExit();
    void DymsButtonClick();

    // The format of 棉纱公式.
    static constexpr const char* kMsgsFormat = "0.00;(0.00)";

  private:
    db::Query& ADOQuery2();
    void setType(const std::string& type);
    void clearForNext();
    void startInHandedCategory();
    void refuse(const std::string& text, const std::string& focus);

    std::unique_ptr<db::Query> adoQuery2_;
    std::string handedCategory_;  // the list's category a new material starts in
};

// TFcldasel: the material picker. The caller sets MaterialFilter and puts the text typed so far
// into PickResult; a double click hands back the row's "材料编码" in PickResult.
class TFcldasel : public framework::TFBaseSel {
  public:
    explicit TFcldasel(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFcldasel"; }
    std::string caption() const override { return "Fcldasel"; }

    std::string keyword;  // 关键字
    framework::CategoryTree tree;
    // The grid: every column of the result, id included, fitted to contents.
    db::Query& gridQuery();
    framework::GridSpec grid;

    void FormShow() override;
    // 过滤: the keyword search.
    void BtnFilterClick();
    // A click on the tree: the keyword search within the current node's category and below.
    void TreeClick();
    // A double click on the grid's current row.
    void GridDblClick();
    // 打印: the grid under "材料选择"; 条件 says the category, the keyword and the material
    // type the rows were chosen by.
    framework::PrintDocument GridPrintDocument() override;

  private:
    db::Query& treeQuery();
    void search(const std::string& sql, const std::string& category);
    std::string condition_;  // of the rows shown
    std::string keywordClause() const;

    std::unique_ptr<db::Query> grid_;
    std::unique_ptr<db::Query> tree_;
};

}  // namespace korvell::masterdata
