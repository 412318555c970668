#pragma once

// Review of an order and its process route: the person picker TFrysel and the route editor
// TFlcsz, both opened from the order screen.

#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "framework/base_screens.h"

namespace korvell::orders {

// TFrysel, the person picker: hands the chosen operator back as code/name in PickResult.
class TFrysel : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;

    std::string screenClass() const override { return "TFrysel"; }
    std::string caption() const override { return "Frysel"; }

    std::vector<std::string> Items;  // 人员选择, code/name
    std::string Selected;            // the chosen item, empty: none

    // Refills the list from yhb each time it drops down.
    void ComboBox1DropDown();
    // "确认": "请选择人员！" without a choice, else PickResult := the choice and close.
    void BtnOkClick();
    // "取消": close, PickResult unchanged.
    void BtnCancelClick();

  private:
    std::unique_ptr<db::Query> query_;
};

// TFlcsz, the route editor of the order whose number PickResult holds.
class TFlcsz : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;

    std::string screenClass() const override { return "TFlcsz"; }
    std::string caption() const override { return "Flcsz"; }

    std::string OrderNumber;                // 订单号：
    std::vector<std::string> ProcessItems;  // the process list
    std::string Process;                    // its chosen text
    std::vector<std::string> Route;         // the route, in order
    int RouteIndex = -1;                    // selected step, -1: none

    // The order number from PickResult and its stored route.
    void FormShow() override;
    // Refills the process list from lcda each time it drops down.
    void ComboBox1DropDown();
    // ">>": appends the chosen process; the same one may come twice.
    void BitBtn1Click();
    // "<<" (or Del in the route): the selected step leaves the route, a mis-picked step
    // included; the step that took its place is selected, the last one at the end.
    void BtnRemoveClick();
    // "上" / "下": the selected step swaps with its neighbour and stays selected.
    void BtnUpClick();
    void BtnDownClick();
    // "确定": PickResult := the steps joined by ","; ddlc (px from 0) and bom.lc replaced in
    // one transaction under the order's key; close. Refused, writing nothing, when the order
    // is gone, no longer reviewed, or its route is no longer the one shown.
    void BtnOkClick();
    // "取消": close without writing.
    void BtnCancelClick();

    // A route changed since it was shown; saved through 确定.
    bool HasUnsavedEdits() const override;
    bool SaveUnsavedEdits() override;

  private:
    db::Query& query();
    std::unique_ptr<db::Query> query_;
    std::vector<std::string> loadedRoute_;
};

}  // namespace korvell::orders
