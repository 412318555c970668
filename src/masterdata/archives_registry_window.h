#pragma once

namespace korvell::masterdata {

// Registers the windows of the two-dimensional table archive, the outsourced fabric reference
// and the process archive (lists and editors) under their screen classes. The program's and the
// GUI tests' start-up call it next to RegisterArchiveScreens(). Calling it again is harmless.
void RegisterArchiveWindows();

}  // namespace korvell::masterdata
