#pragma once

// The 打印 command of a window without a tool bar (a picker, an order screen): a small push
// button with the tool-bar command's key (Ctrl+P from the key table) bound in the window.

#include <functional>

class QPushButton;
class QWidget;

namespace korvell::framework {

// A push button "打印" in `parent`. Its key works anywhere inside `scope` (the dialog or the
// child screen) while the button is enabled; the tool tip shows the key.
QPushButton* NewPrintButton(QWidget* parent, QWidget* scope, std::function<void()> print);

}  // namespace korvell::framework
