/*
 * Names the master-data screens once, as a template that calls add<Model, Window>(name) on
 * whatever table it is given. The models come in through full headers, while the windows are only
 * declared, so a table that uses just the model types needs no window header. A table that creates
 * windows must see their full definitions, which masterdata_windows_window.h includes.
 */
#pragma once

#include "masterdata/categories.h"
#include "masterdata/fabric_reference.h"
#include "masterdata/materials.h"
#include "masterdata/matrix_titles.h"
#include "masterdata/parties.h"
#include "masterdata/processes.h"

namespace korvell::framework {
class ListWindow;
}

namespace korvell::masterdata {

class PartyEditWindow;
class PartyPickerWindow;
class CategoryWindow;
class MaterialListWindow;
class MaterialEditWindow;
class MaterialPickerWindow;
class MatrixTitleEditWindow;
class FabricReferenceListWindow;
class FabricReferenceEditWindow;
class ProcessEditWindow;

// The master-data screens: class name, model, window (see framework::ModelTable).
template <class Table>
void MasterdataScreens(Table& t) {
    using framework::ListWindow;
    // Four of the lists use the plain ListWindow; the material and fabric reference lists have
    // window classes of their own. For the material screens the string equals the model's
    // screenClass().
    t.template add<TFkhEditlb, ListWindow>("TFkhEditlb");
    t.template add<TFkhEdit, PartyEditWindow>("TFkhEdit");
    t.template add<TFkhdasel, PartyPickerWindow>("TFkhdasel");
    t.template add<TFgysEditlb, ListWindow>("TFgysEditlb");
    t.template add<TFgysEdit, PartyEditWindow>("TFgysEdit");
    t.template add<TFgysdasel, PartyPickerWindow>("TFgysdasel");
    t.template add<TFchfledit, CategoryWindow>("TFchfledit");
    t.template add<TFcldaEditlb, MaterialListWindow>("TFcldaEditlb");
    t.template add<TFcldaEdit, MaterialEditWindow>("TFcldaEdit");
    t.template add<TFcldasel, MaterialPickerWindow>("TFcldasel");
    t.template add<TFewbEditlb, ListWindow>("TFewbEditlb");
    t.template add<TFewbEdit, MatrixTitleEditWindow>("TFewbEdit");
    t.template add<TFwxdzbEditlb, FabricReferenceListWindow>("TFwxdzbEditlb");
    t.template add<TFwxdzbEdit, FabricReferenceEditWindow>("TFwxdzbEdit");
    t.template add<TFlcdaEditlb, ListWindow>("TFlcdaEditlb");
    t.template add<TFlcdaEdit, ProcessEditWindow>("TFlcdaEdit");
}

}  // namespace korvell::masterdata
