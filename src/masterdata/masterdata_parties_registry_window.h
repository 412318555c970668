#pragma once

namespace korvell::masterdata {

// Registers the windows of the customer and supplier screens, and their models
// (RegisterPartyScreens) along with them. Harmless to call again.
void RegisterPartyWindows();

}  // namespace korvell::masterdata
