#pragma once

// Text between the screen models (UTF-8 std::string) and the Qt widgets.

#include <QLineEdit>
#include <QString>
#include <string>

namespace korvell::framework {

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Sets a box's text only when it differs, so that the cursor stays where the person left it
// when the model hands back what was typed.
inline void setTextKeepingCursor(QLineEdit* edit, const std::string& text) {
    const QString t = qs(text);
    if (edit->text() != t) edit->setText(t);
}

}  // namespace korvell::framework
