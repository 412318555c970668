#include "framework/screen.h"

#include <map>

#include "state/settings.h"

namespace korvell::framework {

namespace {
std::map<std::string, ScreenFactory>& registry() {
    static std::map<std::string, ScreenFactory> r;
    return r;
}
}  // namespace

void RegisterScreen(const std::string& screenClass, ScreenFactory factory) {
    registry()[screenClass] = std::move(factory);
}

std::unique_ptr<ScreenModel> CreateScreen(const std::string& screenClass, AppContext& ctx) {
    auto it = registry().find(screenClass);
    if (it == registry().end()) return nullptr;
    return it->second(ctx);
}

bool IsScreenRegistered(const std::string& screenClass) {
    return registry().count(screenClass) > 0;
}

void UnregisterScreen(const std::string& screenClass) {
    registry().erase(screenClass);
}

bool ScreenModel::ConfirmClose() {
    if (!HasUnsavedEdits()) return true;
    switch (
        dialogs().ask("数据已修改，是否保存？", "友情提示", Icon::Question, Buttons::YesNoCancel)) {
        case Answer::Yes:
            return SaveUnsavedEdits() && !HasUnsavedEdits();
        case Answer::No:
            return true;
        default:
            return false;
    }
}

void AppContext::terminate() {
    if (terminateRequested) return;
    // Set before the host is called, so a terminate() that comes back in from the host returns at
    // once.
    terminateRequested = true;
    if (host) host->terminate();
}

std::filesystem::path AppContext::effectiveIniPath() const {
    return iniPath.empty() ? state::defaultIniPath() : iniPath;
}

std::filesystem::path AppContext::effectiveProgramDir() const {
    return programDir.empty() ? state::programDirectory() : programDir;
}

std::unique_ptr<db::Connection> AppContext::open(std::string_view server, std::string_view user,
                                                 std::string_view password) {
    std::filesystem::path dir = effectiveProgramDir();
    if (openDatabase) return openDatabase(server, user, password, dir);
    return state::openDatabase(server, user, password, dir);
}

}  // namespace korvell::framework
