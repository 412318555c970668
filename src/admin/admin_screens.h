#pragma once

namespace korvell::admin {

// Registers the administration screens (TFqxsz, TFxtsz) with the screen registry. The static
// registrar in admin_screens.cpp does the same, but a static library drops that object file
// unless something calls in here: main() and the test programs call this once.
void RegisterAdminScreens();

}  // namespace korvell::admin
