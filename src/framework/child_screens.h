#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/screen.h"

namespace korvell::framework {

// The child screens open in the main frame, one instance per screen class, and the ScreenHost
// that opens them: the rules of ShowScreen without any window. The Qt main window owns one,
// sets the hooks to make, raise and drop the MDI window of a model, and forwards the host calls
// to it; tests use it as it stands.
class ChildScreens : public ScreenHost {
  public:
    explicit ChildScreens(AppContext& ctx) : ctx_(ctx) {}
    ~ChildScreens() override;
    ChildScreens(const ChildScreens&) = delete;
    ChildScreens& operator=(const ChildScreens&) = delete;

    // ShowScreen. An open instance of exactly that class is brought to the front (onActivate).
    // Otherwise a new one is created through the registry and its FormShow runs, then onOpened
    // makes its window. Any error on the way is swallowed and the half-made screen discarded,
    // so nothing opens. An unregistered class opens nothing.
    void showScreen(const std::string& screenClass) override;
    // ShowScreen on an order (ScreenHost::showScreenOnOrder); an open screen is told to move
    // to the order after onActivate, and changed() then.
    void showScreenOnOrder(const std::string& screenClass, const std::string& order) override;
    // Closes and frees the open instance of that class, if any, without asking (onClosing
    // first, so the window goes before its model).
    void closeScreen(const std::string& screenClass) override;
    // Creates the dialog through the registry and runs it with Dialogs::runModal (which
    // reports an error of its show step); freed when it closes. Unregistered: nothing.
    void showModal(const std::string& screenClass) override;
    void closeAllScreens() override;
    ScreenModel* findScreen(const std::string& screenClass) override { return find(screenClass); }
    // Calls onTerminate (the Qt layer quits the application).
    void terminate() override;

    // The open instance of exactly that class, or null.
    ScreenModel* find(const std::string& screenClass) const;
    // Every open child screen, oldest first.
    std::vector<ScreenModel*> screens() const;
    // Drops a screen whose window closed itself (its model said Close()); onClosing is not
    // called, the window being on its way already. Unknown: nothing. Screens whose model is
    // closed are dropped (with onClosing) on the next showScreen/closeScreen anyway.
    void forget(ScreenModel* screen);

    // Hooks for the window layer; each may be left empty.
    std::function<void(ScreenModel&)> onOpened;    // a new screen passed its show step
    std::function<void(ScreenModel&)> onActivate;  // restore, show, raise, focus
    std::function<void(ScreenModel&)> onClosing;   // the screen is about to be freed
    std::function<void()> onTerminate;

  private:
    void purgeClosed();

    AppContext& ctx_;
    std::vector<std::unique_ptr<ScreenModel>> open_;
};

}  // namespace korvell::framework
