#include "framework/code_name_edit.h"

#include <utility>

#include "framework/lookup_field.h"
#include "state/text_helpers.h"

namespace korvell::framework {

namespace {

constexpr std::string_view kSlash = "/";

}  // namespace

CodeNameEdit::CodeNameEdit(CodeNameLookup lookupSpec, std::string picker,
                           std::optional<std::string> filter)
    : lookup(std::move(lookupSpec)),
      pickerClass(std::move(picker)),
      materialFilter(std::move(filter)) {}

std::string CodeNameEdit::code() const {
    if (text.find(kSlash) == std::string::npos) return text;
    return state::SplitAtSlash(text, kSlash, true);
}

void CodeNameEdit::Enter() {
    focused_ = true;
    text = code();
}

std::string CodeNameEdit::Display(state::DataModule& dm, const CodeNameLookup& source,
                                  std::string_view codeText) {
    std::string shown(codeText);
    shown += kSlash;
    shown += LookupField(dm, source.table, codeText, source.keyField, source.resultField);
    return shown;
}

// A name typed where the code goes stands for the code of the one record of that name.
std::string CodeNameEdit::typedCode(state::DataModule& dm) const {
    const std::string typed = code();
    if (typed.empty() ||
        !LookupField(dm, lookup.table, typed, lookup.keyField, lookup.keyField).empty())
        return typed;
    const std::string byName =
        FindKeyByName(dm, lookup.table, lookup.keyField, lookup.resultField, typed);
    return byName.empty() ? typed : byName;
}

void CodeNameEdit::Exit(state::DataModule& dm) {
    focused_ = false;
    text = Display(dm, lookup, typedCode(dm));
}

void CodeNameEdit::setCode(state::DataModule& dm, std::string_view codeText) {
    text = Display(dm, lookup, codeText);
}

bool CodeNameEdit::ButtonClick(AppContext& ctx) {
    if (pickerClass.empty()) return false;
    std::unique_ptr<ScreenModel> picker = CreateScreen(pickerClass, ctx);
    if (!picker) return false;
    // The picker searches for what was typed so far, so it gets the code, not "code/name".
    ctx.state.PickResult = typedCode(ctx.dm);
    if (materialFilter) ctx.state.MaterialFilter = *materialFilter;
    if (beforePick) beforePick(ctx.state);
    const bool chosen = ctx.dialogs.runModal(*picker);
    text = ctx.state.PickResult;
    if (!focused_) text = Display(ctx.dm, lookup, code());
    return chosen;
}

}  // namespace korvell::framework
