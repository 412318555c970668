/*
 * Pairs the customer and supplier models with their Qt windows. Both parties go through one helper
 * with the same three model and window types, and only the class names, read from each
 * PartyConfig, differ. This happens during static initialisation and again on an explicit call.
 */
#include "masterdata/masterdata_parties_registry_window.h"

#include "framework/base_windows_window.h"
#include "framework/qt_dialogs_window.h"
#include "masterdata/masterdata_parties_registry.h"
#include "masterdata/parties_window.h"

namespace korvell::masterdata {

namespace {

void addArchive(const PartyConfig& config) {
    // The list needs no window type of its own; the base ListWindow shows it.
    framework::RegisterWindowFor<framework::ListWindow, framework::TFBaseEditlb>(config.listClass);
    framework::RegisterWindowFor<PartyEditWindow, PartyEdit>(config.editClass);
    framework::RegisterWindowFor<PartyPickerWindow, PartyPicker>(config.pickerClass);
}

// See masterdata_parties_registry.cpp: static registration plus the function that keeps this
// file linked.
const bool registered = [] {
    RegisterPartyWindows();
    return true;
}();

}  // namespace

void RegisterPartyWindows() {
    RegisterPartyScreens();
    addArchive(CustomerParty());
    addArchive(SupplierParty());
}

}  // namespace korvell::masterdata
