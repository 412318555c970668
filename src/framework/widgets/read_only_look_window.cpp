#include "framework/widgets/read_only_look_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPalette>

namespace korvell::framework {

namespace {

template <class Box>
void showEditable(Box* box, bool editable) {
    box->setEnabled(true);
    box->setReadOnly(!editable);
    QPalette p = box->palette();
    const QPalette standard = QApplication::palette(box);
    p.setColor(QPalette::Base,
               editable ? standard.color(QPalette::Base) : standard.color(QPalette::Window));
    box->setPalette(p);
}

}  // namespace

void ShowEditable(QLineEdit* box, bool editable) {
    showEditable(box, editable);
}

void ShowEditable(QAbstractSpinBox* box, bool editable) {
    showEditable(box, editable);
}

void KeepTextReadableWhenDisabled(QWidget* control) {
    QPalette p = control->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    control->setPalette(p);
}

}  // namespace korvell::framework
