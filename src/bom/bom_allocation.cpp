#include "bom/bom_allocation.h"

#include <utility>

#include "bom/bom_editor.h"
#include "db/quoting.h"
#include "orders/matrix.h"
#include "state/comma_list.h"

namespace korvell::bom {

namespace {

bool valid(int index, const std::vector<std::string>& list) {
    return index >= 0 && index < static_cast<int>(list.size());
}

}  // namespace

void TitleGroup::MoveRight() {
    if (!valid(candidateIndex, candidates)) return;
    chosen.push_back(candidates[candidateIndex]);
    candidates.erase(candidates.begin() + candidateIndex);
    // Keeps the selection on a real entry. Removing index 2 of three leaves two, so it becomes 1;
    // removing the sole entry gives -1, meaning none.
    if (candidateIndex >= static_cast<int>(candidates.size()))
        candidateIndex = static_cast<int>(candidates.size()) - 1;
}

void TitleGroup::MoveLeft() {
    if (!valid(chosenIndex, chosen)) return;
    candidates.push_back(chosen[chosenIndex]);
    chosen.erase(chosen.begin() + chosenIndex);
    if (chosenIndex >= static_cast<int>(chosen.size()))
        chosenIndex = static_cast<int>(chosen.size()) - 1;
}

void TitleGroup::MoveUp() {
    if (!valid(chosenIndex, chosen) || chosenIndex == 0) return;
    std::swap(chosen[chosenIndex], chosen[chosenIndex - 1]);
    --chosenIndex;
}

void TitleGroup::MoveDown() {
    // The last entry has no successor to swap with; with three titles, index 2 stops here.
    if (!valid(chosenIndex, chosen) || chosenIndex + 1 >= static_cast<int>(chosen.size())) return;
    std::swap(chosen[chosenIndex], chosen[chosenIndex + 1]);
    ++chosenIndex;
}

void TFbommxedit::FormShow() {
    OrderLabel = state().PickResult;
    state().MatrixCategory = state().MatrixColumns = state().MatrixRows = kUnchanged;
    // The colours are the column titles, unless the order's rows are the colour category.
    db::Query& q = DM().QRead();
    q.close();
    q.clearSql();
    q.addSql("select hbtbt from xsdd where djh=" + db::quoteLiteral(OrderLabel));
    q.open();
    const bool coloursDown = q.field("hbtbt").asString() == orders::kColourCategory;
    q.close();
    colours.source = coloursDown ? kRows : kColumns;
    sizes.source = coloursDown ? kColumns : kRows;
    SourceChange(colours);
    SourceChange(sizes);
    // PickResult is the order number again, as the dialog was opened with it.
    state().PickResult = OrderLabel;
}

void TitleGroup::ChooseAll() {
    chosen.insert(chosen.end(), candidates.begin(), candidates.end());
    candidates.clear();
    candidateIndex = -1;
}

void TFbommxedit::SourceChange(TitleGroup& group) {
    if (group.source != kRows && group.source != kColumns) return;
    db::Query& q = DM().QRead();
    q.close();
    q.clearSql();
    q.addSql("select * from xsdd where djh=" + db::quoteLiteral(OrderLabel));
    q.open();
    state().PickResult = q.field(group.source == kRows ? "hbt" : "lbt").asString();
    group.candidates = state::readCommaList(state().PickResult);
    // The old index belonged to the previous list and could lie beyond the new one.
    group.candidateIndex = -1;
}

void TFbommxedit::BtnOkClick() {
    // Written back as a comma list, so a title holding a blank or a comma stays one title.
    state().MatrixCategory = colours.ticked ? state::writeCommaList(colours.chosen) : kUnchanged;
    // An unticked group reports unchanged even when titles were chosen in it.
    state().MatrixColumns = sizes.ticked ? state::writeCommaList(sizes.chosen) : kUnchanged;
    state().MatrixRows = partTicked ? PartText : kUnchanged;
    Close(true);
}

void TFbommxedit::BtnCancelClick() {
    state().MatrixCategory = state().MatrixColumns = state().MatrixRows = kUnchanged;
    Close(false);
}

}  // namespace korvell::bom
