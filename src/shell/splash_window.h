#pragma once

#include <QSplashScreen>
#include <functional>

namespace korvell::shell {

// TFSplash: the borderless 400 × 300 picture shown, centred, while the main window is built.
class SplashWindow : public QSplashScreen {
    Q_OBJECT

  public:
    // `beforeText`: see SplashPicture.
    explicit SplashWindow(const std::function<void()>& beforeText = {});
    // Shows it and paints it at once (the event loop is not running yet).
    void showNow();
};

}  // namespace korvell::shell
