#pragma once

// Shared by the GUI tests of the order screens (fabric flow, process reports): a stand-in for
// the order picker that picks one order at once, and the steps a person takes on an order
// screen and in its recording dialogs. Start-up, login and message boxes are the fixture's.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <string>

#include "framework/base_screens.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/order_screen_window.h"
#include "framework/widgets/record_dialog_window.h"
#include "gui_fixture.h"
#include "tests/support/order_picker_stand_in.h"

namespace korvell::test {

// Logged in over `seed`, the order picker replaced, the main window at 1024 × 768.
inline bool startOrderScreens(GuiFixture& gui, const std::vector<std::string>& seed) {
    OrderPickerStandIn::answer = "D001";
    gui.standIn<OrderPickerStandIn>("TFddSel");
    if (!gui.startLoggedIn(seed)) return false;
    gui.main()->showNormal();
    gui.main()->resize(1024, 768);
    return QTest::qWaitForWindowExposed(gui.main());
}

// A plain notice as the message box shows it (under the program's title).
inline QString notice(const char* text) {
    return Messages::underProgramTitle(QString::fromUtf8(text));
}

// Picks the order and presses "查询".
inline void chooseAndQuery(framework::OrderScreenWindow* w) {
    w->pickButton()->click();
    w->queryButton()->click();
}

// A click on a row of a grid (on its second column, as a person would).
inline void clickRow(framework::DataGrid* grid, int row) {
    const QRect cell = grid->view()->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}

// The row of a grid whose column `field` shows `text`, or -1.
inline int rowOf(framework::DataGrid* grid, const std::string& field, const QString& text) {
    const int column = grid->columnOf(field);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->displayText(r, column) == text) return r;
    return -1;
}

// Makes the dialog the active window, so that focus moves inside it (also after a message box
// that was answered a moment ago).
inline bool activate(QWidget* dialog) {
    (void)QTest::qWaitFor([dialog] { return QApplication::activeModalWidget() == dialog; }, 5000);
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// Types a whole number into a quantity box (the focus moves there, as a person's click does).
inline void typeQuantity(framework::RecordDialogWindow* d, const QString& number) {
    d->quantityBox()->setFocus(Qt::TabFocusReason);
    d->quantityBox()->selectAll();
    QTest::keyClicks(d->quantityBox(), number);
}

}  // namespace korvell::test
