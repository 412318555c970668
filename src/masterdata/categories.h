#pragma once

// The material category dialog (TFchfledit): the tree of categories on the left, the fields of
// one category on the right, a tool bar above. A category's code carries the tree: its parent
// is the code less its last two characters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base_screens.h"
#include "framework/category_tree.h"

namespace korvell::masterdata {

// The four category types, in the order the type list offers them.
const std::vector<std::string>& CategoryTypes();

// A LIKE pattern, quoted, that matches code and every code that begins with it: the code's own
// "%", "_" and "!" are taken literally (escaped with "!"), so "A_" does not stand for "AB".
// The result goes after "like" and already ends with its escape clause.
std::string CodePrefixPattern(std::string_view code);

// The key lock (db/key_lock.h) every writer of the category tree takes, and every save of a
// material, which files it under a category: a category is then never deleted while a child
// or a material is being added under it. One key for the whole tree, which is small and rarely
// changed, so that no writer needs several keys in an agreed order.
struct CategoryTreeKey {
    const char* scope;
    const char* key;
};
inline constexpr CategoryTreeKey kCategoryTreeLock{"chfl", ""};

// The code less its last two characters (UTF-8 characters, not bytes); empty for a code of two
// characters or fewer.
std::string ParentCode(std::string_view code);

// TFchfledit: material categories (modal, from the navigation item "材料分类").
class TFchfledit : public framework::TFBaseEdit {
  public:
    enum class Mode { Browsing, Adding, Changing };

    explicit TFchfledit(framework::AppContext& ctx);

    std::string screenClass() const override { return "TFchfledit"; }
    std::string caption() const override { return "Fchfledit"; }

    // The tree, on the data module's QTree.
    framework::CategoryTree tree;

    // The fields, as typed; stored as typed.
    std::string code;  // 分类编码
    std::string name;  // 分类名称
    std::string type;  // 类型: one of CategoryTypes(), or empty while nothing is selected

    // The state and what it enables.
    Mode mode() const { return mode_; }
    bool codeEnabled() const { return mode_ == Mode::Adding; }
    bool nameEnabled() const { return mode_ != Mode::Browsing; }
    bool typeEnabled() const { return mode_ != Mode::Browsing; }
    bool saveEnabled() const { return mode_ != Mode::Browsing; }

    // The control the window gives the focus to after a handler ("code" or "name"); empty:
    // the focus stays where it is.
    std::string focusedControl;

    // The tool bar: 新增, 修改, 删除, 刷新, 退出.
    std::vector<framework::ToolButton> toolButtons;
    bool ToolButtonClick(const std::string& name);

    void FormShow() override;
    // 刷新: the tree again, browsing; the boxes keep their texts.
    void BtnRefreshClick();
    // 新增: adding, code and name emptied, the type kept.
    void BtnAddClick();
    // 修改: changing the category in the boxes (name and type only).
    void BtnModifyClick();
    // 删除: the category in the code box, unless something still uses it or it has children.
    void BtnDeleteClick();
    // 退出.
    void BtnExitClick();
    // 保存 (on the page).
    void BtnSaveClick() override;
    // A click on the tree: the tree's current node (none: nothing happens).
    void TreeClick();
    // The code box changed by typing.
    void CodeChange();

    // Selects the type of the category whose code is in the code box, if exactly one row
    // answers the lookup; otherwise the type stays.
    void TypeLookup();

    static constexpr const char* kAdd = "BtnAdd";
    static constexpr const char* kModify = "BtnModify";
    static constexpr const char* kDelete = "BtnDelete";
    static constexpr const char* kRefresh = "BtnRefresh";
    static constexpr const char* kExit = "BtnExit";

  private:
    void refuse(const std::string& text, const std::string& caption, const std::string& focus);
    bool exists(std::string_view categoryCode);
    std::optional<std::string> deleteRefusal();

    Mode mode_ = Mode::Browsing;
};

}  // namespace korvell::masterdata
