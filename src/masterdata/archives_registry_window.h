#pragma once

namespace korvell::masterdata {

// Registers the windows of the two-dimensional table archive, the outsourced fabric reference
// and the process archive (lists and editors) under their screen classes, and their models
// (RegisterArchiveScreens). The program's and the GUI tests' start-up call it. Calling it again
// is harmless.
void RegisterArchiveWindows();

}  // namespace korvell::masterdata
