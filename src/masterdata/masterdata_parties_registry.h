#pragma once

namespace korvell::masterdata {

// Registers the models of the customer and supplier screens (TFkhEditlb, TFkhEdit, TFkhdasel,
// TFgysEditlb, TFgysEdit, TFgysdasel) under their class names. Harmless to call again.
void RegisterPartyScreens();

}  // namespace korvell::masterdata
