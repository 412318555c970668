#include "masterdata/masterdata_parties_registry.h"

#include <memory>

#include "framework/screen.h"
#include "masterdata/parties.h"

namespace korvell::masterdata {

namespace {

template <class Screen>
void add(const char* screenClass) {
    framework::RegisterScreen(screenClass, [](framework::AppContext& ctx) {
        return std::unique_ptr<framework::ScreenModel>(std::make_unique<Screen>(ctx));
    });
}

// Registers at start-up whenever this file is linked in; RegisterPartyScreens() makes sure it
// is (a static library drops object files nothing refers to).
const bool registered = [] {
    RegisterPartyScreens();
    return true;
}();

}  // namespace

void RegisterPartyScreens() {
    add<TFkhEditlb>("TFkhEditlb");
    add<TFkhEdit>("TFkhEdit");
    add<TFkhdasel>("TFkhdasel");
    add<TFgysEditlb>("TFgysEditlb");
    add<TFgysEdit>("TFgysEdit");
    add<TFgysdasel>("TFgysdasel");
}

}  // namespace korvell::masterdata
