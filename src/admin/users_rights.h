#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"

namespace korvell::admin {

// TFqxsz, users and rights: the operators (yhb) on the page "增加操作员", and on the page
// "权限设置" the rights of one operator (yhqx, read and written through V_yhqx). The operator
// "admin" is built in: it cannot be deleted, its rights cannot be reset, and its rights rows
// are the template every other operator's list is made from.
class TFqxsz : public framework::TFBase {
  public:
    explicit TFqxsz(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFqxsz"; }
    std::string caption() const override { return "权限设置"; }

    // ---- page "增加操作员" ----

    std::string EditCode;         // 用户编码
    std::string EditName;         // 用户姓名
    bool EditCodeEnabled = true;  // enabled: add mode; disabled: modify mode

    // The operator list ("用户编码", "用户姓名", yhmm) and its grid's two visible columns. The
    // grid's focused row is the dataset's current row.
    db::Query& QOperators();
    framework::GridSpec operatorGrid;

    bool addMode() const { return EditCodeEnabled; }

    // Show: closes and reopens the operator list.
    void FormShow() override;
    // A click on a cell of the operator list: that operator, in modify mode.
    void OperatorGridCellClick();
    // 新增: add mode with both fields empty.
    void BtnNewClick();
    // 确认: adds an operator (add mode) or renames the current one (modify mode).
    void BtnConfirmClick();
    // 删除: deletes the current operator of the list and its rights rows, after the question.
    void BtnDeleteClick();
    // 清空密码: the current operator's password becomes empty, without asking.
    // On a server: a one-time password, shown once (OneTimePasswordText).
    void BtnClearPasswordClick();
    static std::string OneTimePasswordText(const std::string& code, const std::string& password);

    // ---- page "权限设置" ----

    std::string ComboBox1;                    // the operator box: "code/name" of the choice
    std::vector<std::string> ComboBox1Items;  // its list, filled when it drops down
    bool CheckBox1 = false;                   // 全选

    // The rights of the operator last shown ("编号", "权限名称", "查看"); "查看" is a check box
    // the person ticks, written through the view.
    db::Query& QRights();
    framework::GridSpec rightsGrid;

    // The operator box's list opens: every operator but "admin", as "code/name".
    void ComboBox1DropDown();
    // 显示权限: the rights of the chosen operator.
    void BtnShowRightsClick();
    // 初始权限: replaces the chosen operator's rights by admin's template, nothing granted.
    void BtnInitRightsClick();
    // The person leaves a row of the rights grid: a ticked or unticked 查看 is written.
    void RightsGridRowLeave();
    // 全选 clicked (CheckBox1 holds its new state): every right shown granted or withdrawn.
    void CheckBox1Click();

    // Messages.
    static constexpr const char* kCodeEmpty = "用户编码不能为空！";
    static constexpr const char* kCodeExists = "用户编码已经存在，无法新增！";
    static constexpr const char* kChooseOperator = "请先选择用户！";
    static constexpr const char* kAdminUndeletable = "不可以删除admin！";
    static constexpr const char* kConfirmDelete = "您是否确认删除这个用户？";
    static constexpr const char* kAdminNoInit = "不可以初始admin";
    static constexpr const char* kInitDone = "初始完成，请点击显示权限！";

  private:
    void reopenOperators();
    // The operator code of the box's text (the part before "/").
    std::string chosenCode() const;

    std::unique_ptr<db::Query> qOperators_;
    std::unique_ptr<db::Query> qRights_;
};

}  // namespace korvell::admin
