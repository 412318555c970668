#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/screen.h"

namespace korvell::framework {

// Where a code/name box finds the name of the code it holds: the name is
// LookupField(table, code, keyField, resultField).
struct CodeNameLookup {
    std::string table;        // "V_clda"
    std::string keyField;     // "材料编码"
    std::string resultField;  // "材料名称"
};

// The state of a text box with a "..." button that refers to another record (a material, a
// supplier, ...). It shows "code/name" and stores only the code:
// - entering the box (focus in) cuts its text to the code, so the person edits the code;
// - leaving it (focus out) shows the code, "/" and the name the lookup finds ("code/" when the
//   code names no record; an empty box becomes "/"); the name of exactly one record typed
//   instead of its code stands for that record's code, on leaving and for the button alike;
// - the button hands the code typed so far to a picker in PickResult, runs the picker modally
//   and takes PickResult back, whether the picker ended with a choice or not.
// The owning screen sets the lookup and the picker once and forwards the window's events to
// Enter/Exit/ButtonClick.
class CodeNameEdit {
  public:
    CodeNameEdit() = default;
    CodeNameEdit(CodeNameLookup lookup, std::string pickerClass,
                 std::optional<std::string> materialFilter = std::nullopt);

    CodeNameLookup lookup;
    // Screen class of the picker the button opens ("TFcldasel"); empty: the button does nothing.
    std::string pickerClass;
    // When set, MaterialFilter takes this value before the picker opens.
    std::optional<std::string> materialFilter;
    // Anything else the picker needs from the shared state, run just before it opens (after
    // PickResult and MaterialFilter are set).
    std::function<void(state::SharedState&)> beforePick;

    // What the box shows.
    std::string text;
    bool enabled = true;
    bool visible = true;

    // Focus in: the text is cut to the part before the first "/". A text without "/" is
    // already a code and stays as it is.
    void Enter();
    // Focus out: text becomes code + "/" + name (the lookup runs on DM.QRead).
    void Exit(state::DataModule& dm);
    bool focused() const { return focused_; }

    // The "..." button: PickResult := the code typed so far; MaterialFilter (if set) and
    // beforePick; the picker runs modally; text := PickResult. When the box does not hold the
    // focus the picked code is shown as "code/name" at once. Returns whether the picker ended
    // with a choice (false also when no picker is set or none is registered).
    bool ButtonClick(AppContext& ctx);

    // The stored value: the part of the text before the first "/", or the whole text when it
    // holds no "/" (a code being typed or just picked).
    std::string code() const;

    // Shows code as "code/name" through the lookup (as after leaving the box).
    void setCode(state::DataModule& dm, std::string_view code);
    // An empty box.
    void clear() { text.clear(); }

    // "code/name" for code through lookup: the formatting of Exit.
    static std::string Display(state::DataModule& dm, const CodeNameLookup& lookup,
                               std::string_view code);

  private:
    std::string typedCode(state::DataModule& dm) const;

    bool focused_ = false;
};

}  // namespace korvell::framework
