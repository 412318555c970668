#pragma once

// Boxes a screen's mode does not let the person change, shown so that their values stay
// readable: a disabled box greys its text on a grey face, which is hard to read.

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

namespace korvell::framework {

// A text or number box editable or read-only: read-only keeps it enabled (its text in the
// normal colour, reachable by Tab, selectable and copyable) on the window's face instead of
// the white of a box one types into.
void ShowEditable(QLineEdit* box, bool editable);
void ShowEditable(QAbstractSpinBox* box, bool editable);

// A control that has no read-only state of its own (a check box, a drop-down list): while
// disabled it draws its text in the enabled colour, so the value it shows stays readable.
void KeepTextReadableWhenDisabled(QWidget* control);

}  // namespace korvell::framework
