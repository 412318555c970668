#pragma once

#include <memory>

#include "framework/dialogs.h"
#include "framework/screen.h"
#include "shell/main_window.h"
#include "state/data_module.h"
#include "state/shared_state.h"

namespace korvell::shell {

// The start-up and end of a run, without any window. app/main.cpp drives it:
//
//   Application app(dialogs);                // the data module exists, not connected
//   if (!app.runLogin()) return 0;           // TFLogin modally; anything but OK ends the run
//   ... show the splash ...
//   TFMain& main = app.createMainWindow();   // the window layer makes the frame, sets
//   ...                                      // context().host and runs main.FormShow()
//   ... free the splash, run the message loop; quit when context().terminateRequested ...
//   app.end();
class Application {
  public:
    // The context starts with an empty shared state and a closed data module; set
    // context().iniPath etc. before runLogin() to read path.ini from elsewhere.
    explicit Application(framework::Dialogs& dialogs);

    framework::AppContext& context() { return ctx_; }
    state::SharedState& state() { return state_; }
    state::DataModule& dm() { return dm_; }

    // Creates TFLogin and runs it modally. True only when it ended with OK and nothing asked
    // the program to end; the caller then shows the splash and the main window.
    bool runLogin();

    // The main window's model (created once; the window layer runs its FormShow).
    TFMain& createMainWindow();
    TFMain* mainWindow() { return main_.get(); }

    // End of the run: the main window goes, the connection closes, the shared state is cleared.
    void end();

  private:
    state::SharedState state_;
    state::DataModule dm_;
    framework::AppContext ctx_;
    std::unique_ptr<TFMain> main_;
};

}  // namespace korvell::shell
