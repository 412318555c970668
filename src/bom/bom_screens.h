#pragma once

#include "bom/bom_allocation.h"
#include "bom/bom_editor.h"
#include "bom/bom_list.h"

namespace korvell::framework {
class ListWindow;
}

namespace korvell::bom {

class BomEditorWindow;
class BomAllocationWindow;

// The bill-of-materials screens: class name, model, window (see framework::ModelTable).
template <class Table>
void BomScreens(Table& t) {
    t.template add<TFbomlr, framework::ListWindow>("TFbomlr");
    t.template add<TFbomlredit, BomEditorWindow>("TFbomlredit");
    t.template add<TFbommxedit, BomAllocationWindow>("TFbommxedit");
}

}  // namespace korvell::bom
