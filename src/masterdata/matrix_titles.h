#pragma once

#include <string>

#include "framework/base_screens.h"

namespace korvell::masterdata {

// TFewbEditlb, the two-dimensional table archive (二维表档案): the colours and the other titles
// an order's quantity matrix may have on its axes.
class TFewbEditlb : public framework::TFBaseEditlb {
  public:
    using TFBaseEditlb::TFBaseEditlb;

    std::string screenClass() const override { return "TFewbEditlb"; }
    std::string caption() const override { return "FewbEditlb"; }

    // Lists V_ewbda, id hidden.
    void FormShow() override;
    // 增加: the editor in add mode (no id), then 刷新.
    void AddClick() override;
    // 修改: the editor on the focused row ("请选择记录再修改！" without one), then 刷新.
    void ModifyClick() override;
    // 删除: after "您是否确认删除这条记录？" deletes the focused entry. Orders copy the titles as
    // text, so nothing else is touched; 刷新 runs whatever the answer.
    void DeleteClick() override;

  protected:
    std::unique_ptr<framework::ScreenModel> NewEditor() override;
};

// TFewbEdit, the editor of one title.
class TFewbEdit : public framework::TFBaseEdit {
  public:
    using TFBaseEdit::TFBaseEdit;

    std::string screenClass() const override { return "TFewbEdit"; }
    std::string caption() const override { return "FewbEdit"; }

    // Control names, as focusedControl names them.
    static constexpr const char* kCategory = "EditCategory";
    static constexpr const char* kTitle = "EditTitle";
    static constexpr const char* kIsColour = "CheckBoxColour";
    static constexpr const char* kColourNumber = "EditColourNumber";
    static constexpr const char* kEnglish = "EditEnglish";
    static constexpr const char* kJapanese = "EditJapanese";

    std::string Category;      // 二维表分类 (ewbfl)
    std::string Title;         // 二维表档案 (ewbda)
    bool IsColour = false;     // 是否颜色 (sfys)
    std::string ColourNumber;  // 色号 (sh), group 颜色
    std::string English;       // 英文 (yin), group 颜色
    std::string Japanese;      // 日文 (ri), group 颜色

    bool categoryEnabled = true;
    bool colourGroupVisible = false;
    std::string focusedControl = kCategory;

    // 新增: empty boxes, focus on the category. 修改: the row PickResult names.
    void FormShow() override;
    // The colour switch, run when 是否颜色 changes (IsColour holds the new state): ticked
    // shows the group and locks the category at "颜色"; cleared hides the group and empties
    // and unlocks the category. The colour boxes keep their text either way.
    void CheckBoxColourClick();
    // Adds (refusing a category and title already there) or changes the row. In add mode the
    // dialog stays open, ready for the next entry of the same kind.
    void BtnSaveClick() override;

  private:
    // Focus for a refusal that names the category box: the title box when the category is
    // locked, as a disabled box cannot take the focus.
    void focusCategory();
    void clearBoxes();
};

}  // namespace korvell::masterdata
