#pragma once

namespace korvell::admin {

// Registers the windows of the administration screens (TFqxsz, TFxtsz). Call once at start-up,
// next to RegisterAdminScreens(): a static registrar alone is dropped with its object file.
void RegisterAdminWindows();

}  // namespace korvell::admin
