/*
 * Links both administration windows to their models by class name; the constant at the end runs
 * the registration during static initialization.
 */
#include "admin/admin_windows_window.h"

#include "admin/system_settings_window.h"
#include "admin/users_rights_window.h"
#include "framework/qt_dialogs_window.h"

namespace korvell::admin {

void RegisterAdminWindows() {
    framework::RegisterWindowFor<UsersRightsWindow, TFqxsz>("TFqxsz");
    framework::RegisterWindowFor<SystemSettingsDialog, TFxtsz>("TFxtsz");
}

namespace {

[[maybe_unused]] const bool registered = (RegisterAdminWindows(), true);

}  // namespace

}  // namespace korvell::admin
