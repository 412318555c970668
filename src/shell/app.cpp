/*
 * Runs the login, builds the main window's model on first demand and ends the session.
 */
#include "shell/app.h"

#include "shell/login.h"

namespace korvell::shell {

Application::Application(framework::Dialogs& dialogs) : ctx_{state_, dm_, dialogs} {}

bool Application::runLogin() {
    TFLogin login(ctx_);
    const bool ok = ctx_.dialogs.runModal(login);
    return ok && !ctx_.terminateRequested;
}

TFMain& Application::createMainWindow() {
    if (!main_) main_ = std::make_unique<TFMain>(ctx_);
    return *main_;
}

void Application::end() {
    // Goes first: it was built on ctx_, whose host, connection and shared state are cleared next.
    main_.reset();
    ctx_.host = nullptr;
    dm_.close();
    state_.clear();
}

}  // namespace korvell::shell
