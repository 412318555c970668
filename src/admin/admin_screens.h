#pragma once

#include "admin/system_settings.h"
#include "admin/users_rights.h"

namespace korvell::admin {

class UsersRightsWindow;
class SystemSettingsDialog;

// The administration screens: class name, model, window (see framework::ModelTable).
template <class Table>
void AdminScreens(Table& t) {
    t.template add<TFqxsz, UsersRightsWindow>("TFqxsz");
    t.template add<TFxtsz, SystemSettingsDialog>("TFxtsz");
}

}  // namespace korvell::admin
