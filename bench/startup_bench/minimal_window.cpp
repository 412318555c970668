// The yardstick of the start-up figure: a Qt program that opens one empty window and ends as
// soon as it has been painted, as `korvell` does in its start-up benchmark mode.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class QuitOnFirstPaint : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QuitOnFirstPaint quit;
    window.installEventFilter(&quit);
    window.showMaximized();
    return app.exec();
}
