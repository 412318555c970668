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

// Shows the busy cursor while a statement waits for a database file another program holds.
void InstallBusyCursor();

// Between the clerk's message and the backend's own text in an error box's text; the error box
// shows what follows it behind its details button.
inline constexpr const char* kErrorDetailsMarker = "\n\n详细信息：";

// The text the error box shows for the exception being handled (inside a catch block): for a
// database failure of a known code the clerk's message, then kErrorDetailsMarker and the
// backend's text.
std::string CurrentErrorText();

// The property of a screen's window that holds the name the person knows it by (its
// navigation caption); messages naming the screen being worked in read it.
inline constexpr const char* kScreenNameProperty = "korvellScreenName";

}  // namespace korvell::framework
