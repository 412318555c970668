#include "framework/layout_memory_window.h"

#include <QEvent>
#include <QSettings>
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

// Keeps the remembered size of one window up to date.
class SizeWatcher : public QObject {
  public:
    SizeWatcher(QWidget* window, QString key)
        : QObject(window), window_(window), key_(std::move(key)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() != QEvent::Resize && event->type() != QEvent::WindowStateChange)
            return false;
        if (!window_->isVisible() || window_->isMinimized()) return false;
        if (window_->isMaximized()) {
            SetValue(key_ + QStringLiteral("/maximised"), true);
        } else {
            SetValue(key_ + QStringLiteral("/maximised"), false);
            SetValue(key_ + QStringLiteral("/size"), window_->size());
        }
        return false;
    }

  private:
    QWidget* window_;
    QString key_;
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
}

}  // namespace korvell::framework::layout
