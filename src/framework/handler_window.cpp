#include "framework/handler_window.h"

#include <exception>

namespace korvell::framework {

std::string CurrentErrorText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "未知错误";
    }
}

bool CallHandler(Dialogs& dialogs, const std::function<void()>& handler,
                 const std::function<void()>& refresh) {
    bool ok = true;
    try {
        handler();
    } catch (...) {
        // Nothing may escape into Qt's event loop; whatever the handler threw ends up here.
        ok = false;
        dialogs.error(CurrentErrorText());
    }
    if (refresh) {
        try {
            refresh();
        } catch (...) {
            dialogs.error(CurrentErrorText());
        }
    }
    return ok;
}

}  // namespace korvell::framework
