#include "framework/widgets/layout_memory_window.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QWidget>

namespace korvell::framework::layout {

namespace {

QString& currentOperator() {
    static QString code;
    return code;
}

// The user's own file (in the folder QSettings::setPath names for IniFormat, UserScope). Qt
// keeps the file's contents cached between these objects and writes changes out in the
// background.
QSettings settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvell"),
                     QStringLiteral("layout"));
}

QString fullKey(const QString& key) {
    const QString& op = currentOperator();
    return QStringLiteral("operator_") + (op.isEmpty() ? QStringLiteral("_") : KeyPart(op)) +
           QLatin1Char('/') + key;
}

// Keeps the remembered size of one window up to date with what the person does to it: whether
// it is maximised, and its size while it is not. Two things the window goes through are no
// choice of the person's and are not kept: a child window in the frame is un-maximised by the
// frame when another child window is shown or made current maximised (only one child is
// maximised at a time; the person still works with maximised screens), and a child window is
// un-maximised on its way out when it closes. So the state is read once the events of a change
// are over, and not while another child window is maximised or the window closes.
class SizeWatcher : public QObject {
  public:
    SizeWatcher(QWidget* window, QString key)
        : QObject(window), window_(window), key_(std::move(key)) {
        window->installEventFilter(this);
        // A child window's contents hide first when it closes.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window); frame && frame->widget()) {
            contents_ = frame->widget();
            contents_->installEventFilter(this);
        }
    }

  private:
    // `leaving`: the window is hiding now, with a change not read yet.
    void record(bool leaving = false) {
        pending_ = false;
        if (closing_ || (!leaving && !window_->isVisible()) || window_->isMinimized()) return;
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window_)) {
            if (QMdiArea* area = frame->mdiArea())
                for (QMdiSubWindow* other : area->subWindowList())
                    if (other != frame && other->isVisible() && other->isMaximized()) return;
        }
        SetValue(key_ + QStringLiteral("/maximised"), window_->isMaximized());
        if (!window_->isMaximized()) SetValue(key_ + QStringLiteral("/size"), window_->size());
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A child window ends when its contents are hidden themselves (the frame, and the
        // contents with it, hide for a moment also when another child takes the maximised
        // place); a dialog when it hides or closes.
        const bool ending = contents_
                                ? watched == contents_.data() && event->type() == QEvent::Hide &&
                                      contents_->isHidden()
                                : event->type() == QEvent::Hide || event->type() == QEvent::Close;
        if (ending && !closing_) {
            // What the person did last counts before the window goes.
            if (pending_) record(true);
            closing_ = true;
        }
        if (watched != window_) return false;
        if (event->type() == QEvent::Show) closing_ = false;
        if (event->type() != QEvent::Resize && event->type() != QEvent::WindowStateChange)
            return false;
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] { record(); });
        }
        return false;
    }

    QWidget* window_;
    QPointer<QWidget> contents_;
    QString key_;
    bool closing_ = false;
    bool pending_ = false;
};

}  // namespace

void SetOperator(const std::string& code) {
    currentOperator() = QString::fromStdString(code);
}

const QString& Operator() {
    return currentOperator();
}

QVariant Value(const QString& key) {
    return settings().value(fullKey(key));
}

void SetValue(const QString& key, const QVariant& value) {
    settings().setValue(fullKey(key), value);
}

void Flush() {
    settings().sync();
}

QString KeyPart(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('/'), QLatin1Char('_'));
    out.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return out;
}

std::optional<WindowSize> RememberedSize(const QString& key) {
    const QVariant maximised = Value(key + QStringLiteral("/maximised"));
    const QVariant size = Value(key + QStringLiteral("/size"));
    if (!maximised.isValid() && !size.isValid()) return std::nullopt;
    WindowSize w;
    w.maximised = maximised.toBool();
    w.size = size.toSize();
    return w;
}

void WatchSize(QWidget* window, const QString& key) {
    new SizeWatcher(window, key);
    // The state it starts in, so that a size kept later never stands for a maximised window.
    SetValue(key + QStringLiteral("/maximised"), window->isMaximized());
}

}  // namespace korvell::framework::layout
