/*
 * Maps six archive screen class names to factories for their models, once during static
 * initialisation and again on each explicit call.
 */
#include "masterdata/archives_registry.h"

#include <memory>

#include "framework/screen.h"
#include "masterdata/fabric_reference.h"
#include "masterdata/matrix_titles.h"
#include "masterdata/processes.h"

namespace korvell::masterdata {

namespace {

template <class Model>
void registerModel(const char* screenClass) {
    // The lambda captures nothing and builds a new Model per call, so registering needs no
    // AppContext yet.
    framework::RegisterScreen(
        screenClass, [](framework::AppContext& ctx) { return std::make_unique<Model>(ctx); });
}

// Registers as soon as this file is linked in.
[[maybe_unused]] const bool registered = (RegisterArchiveScreens(), true);

}  // namespace

void RegisterArchiveScreens() {
    // Keep these names identical to those in RegisterArchiveWindows, which registers windows for
    // the same screen classes.
    registerModel<TFewbEditlb>("TFewbEditlb");
    registerModel<TFewbEdit>("TFewbEdit");
    registerModel<TFwxdzbEditlb>("TFwxdzbEditlb");
    registerModel<TFwxdzbEdit>("TFwxdzbEdit");
    registerModel<TFlcdaEditlb>("TFlcdaEditlb");
    registerModel<TFlcdaEdit>("TFlcdaEdit");
}

}  // namespace korvell::masterdata
