// The yardstick of the start-up figure: a Qt program that opens one empty window and ends as
// soon as it has been painted, as `korvell` does in its start-up benchmark mode. With the
// argument "cjk" the window shows one line of Chinese in the program's font instead, to tell
// how much of a start-up the CJK font alone costs.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

namespace {

class QuitOnFirstPaint : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, [] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf(
                    "painted_at_us=%lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

  private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool cjk = argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("cjk");
    if (cjk) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    QLabel window(cjk ? QStringLiteral("Korvell管理软件") : QString());
    QuitOnFirstPaint quit;
    window.installEventFilter(&quit);
    window.showMaximized();
    return app.exec();
}
