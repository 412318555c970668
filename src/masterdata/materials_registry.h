#pragma once

namespace korvell::masterdata {

// Registers the models of the category and material screens (TFchfledit, TFcldaEditlb,
// TFcldaEdit, TFcldasel) under their class names. Harmless to call again.
void RegisterCategoryMaterialScreens();

}  // namespace korvell::masterdata
