#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVariant>
#include <optional>
#include <string>

class QWidget;

namespace korvell::framework {

// What a person arranged on screen, remembered for the operator on this computer: the main
// window, the navigation's and the side panels' widths (folded or not), each child screen's
// and dialog's size, the column widths dragged in each grid. It lives in the user's own settings file (korvell/layout.ini under the
// user's configuration folder), never in the database or path.ini, one group per operator.
namespace layout {

// The operator whose layout is read and written (yhb.yhbm; empty before the login).
void SetOperator(const std::string& code);
const QString& Operator();

// A value under the operator's group; invalid when none was stored.
QVariant Value(const QString& key);
void SetValue(const QString& key, const QVariant& value);
// Writes what is pending to the file.
void Flush();

// A part of a key: '/' and '\' (the file's group separators) become '_'.
QString KeyPart(const QString& text);

// A child window's or dialog's size: WatchSize remembers it under `key` whenever it changes
// while the window shows (maximised: only that it was); RememberedSize reads it back.
struct WindowSize {
    QSize size;
    bool maximised = false;
};
std::optional<WindowSize> RememberedSize(const QString& key);
void WatchSize(QWidget* window, const QString& key);

}  // namespace layout
}  // namespace korvell::framework
