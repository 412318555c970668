#include "shell/splash_window.h"

#include <QApplication>

#include "framework/widgets/qt_dialogs_window.h"
#include "shell/pictures_window.h"

namespace korvell::shell {

SplashWindow::SplashWindow(const std::function<void()>& beforeText)
    : QSplashScreen(SplashPicture(beforeText)) {
    setObjectName("TFSplash");
    setWindowTitle(framework::ApplicationTitle());
    setFixedSize(400, 300);
}

void SplashWindow::showNow() {
    show();
    framework::CentreOnScreen(this);
    raise();
    repaint();
    // Handles events already queued, since the caller next blocks this thread building the main
    // window.
    QApplication::processEvents();
}

}  // namespace korvell::shell
