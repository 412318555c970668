#pragma once

namespace korvell::masterdata {

// Registers the windows of the category and material screens, and their models
// (RegisterCategoryMaterialScreens) along with them. Harmless to call again.
void RegisterCategoryMaterialWindows();

}  // namespace korvell::masterdata
