#pragma once

namespace korvell::masterdata {

// Registers the models of the two-dimensional table archive (TFewbEditlb, TFewbEdit), the
// outsourced fabric reference (TFwxdzbEditlb, TFwxdzbEdit) and the process archive
// (TFlcdaEditlb, TFlcdaEdit) under their class names. The program's and the tests' start-up
// call it: a static library drops registrars that nothing references. Calling it again is
// harmless.
void RegisterArchiveScreens();

}  // namespace korvell::masterdata
