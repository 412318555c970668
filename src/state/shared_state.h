#pragma once

#include <string>

namespace korvell::state {

// The values screens hand to each other for the length of one run. Every member starts empty,
// a screen overwrites it freely and nothing resets it between screens: a reader relies on the
// screen that opened it having set the value immediately before. One object, owned by the
// application context and handed to every model.
struct SharedState {
    std::string CurrentUserCode;  // yhb.yhbm of the logged-in operator (set by the login)
    std::string CurrentUserName;  // yhb.yhxm of that operator (set when the main window shows)
    std::string CompanyName;      // xtsz "单位名称" (set when the main window shows)
    std::string WorkstationName;  // the computer name, read again on every login press
    std::string PickResult;       // key handed to an editor or dialog, or a picker's answer
    std::string EditMode;         // "新增" or "修改", set before an editor opens
    std::string PlanKind;         // "面料", "染色", "织造", "棉纱" or "辅料"
    std::string MaterialFilter;   // "棉纱", "非棉纱" or "外协面料" for the material picker
    std::string MatrixCategory;   // matrix row category / a BOM line's colours / plan kind
    std::string MatrixColumns;    // matrix column titles / a BOM line's sizes (comma list)
    std::string MatrixRows;       // matrix row titles / a BOM line's part (comma list)
    std::string StageList;        // stage names for the stage and progress dialogs (comma list)
    // The order the person works on: opened from the order overview or loaded in order entry.
    // Screens that start with an empty order box take it.
    std::string CurrentOrder;

    // Back to the state at start-up; done once, when the program ends.
    void clear() { *this = SharedState{}; }
};

}  // namespace korvell::state
