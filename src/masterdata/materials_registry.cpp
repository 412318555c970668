#include "masterdata/materials_registry.h"

#include <memory>

#include "framework/screen.h"
#include "masterdata/categories.h"
#include "masterdata/materials.h"

namespace korvell::masterdata {

namespace {

template <class Screen>
void add(const char* screenClass) {
    framework::RegisterScreen(screenClass, [](framework::AppContext& ctx) {
        return std::unique_ptr<framework::ScreenModel>(std::make_unique<Screen>(ctx));
    });
}

// Registers at start-up whenever this file is linked in; RegisterCategoryMaterialScreens()
// makes sure it is (a static library drops object files nothing refers to).
const bool registered = [] {
    RegisterCategoryMaterialScreens();
    return true;
}();

}  // namespace

void RegisterCategoryMaterialScreens() {
    add<TFchfledit>("TFchfledit");
    add<TFcldaEditlb>("TFcldaEditlb");
    add<TFcldaEdit>("TFcldaEdit");
    add<TFcldasel>("TFcldasel");
}

}  // namespace korvell::masterdata
