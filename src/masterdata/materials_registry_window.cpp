/*
 * Ties the category and material models to their Qt windows, one call per class name. It runs
 * during static initialisation and on explicit calls, and each time the models are registered
 * before the windows.
 */
#include "masterdata/materials_registry_window.h"

#include "framework/qt_dialogs_window.h"
#include "masterdata/categories_window.h"
#include "masterdata/materials_registry.h"
#include "masterdata/materials_window.h"

namespace korvell::masterdata {

namespace {

// See materials_registry.cpp: static registration plus the function that keeps this file
// linked.
const bool registered = [] {
    RegisterCategoryMaterialWindows();
    return true;
}();

}  // namespace

void RegisterCategoryMaterialWindows() {
    RegisterCategoryMaterialScreens();
    // The string is the name the model is registered under in materials_registry.cpp.
    framework::RegisterWindowFor<CategoryWindow, TFchfledit>("TFchfledit");
    framework::RegisterWindowFor<MaterialListWindow, TFcldaEditlb>("TFcldaEditlb");
    framework::RegisterWindowFor<MaterialEditWindow, TFcldaEdit>("TFcldaEdit");
    framework::RegisterWindowFor<MaterialPickerWindow, TFcldasel>("TFcldasel");
}

}  // namespace korvell::masterdata
