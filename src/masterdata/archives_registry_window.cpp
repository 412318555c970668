#include "masterdata/archives_registry_window.h"

#include "framework/base_windows_window.h"
#include "framework/qt_dialogs_window.h"
#include "masterdata/archives_registry.h"
#include "masterdata/fabric_reference_window.h"
#include "masterdata/matrix_titles_window.h"
#include "masterdata/processes_window.h"

namespace korvell::masterdata {

namespace {

// Registers as soon as this file is linked in.
[[maybe_unused]] const bool registered = (RegisterArchiveWindows(), true);

}  // namespace

void RegisterArchiveWindows() {
    // The windows are of no use without their models.
    RegisterArchiveScreens();
    using framework::ListWindow;
    using framework::RegisterWindowFor;
    using framework::TFBaseEditlb;
    RegisterWindowFor<ListWindow, TFBaseEditlb>("TFewbEditlb");
    RegisterWindowFor<MatrixTitleEditWindow, TFewbEdit>("TFewbEdit");
    RegisterWindowFor<FabricReferenceListWindow, TFwxdzbEditlb>("TFwxdzbEditlb");
    RegisterWindowFor<FabricReferenceEditWindow, TFwxdzbEdit>("TFwxdzbEdit");
    RegisterWindowFor<ListWindow, TFBaseEditlb>("TFlcdaEditlb");
    RegisterWindowFor<ProcessEditWindow, TFlcdaEdit>("TFlcdaEdit");
}

}  // namespace korvell::masterdata
