#pragma once

#include <functional>
#include <string>

#include "framework/dialogs.h"

namespace korvell::framework {

// Every event handler of every window is called through here, so that every window reports
// unhandled errors alike: an exception stops the handler, the standard error box shows the
// error's text, and the window then shows whatever state the model was left in. Returns false
// when the handler raised.
bool CallHandler(Dialogs& dialogs, const std::function<void()>& handler,
                 const std::function<void()>& refresh = {});

// The text the error box shows for the exception being handled (inside a catch block).
std::string CurrentErrorText();

}  // namespace korvell::framework
