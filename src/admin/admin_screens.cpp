/*
 * Registers a factory for both administration models under their class names.
 */
#include "admin/admin_screens.h"

#include <memory>

#include "admin/system_settings.h"
#include "admin/users_rights.h"
#include "framework/screen.h"

namespace korvell::admin {

void RegisterAdminScreens() {
    framework::RegisterScreen(
        "TFqxsz", [](framework::AppContext& ctx) { return std::make_unique<TFqxsz>(ctx); });
    framework::RegisterScreen(
        "TFxtsz", [](framework::AppContext& ctx) { return std::make_unique<TFxtsz>(ctx); });
}

namespace {

// The comma operator discards the void result and yields true, so initializing this constant runs
// the registration during static initialization.
[[maybe_unused]] const bool registered = (RegisterAdminScreens(), true);

}  // namespace

}  // namespace korvell::admin
