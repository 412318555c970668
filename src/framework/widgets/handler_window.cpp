#include "framework/widgets/handler_window.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <exception>

#include "db/connection.h"
#include "db/error.h"

namespace korvell::framework {

namespace {

// The title of the screen the person works in: the modal dialog in front, else the child
// window of the main frame that has the focus or is the frame's current one, else the active
// window.
std::string ActiveScreenTitle() {
    QWidget* w = QApplication::activeModalWidget();
    for (QWidget* f = QApplication::focusWidget(); f && !w; f = f->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(f)) w = f;
    if (!w) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            if (auto* area = top->findChild<QMdiArea*>())
                if (QMdiSubWindow* current = area->currentSubWindow()) {
                    w = current;
                    break;
                }
        }
    }
    if (!w) w = QApplication::activeWindow();
    if (!w) return {};
    // The screen's own name where it has one: on the window, a window it stands in, or the
    // child screen being worked in behind a dialog.
    for (QWidget* p = w; p; p = p->parentWidget()) {
        QWidget* screen = p;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p); sub && sub->widget())
            screen = sub->widget();
        const QVariant name = screen->property(kScreenNameProperty);
        if (name.isValid() && !name.toString().isEmpty()) return name.toString().toStdString();
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (auto* area = top->findChild<QMdiArea*>())
            if (QMdiSubWindow* current = area->currentSubWindow(); current && current->widget()) {
                const QVariant name = current->widget()->property(kScreenNameProperty);
                if (name.isValid() && !name.toString().isEmpty())
                    return name.toString().toStdString();
            }
    }
    return w->windowTitle().toStdString();
}

// A statement waits for a database file another program holds: the busy cursor shows until
// the program is back in its event loop.
void ShowBusyCursor() {
    if (!qApp || QThread::currentThread() != qApp->thread()) return;
    if (QApplication::overrideCursor()) return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QTimer::singleShot(0, qApp, [] { QApplication::restoreOverrideCursor(); });
}

}  // namespace

void InstallBusyCursor() {
    db::SetBusyWaitHook(&ShowBusyCursor);
}

std::string CurrentErrorText() {
    try {
        throw;
    } catch (const db::DbError& e) {
        // What happened and what to do, in the clerk's words; the backend's own text stays
        // below for whoever looks into it.
        const std::string clerk = db::ClerkMessage(e, ActiveScreenTitle());
        if (clerk.empty()) return e.what();
        return clerk + kErrorDetailsMarker + e.what();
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
