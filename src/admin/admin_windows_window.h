#pragma once

// The windows named in admin_screens.h, for the Qt layer's ScreenTable.
#include "admin/system_settings_window.h"
#include "admin/users_rights_window.h"
