// The program by keys alone and through the accessibility interface, as a clerk who never
// touches the mouse, a screen reader or a UI-automation tool drives it: the login's Tab chain,
// a key for every tool-bar command of every screen (the test prints the table), F4 on boxes with
// a "..." button, pickers that pick by Enter, rows reached by keys doing what a click does, and
// accessible actions that answer at once.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "bom/bom_editor_window.h"
#include "db/query.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/keys_window.h"
#include "masterdata/materials_window.h"
#include "masterdata/parties_window.h"
#include "order_screens_gui_support.h"
#include "orders/order_entry_window.h"
#include "orders/order_review_window.h"
#include "plans/plan_generation_window.h"
#include "plans/plan_lists_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "state/data_module.h"

using namespace korvell;
using namespace korvell::test;

namespace {

// Qt keeps and owns the interface, so callers must not delete it.
QAccessibleInterface* accessible(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

// The name as assistive tools get it from the interface, which can differ from the text the widget
// shows.
QString nameOf(QWidget* w) {
    return accessible(w)->text(QAccessible::Name);
}

// Makes the main window the active one, so that keys reach the focused control and shortcuts.
bool activateMain(shell::MainFrameWindow* main) {
    // Needed again after a dialog has closed, since the dialog had taken the activation; shortcuts
    // do not fire in an inactive window.
    main->activateWindow();
    return QTest::qWaitForWindowActive(main);
}

// Gives `w` the focus and sends it a key, as a person's key press would reach it.
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The focus comes first, because a shortcut is looked up from the focused widget. Pressing a
    // key that opens a modal dialog returns once that dialog has closed.
    w->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w, static_cast<Qt::Key>(k), mods);
}

// A click on a document screen's tool button.
void pressOn(framework::DocumentWindow* w, const char* button) {
    QToolButton* b = w->toolBar()->button(button);
    // click() on a disabled button does nothing and says nothing, so the state is checked here. A
    // failure leaves this helper only; the calling test goes on, but counts as failed.
    QVERIFY2(b && b->isEnabled(), button);
    b->click();
}

}  // namespace

class KeyboardGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void loginByTabAndSpace();
    void everyToolBarCommandHasAKey();
    void toolBarKeysRunTheirCommandsWhileEnabled();
    void matrixIsNoKeyboardTrap();
    void accessibleActionsAnswerAtOnce();
    void dropDownsShowTheirValueAndItems();
    void labelsReadTheirValues();
    void dotButtonsOpenOnF4();
    void pickersPickByEnterAndCloseByEsc();
    void rowsReachedByKeysDoWhatAClickDoes();
    void planQuantitySetThroughAccessibilityCounts();
    void gridCellsAreFocusedOnlyWithTheGrid();
    void listsModifyOnEnterAndDoubleClick();
    void reviewPickersAnswerEnter();
    void cleanupTestCase() { gui_.finish(); }

  private:
    GuiFixture gui_;
};

void KeyboardGuiTest::initTestCase() {
    OrderPickerStandIn::answer = "D001";
    gui_.standIn<OrderPickerStandIn>("TFddSel");
    // Plain start() and not startLoggedIn(), because the login is itself the next test. D001
    // carries the quantities and one boms line of each material type, while D002 is the order the
    // entry screen opens on and has the review row for admin.
    QVERIFY(gui_.start({
        "insert into khda (khbm, khmc) values ('K01', '甲客户')",
        "insert into khda (khbm, khmc) values ('K02', '乙客户')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('01', '面料', '', '经销面料')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('02', '辅料', '', '辅料')",
        "insert into clda (clbm, clmc, dylx) values ('A001', '纽扣', '辅料')",
        "insert into clda (clbm, clmc, dylx) values ('F001', '全棉汗布', '经销面料')",
        "insert into clda (clbm, clmc, dylx) values ('W001', '外协平纹', '外协面料')",
        "insert into xsdd (djh, rq, dhkh, pm, fc, rs, zs) values "
        "('D001', '2026-03-01', 'DH-7', '圆领衫', 5, 3, 2)",
        "insert into xsdd (djh, rq, dhkh, pm) values ('D002', '2026-03-02', 'DH-8', '背心')",
        "insert into spxx (djlx, djh, dsrbm, dsr) values ('订单审核', 'D002', 'admin', "
        "'系统管理员')",
        "insert into lcda (lcda) values ('裁剪')",
        "insert into xsdds (djh, hbt, lbt, sl) values ('D001', 'S', '红', 400)",
        "insert into xsdds (djh, hbt, lbt, sl) values ('D001', 'M', '红', 600)",
        "insert into boms (id, ddh, dylx, clbm, mc, mf, kz, bw, ys, cm, sl, mssl) values "
        "(1, 'D001', '辅料', 'A001', '纽扣', '', '', '', '红', 'S,M', 2, 0)",
        "insert into boms (id, ddh, dylx, clbm, mc, mf, kz, bw, ys, cm, sl, mssl) values "
        "(2, 'D001', '外协面料', 'W001', '外协平纹', '180', '200', '', '红', 'S,M', 0.5, 0)",
        "insert into boms (id, ddh, dylx, clbm, mc, mf, kz, bw, ys, cm, sl, mssl) values "
        "(3, 'D001', '经销面料', 'F001', '全棉汗布', '180', '200', '大身', '红', 'S,M', 1.2, 0)",
    }));
}

void KeyboardGuiTest::loginByTabAndSpace() {
    bool walked = false;
    // Armed before runLogin(), which does not return while the login window is open.
    whenShown<shell::LoginWindow>([&](shell::LoginWindow* login) {
        login->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(login));
        // Tab goes round the fields and both buttons.
        login->userEdit()->setFocus(Qt::TabFocusReason);
        // The start field stands last as well, so five Tabs must lead all the way round.
        const QList<QWidget*> chain{login->passwordEdit(), login->changePasswordBox(),
                                    login->loginArea(), login->exitArea(), login->userEdit()};
        for (QWidget* next : chain) {
            // Sent to whatever has the focus now, so each press continues from where the previous
            // one really ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter on 登录 moves on and presses nothing; Space presses it.
        key(login->loginArea(), Qt::Key_Return);
        // Tab led from this button to the exit button; Enter leads to the user box instead.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(login->userEdit()));
        QVERIFY(login->isVisible());
        // Set after the checks and before the key that ends the login: a failed check leaves it
        // false, and nothing needs the window afterwards.
        walked = true;
        key(login->loginArea(), Qt::Key_Space);
    });
    // Not logIn(), which would arm its own mouse click on the login area.
    QVERIFY(gui_.app().runLogin());
    QVERIFY(walked);
    QVERIFY(gui_.openMainWindow());
    // openMainWindow() shows the window maximised; from here on the slots work at one size,
    // whatever the screen.
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(gui_.main()));
}

// Opens each screen class reachable from the navigation once and looks up the key of each named
// tool button by its object name. The key has to appear in the tool tip and in the accessible
// description, and the button has to be reachable by Tab.
void KeyboardGuiTest::everyToolBarCommandHasAKey() {
    Messages messages;
    QStringList table{QStringLiteral("| 画面 | 命令 | 键 |"), QStringLiteral("|---|---|---|")};
    // Gathered over the whole walk and checked at the end, so that one run names each command
    // without a key.
    QStringList missing;
    auto inspect = [&](QWidget* screen, const QString& caption) {
        for (framework::ToolButtonBar* bar : screen->findChildren<framework::ToolButtonBar*>()) {
            for (QToolButton* b : bar->findChildren<QToolButton*>()) {
                // Buttons without a name, or with Qt's own qt_ prefix, are not commands of the
                // program.
                if (b->objectName().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QList<QKeySequence> keys =
                    framework::ToolShortcutKeys(b->objectName().toStdString());
                if (keys.isEmpty()) {
                    missing << caption + QStringLiteral(" ") + b->text();
                    continue;
                }
                const QString text = framework::KeyText(keys);
                QVERIFY2(b->toolTip().contains(text), qPrintable(b->toolTip()));
                QCOMPARE(accessible(b)->text(QAccessible::Description),
                         QStringLiteral("快捷键：") + text);
                QVERIFY(b->focusPolicy() & Qt::TabFocus);
                // Asks whether the button would show if the screen did. A hidden button still has
                // to pass the checks above; it is just left out of the table.
                if (b->isVisibleTo(screen))
                    table << QStringLiteral("| %1 | %2 | %3 |").arg(caption, b->text(), text);
            }
        }
    };
    QSet<QString> seen;
    for (const shell::NavigationTarget& t : shell::NavigationTargets()) {
        const QString caption = QString::fromUtf8(t.caption);
        // Several captions may lead to the same screen class; the first one stands for it.
        if (seen.contains(QString::fromUtf8(t.screenClass))) continue;
        seen.insert(QString::fromUtf8(t.screenClass));
        // A modal screen runs inside click() and has no child window to look up, so it is
        // inspected and rejected from an armed function.
        if (t.kind == shell::OpenKind::Modal) {
            bool shown = false;
            whenShown<QDialog>([&](QDialog* d) {
                shown = true;
                inspect(d, caption);
                d->reject();
            });
            QVERIFY(gui_.click(caption));
            QVERIFY2(shown, qPrintable(caption));
            continue;
        }
        QVERIFY(gui_.click(caption));
        QWidget* w = gui_.screenWindowOf(caption);
        QVERIFY2(w, qPrintable(caption));
        inspect(w, caption);
        gui_.main()->closeScreen(t.screenClass);
        // The window goes away through the event loop, so its absence is awaited.
        QTRY_VERIFY(!gui_.main()->screenWindow(t.screenClass));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    qInfo().noquote() << table.join(QLatin1Char('\n'));
    QCOMPARE(messages.take(), QStringList());
}

void KeyboardGuiTest::toolBarKeysRunTheirCommandsWhileEnabled() {
    Messages messages;
    QVERIFY(activateMain(gui_.main()));
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    framework::ToolButtonBar* bar = entry->toolBar();
    QWidget* newButton = bar->button("BtnInsertRecord");
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D002"));
    // Browsing by Alt+Home, Alt+PgUp, Alt+PgDn and Alt+End wherever the focus is: a read-only
    // box (the number), a text box, the date box, the matrix (D001 has cells), a tool button.
    const QList<QWidget*> places{entry->numberEdit(), entry->sampleStyleBox(), entry->dateEdit(),
                                 entry->grid()->view(), newButton};
    const struct {
        Qt::Key key;
        const char* number;
    } browse[] = {{Qt::Key_Home, "D001"},
                  {Qt::Key_End, "D002"},
                  {Qt::Key_PageUp, "D001"},
                  {Qt::Key_PageDown, "D002"}};
    for (QWidget* place : places) {
        for (const auto& b : browse) {
            key(place, b.key, Qt::AltModifier);
            QVERIFY2(entry->numberEdit()->text() == QString::fromLatin1(b.number),
                     qPrintable(place->accessibleName() + QStringLiteral(" Alt+") +
                                QKeySequence(b.key).toString()));
        }
    }
    QVERIFY(bar->button("BtnFirstRecord")->toolTip().contains(QStringLiteral("Alt+Home")));
    QVERIFY(bar->button("BtnNextRecord")->toolTip().contains(QStringLiteral("Alt+PgDown")));
    // The plain keys still browse where nothing takes them: PgUp and PgDn from a text box,
    // Ctrl+Home and Ctrl+End from a tool button.
    key(entry->sampleStyleBox(), Qt::Key_PageUp);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D001"));
    key(entry->sampleStyleBox(), Qt::Key_PageDown);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D002"));
    key(newButton, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D001"));
    key(newButton, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D002"));
    // 保存 and 放弃 are off while browsing: their keys do nothing.
    QVERIFY(!bar->button("BtnSave")->isEnabled());
    key(entry->sampleStyleBox(), Qt::Key_S, Qt::ControlModifier);
    key(entry->sampleStyleBox(), Qt::Key_Escape);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D002"));
    QCOMPARE(messages.take(), QStringList());
    // Ctrl+N starts a new order, Esc gives it up; browsing keys are off meanwhile.
    key(entry->sampleStyleBox(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(bar->button("BtnSave")->isEnabled());
    const QString number = entry->numberEdit()->text();
    QVERIFY(number != QStringLiteral("D002"));
    key(entry->sampleStyleBox(), Qt::Key_PageUp);
    QCOMPARE(entry->numberEdit()->text(), number);
    key(entry->sampleStyleBox(), Qt::Key_Escape);
    QVERIFY(!bar->button("BtnSave")->isEnabled());
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D002"));
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));

    // A list: F5 shows a row added meanwhile, Ctrl+N opens the editor.
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("客户档案"));
    QVERIFY(list);
    const int rows = list->grid()->model()->rowCount();
    {
        const std::filesystem::path folder = gui_.folder().toStdString();
        auto conn = state::openDatabase((folder / "korvell.db").string(), "", folder, true);
        conn->exec("insert into khda (khbm, khmc) values ('K03', '丙客户')");
    }
    key(list->grid()->view(), Qt::Key_F5);
    QCOMPARE(list->grid()->model()->rowCount(), rows + 1);
    bool edited = false;
    whenShown<masterdata::PartyEditWindow>([&](masterdata::PartyEditWindow* d) {
        edited = true;
        QCOMPARE(gui_.app().state().EditMode, std::string("新增"));
        d->reject();
    });
    key(list->grid()->view(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(edited);
    QCOMPARE(messages.take(), QStringList());
    // Del deletes the focused row (after asking), Alt+X closes the list.
    QVERIFY(activateMain(gui_.main()));
    focusRow(list->grid(), rowOf(list->grid(), "客户编码", QStringLiteral("K03")));
    key(list->grid()->view(), Qt::Key_Delete);
    QVERIFY(!messages.take().isEmpty());
    QCOMPARE(gui_.one("select count(*) from khda where khbm='K03'"), std::string("0"));
    QPointer<QWidget> gone(list);
    QVERIFY(activateMain(gui_.main()));
    key(list->grid()->view(), Qt::Key_X, Qt::AltModifier);
    QTRY_VERIFY(gone.isNull());
}

// In the order matrix Tab and Shift+Tab go from cell to cell and leave the grid at its ends;
// Ctrl+Tab and Ctrl+Shift+Tab leave it from any cell, also while typing; Enter commits the cell
// and moves on, down and then to the top of the next column.
void KeyboardGuiTest::matrixIsNoKeyboardTrap() {
    Messages messages;
    // D001's cells laid out as sizes down, one colour across.
    gui_.app().dm().conn().exec(
        "update xsdd set hbtbt='尺码', lbt='红', hbt='S,M' where djh='D001'");
    QVERIFY(activateMain(gui_.main()));
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    key(entry->sampleStyleBox(), Qt::Key_Home, Qt::AltModifier);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D001"));
    pressOn(entry, "BtnEdit");
    framework::DataGrid* grid = entry->grid();
    QTableView* view = grid->view();
    QCOMPARE(grid->model()->rowCount(), 2);
    const int red = grid->columnOf("红");
    const int total = grid->columnOf("合计");
    int first = 0;
    while (view->isColumnHidden(first)) ++first;
    QVERIFY(red > first && total > red);
    QVERIFY(view->accessibleDescription().contains(QStringLiteral("Ctrl+Tab")));
    auto inGrid = [&] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == view || view->isAncestorOf(f));
    };
    auto at = [&](int row, int column) { return grid->model()->index(row, column); };

    const struct {
        const char* what;
        int row, column;
        bool typing;  // a cell editor open (a digit typed) when the key comes
        Qt::Key k;
        Qt::KeyboardModifiers mods;
        bool leaves;
        int rowAfter, columnAfter;  // where the grid stays, when it keeps the focus
    } cases[] = {
        {"Tab inside", 0, red, false, Qt::Key_Tab, {}, false, 0, total},
        {"Tab from the last cell", 1, total, false, Qt::Key_Tab, {}, true, 0, 0},
        {"Shift+Tab from the first cell", 0, first, false, Qt::Key_Backtab, Qt::ShiftModifier, true,
         0, 0},
        {"Shift+Tab inside", 1, first, false, Qt::Key_Backtab, Qt::ShiftModifier, false, 0, total},
        {"Ctrl+Tab", 0, red, false, Qt::Key_Tab, Qt::ControlModifier, true, 0, 0},
        {"Ctrl+Shift+Tab", 0, red, false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         true, 0, 0},
        {"Ctrl+Tab while typing", 0, red, true, Qt::Key_Tab, Qt::ControlModifier, true, 0, 0},
        {"Tab while typing in the last editable cell",
         1,
         red,
         true,
         Qt::Key_Tab,
         {},
         false,
         1,
         total},
    };
    for (const auto& c : cases) {
        view->setFocus(Qt::TabFocusReason);
        view->setCurrentIndex(at(c.row, c.column));
        QWidget* target = view;
        if (c.typing) {
            QTest::keyClicks(view, QStringLiteral("5"));
            target = QApplication::focusWidget();
            QVERIFY2(target && target != view, c.what);
        }
        QTest::keyClick(target, c.k, c.mods);
        QVERIFY2(inGrid() == !c.leaves, c.what);
        if (!c.leaves) QVERIFY2(view->currentIndex() == at(c.rowAfter, c.columnAfter), c.what);
        if (c.typing)
            QVERIFY2(grid->model()->displayText(c.row, red) == QStringLiteral("5.00"), c.what);
    }

    // Enter commits and moves down; from the last row to the top of the next editable column
    // (there is none after 红: it stays).
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(at(0, red));
    QTest::keyClicks(view, QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(grid->model()->displayText(0, red), QStringLiteral("7.00"));
    QCOMPARE(view->currentIndex(), at(1, red));
    QVERIFY(inGrid());
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(view->currentIndex(), at(1, red));
    QCOMPARE(grid->model()->displayText(0, total), QStringLiteral("7.00"));

    messages.prefer(QMessageBox::No);
    pressOn(entry, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));
    messages.take();
}

void KeyboardGuiTest::accessibleActionsAnswerAtOnce() {
    Messages messages;
    // Each press is answered before its dialog opens; the dialog opens from the event loop.
    bool inCall = false;
    bool openedInCall = false;
    bool opened = false;
    auto armDialog = [&] {
        opened = openedInCall = false;
        whenShown<QDialog>([&](QDialog* d) {
            opened = true;
            openedInCall = inCall;
            d->reject();
        });
    };
    auto press = [&](QAccessibleInterface* iface, const QString& what) {
        QVERIFY2(iface && iface->actionInterface(), qPrintable(what));
        inCall = true;
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        inCall = false;
        QTRY_VERIFY2(opened, qPrintable(what));
        QVERIFY2(!openedInCall, qPrintable(what));
    };

    // The navigation item of a modal screen: a screen reader finds it by its caption in the
    // navigation's tree and opens it as the keys do, with Enter on the item.
    shell::NavigationBar* bar = gui_.main()->navigationBar();
    QAccessibleTableInterface* nav = accessible(bar)->tableInterface();
    QVERIFY(nav);
    const QModelIndex settingsRow = bar->itemIndex(QStringLiteral("系统设置"));
    QVERIFY(settingsRow.isValid());
    QAccessibleInterface* settings = nullptr;
    for (int r = 0; r < nav->rowCount(); ++r)
        if (nav->cellAt(r, 0)->text(QAccessible::Name) == QStringLiteral("系统设置"))
            settings = nav->cellAt(r, 0);
    QVERIFY(settings);
    QCOMPARE(settings->role(), QAccessible::TreeItem);
    armDialog();
    bar->setFocus();
    bar->setCurrentIndex(settingsRow);
    QTest::keyClick(bar, Qt::Key_Return);
    QVERIFY(opened);

    // A list's 增加 and a "..." button.
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("客户档案"));
    QVERIFY(list);
    armDialog();
    press(accessible(list->toolBar()->button(framework::TFBaseEditlb::kAdd)),
          QStringLiteral("增加"));
    QVERIFY(gui_.exit(list));
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    pressOn(entry, "BtnInsertRecord");
    QToolButton* dots = entry->customerBox()->findChild<QToolButton*>();
    QVERIFY(dots && dots->isEnabled());
    armDialog();
    press(accessible(dots), QStringLiteral("客户 ..."));
    pressOn(entry, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));

    // A grid cell's focus action moves the row from the event loop too.
    list = gui_.open<framework::ListWindow>(QStringLiteral("客户档案"));
    QVERIFY(list);
    framework::DataGrid* grid = list->grid();
    focusRow(grid, 0);
    QAccessibleTableInterface* table = accessible(grid->view())->tableInterface();
    QAccessibleInterface* cell = table->cellAt(1, 0);
    cell->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(grid->currentRow(), 0);
    QTRY_COMPARE(grid->currentRow(), 1);
    QVERIFY(gui_.exit(list));
    QCOMPARE(messages.take(), QStringList());
}

// Checks three drop-downs from different screens with one function. Each is dropped down and
// closed first, which fills it without choosing anything.
void KeyboardGuiTest::dropDownsShowTheirValueAndItems() {
    // Closed, open or disabled, a drop-down reads its current item as value and text, and its
    // items are its children.
    auto check = [](QComboBox* box, const QString& caption) {
        QVERIFY2(box->count() > 1, qPrintable(caption));
        // The second item, so that a box which always reports its first one would fail.
        box->setCurrentIndex(1);
        for (bool enabled : {true, false}) {
            box->setEnabled(enabled);
            QAccessibleInterface* iface = accessible(box);
            QCOMPARE(iface->text(QAccessible::Name), caption);
            QCOMPARE(iface->text(QAccessible::Value), box->itemText(1));
            QAccessibleTextInterface* text = iface->textInterface();
            QVERIFY2(text, qPrintable(caption));
            QCOMPARE(text->text(0, text->characterCount()), box->itemText(1));
            // The single child is the item list; the items hang below it.
            QCOMPARE(iface->childCount(), 1);
            QAccessibleInterface* items = iface->child(0);
            QVERIFY(items);
            QCOMPARE(iface->indexOfChild(items), 0);
            QStringList names;
            for (int i = 0; i < items->childCount(); ++i)
                names << items->child(i)->text(QAccessible::Name);
            QVERIFY2(names.contains(box->itemText(0)) && names.contains(box->itemText(1)),
                     qPrintable(names.join(QLatin1Char(','))));
        }
        // Left enabled, as the last pass through the loop disabled it.
        box->setEnabled(true);
    };

    // 待审人 on the order screen (filled when it drops down).
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    {
        // The users are added while the screen is already open, so they can appear only if the box
        // reads them when it drops down.
        db::Query q(gui_.app().dm().conn());
        for (const char* sql : {"insert into yhb (yhbm, yhxm, yhmm) values ('u1', '李四', '')",
                                "insert into yhb (yhbm, yhxm, yhmm) values ('u2', '王五', '')"}) {
            q.setSql(sql);
            q.execSql();
        }
    }
    pressOn(entry, "BtnInsertRecord");
    entry->reviewerBox()->showPopup();
    entry->reviewerBox()->hidePopup();
    check(entry->reviewerBox(), QStringLiteral("待审人"));
    pressOn(entry, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));

    // The rights screen's 操作员 and the material editor's 大类名称.
    QWidget* rights = gui_.open(QStringLiteral("权限设置"));
    QVERIFY(rights);
    rights->findChild<QTabWidget*>()->setCurrentIndex(1);
    auto* operators = rights->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    QVERIFY(operators);
    operators->showPopup();
    operators->hidePopup();
    check(operators, QStringLiteral("操作员"));
    gui_.main()->closeScreen("TFqxsz");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFqxsz"));

    framework::AppContext& ctx = gui_.app().context();
    // The material editor is built by hand here, so the state it reads is set by hand too: a new
    // record, with no pick left over from an earlier slot.
    ctx.state.EditMode = "新增";
    ctx.state.PickResult.clear();
    // Declared before its window, so that the window, which works on the model, is destroyed
    // first.
    std::unique_ptr<framework::ScreenModel> model = framework::CreateScreen("TFcldaEdit", ctx);
    // Called directly, because the screen is not run as a modal dialog that would do it.
    model->FormShow();
    std::unique_ptr<QWidget> w(framework::CreateScreenWindow(*model, gui_.main()));
    w->show();
    // Found by its accessible name, the same name check() then expects from the interface.
    QComboBox* category = nullptr;
    for (QComboBox* b : w->findChildren<QComboBox*>())
        if (b->accessibleName() == QStringLiteral("大类名称")) category = b;
    QVERIFY(category);
    category->setEnabled(true);
    category->showPopup();
    category->hidePopup();
    check(category, QStringLiteral("大类名称"));
}

// A value shown in a label means little when read aloud by itself, so the accessible name has to
// put the caption in front of it while the visible text stays the value.
void KeyboardGuiTest::labelsReadTheirValues() {
    // The review status reads its text; the plan kind pane its kind.
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    QCOMPARE(entry->statusLabel()->text(), QStringLiteral("未审核"));
    QCOMPARE(nameOf(entry->statusLabel()), QStringLiteral("审核状态：未审核"));
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));
    auto* planList = gui_.open<plans::PlanListWindow>(QStringLiteral("染色计划"));
    QVERIFY(planList);
    QCOMPARE(nameOf(planList->kindPanel()), QStringLiteral("计划类型：染色"));
    QVERIFY(gui_.exit(planList));

    // The BOM editor's value labels read caption and value.
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("新单记要"));
    QVERIFY(list);
    bool read = false;
    whenShown<bom::BomEditorWindow>([&](bom::BomEditorWindow* d) {
        d->orderButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("D001"));
        QStringList names;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->buddy() == nullptr) names << nameOf(l);
        for (const char* expected : {"大货款号：DH-7", "品名：圆领衫", "订单号：D001"})
            QVERIFY2(names.contains(QString::fromUtf8(expected)),
                     qPrintable(names.join(QLatin1Char('|'))));
        // Reached only when the checks above held, since a failed one leaves the function early.
        read = true;
        d->reject();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(read);
    QVERIFY(gui_.exit(list));
}

void KeyboardGuiTest::dotButtonsOpenOnF4() {
    Messages messages;
    // On an order screen F4 and Alt+Down in the order box pick the order.
    auto* w = gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料计划"));
    QVERIFY(w);
    QVERIFY(activateMain(gui_.main()));
    for (const auto& [k, mods] :
         {std::pair{Qt::Key_F4, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Down, Qt::KeyboardModifiers(Qt::AltModifier)}}) {
        w->orderBox()->clear();
        key(w->orderBox(), k, mods);
        QCOMPARE(w->orderBox()->text(), QStringLiteral("D001"));
    }
    QVERIFY(w->pickButton()->toolTip().contains(QStringLiteral("F4")));
    gui_.main()->closeScreen("TFmfljh");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFmfljh"));

    // A code/name box (the order's customer) opens its picker on F4.
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    pressOn(entry, "BtnInsertRecord");
    bool picked = false;
    whenShown<masterdata::PartyPickerWindow>([&](masterdata::PartyPickerWindow* p) {
        picked = true;
        p->reject();
    });
    key(entry->customerBox()->lineEdit(), Qt::Key_F4);
    QVERIFY(picked);
    pressOn(entry, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));
    QCOMPARE(messages.take(), QStringList());
}

void KeyboardGuiTest::pickersPickByEnterAndCloseByEsc() {
    Messages messages;
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    pressOn(entry, "BtnInsertRecord");
    QLineEdit* customer = entry->customerBox()->lineEdit();
    // Esc closes without a pick; Enter on the second row picks it.
    for (int k : {Qt::Key_Escape, Qt::Key_Return}) {
        whenShown<masterdata::PartyPickerWindow>([&](masterdata::PartyPickerWindow* p) {
            p->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p));
            // Row 1 is the second customer, K02, and not the row a picker might start on.
            focusRow(p->grid(), 1);
            key(p->grid()->view(), k);
        });
        entry->customerBox()->findChild<QToolButton*>()->click();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The comparison covers both passes: after Esc the text must not start with K02, so false
        // equals false; after Enter it must, so true equals true.
        QCOMPARE(customer->text().startsWith(QStringLiteral("K02")), k == Qt::Key_Return);
    }
    pressOn(entry, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));

    // Typing in the material picker's grid goes to its keyword box; Enter picks the row.
    framework::AppContext& ctx = gui_.app().context();
    // The state is shared with the screens of earlier slots, so an old pick or filter is removed
    // before the picker reads it.
    ctx.state.PickResult.clear();
    ctx.state.MaterialFilter.clear();
    // Built and shown without a modal loop, so the test can go on reading the model after Enter
    // has closed the picker.
    std::unique_ptr<framework::ScreenModel> model = framework::CreateScreen("TFcldasel", ctx);
    model->FormShow();
    std::unique_ptr<QWidget> w(framework::CreateScreenWindow(*model, gui_.main()));
    auto* picker = qobject_cast<masterdata::MaterialPickerWindow*>(w.get());
    QVERIFY(picker);
    picker->show();
    picker->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    QVERIFY(picker->grid()->model()->rowCount() >= 2);
    focusRow(picker->grid(), 0);
    // The key goes to the grid but has to end up in the keyword box, together with the focus, so
    // that typing can continue there.
    key(picker->grid()->view(), Qt::Key_F);
    QCOMPARE(picker->keywordEdit()->text(), QStringLiteral("f"));
    QVERIFY(picker->keywordEdit()->hasFocus());
    focusRow(picker->grid(), 1);
    // Read from the grid just before Enter, so the check holds whichever material stands in the
    // second row after the typing.
    const std::string code =
        picker->grid()->model()->displayText(1, picker->grid()->columnOf("材料编码")).toStdString();
    key(picker->grid()->view(), Qt::Key_Return);
    QCOMPARE(ctx.state.PickResult, code);
    QVERIFY(model->closed());
    QCOMPARE(messages.take(), QStringList());
}

void KeyboardGuiTest::rowsReachedByKeysDoWhatAClickDoes() {
    Messages messages;
    auto* w = gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料计划"));
    QVERIFY(w);
    QVERIFY(activateMain(gui_.main()));
    chooseAndQuery(w);
    framework::DataGrid* lines = w->leftGrid();
    QPushButton* arrival = w->action(QStringLiteral("经销面料及辅料"));
    QPushButton* stage = w->action(QStringLiteral("外协面料"));
    const int accessory = rowOf(lines, "材料编码", QStringLiteral("A001"));
    const int outsourced = rowOf(lines, "材料编码", QStringLiteral("W001"));
    QVERIFY(accessory >= 0 && outsourced >= 0);
    auto enabledFor = [&](int row) {
        return row == outsourced ? !arrival->isEnabled() && stage->isEnabled()
                                 : arrival->isEnabled() && !stage->isEnabled();
    };
    // By the keys: down, back up, a page down, to the first row.
    lines->view()->setFocus(Qt::TabFocusReason);
    for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home}) {
        QTest::keyClick(lines->view(), static_cast<Qt::Key>(k),
                        k == Qt::Key_Home ? Qt::ControlModifier : Qt::NoModifier);
        QVERIFY2(enabledFor(lines->currentRow()), qPrintable(QString::number(k)));
    }
    // Through the accessibility interface's selection.
    QAccessibleTableInterface* table = accessible(lines->view())->tableInterface();
    for (int row : {outsourced, accessory}) {
        QVERIFY(table->selectRow(row));
        QTRY_COMPARE(lines->currentRow(), row);
        QVERIFY(enabledFor(row));
    }
    // A click on the row that is current already still runs the click's work.
    arrival->setEnabled(false);
    clickRow(lines, accessory);
    QVERIFY(arrival->isEnabled());
    gui_.main()->closeScreen("TFmfljh");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFmfljh"));
    QCOMPARE(messages.take(), QStringList());
}

void KeyboardGuiTest::planQuantitySetThroughAccessibilityCounts() {
    Messages messages;
    auto* list = gui_.open<plans::PlanListWindow>(QStringLiteral("面料计划"));
    QVERIFY(list);
    bool done = false;
    whenShown<plans::PlanGenerationWindow>([&](plans::PlanGenerationWindow* d) {
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->orderButton()->click();
        framework::DataGrid* grid = d->grid();
        QVERIFY(grid->model()->rowCount() >= 2);
        const int quantity = grid->columnOf("数量");
        // A value set through the accessibility interface is the box's value.
        clickRow(grid, 1);
        QAccessibleEditableTextInterface* text =
            accessible(d->quantityBox())->editableTextInterface();
        QVERIFY(text);
        // Replaces from position 0 over the present length, so nothing of the old quantity stays
        // in front of or behind the new one.
        text->replaceText(0, static_cast<int>(d->quantityBox()->text().size()),
                          QStringLiteral("321.5"));
        QCOMPARE(d->quantityBox()->text(), QStringLiteral("321.5"));
        d->confirmButton()->click();
        // 321.5 from the box appears in the grid with two decimals, which shows that confirming
        // took the value set through the interface.
        QCOMPARE(grid->model()->displayText(1, quantity), QStringLiteral("321.50"));
        // The row reached by the keys fills the quantity box, as a click does.
        clickRow(grid, 1);
        const QString second = d->quantityBox()->text();
        clickRow(grid, 0);
        const QString first = d->quantityBox()->text();
        // With equal quantities the key steps below would pass even if the box were never
        // refilled.
        QVERIFY(first != second);
        grid->view()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grid->view(), Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        QCOMPARE(d->quantityBox()->text(), second);
        QTest::keyClick(grid->view(), Qt::Key_Up);
        QCOMPARE(d->quantityBox()->text(), first);
        done = true;
        // The confirmed quantity is an unsaved edit: leave without saving it.
        messages.prefer(QMessageBox::No);
        d->reject();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(done);
    QVERIFY(gui_.exit(list));
    // Exactly one question over the whole test: confirming the quantity asked nothing, and leaving
    // asked once.
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 数据已修改，是否保存？")});
}

void KeyboardGuiTest::gridCellsAreFocusedOnlyWithTheGrid() {
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("客户档案"));
    QVERIFY(list);
    QVERIFY(activateMain(gui_.main()));
    framework::DataGrid* grid = list->grid();
    focusRow(grid, 1);
    QAccessibleInterface* cell = accessible(grid->view())->tableInterface()->cellAt(1, 0);
    grid->view()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(grid->view()->hasFocus());
    QVERIFY(cell->state().focused);
    gui_.main()->navigationBar()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!grid->view()->hasFocus());
    QVERIFY(!cell->state().focused);
    QVERIFY(gui_.exit(list));
}

void KeyboardGuiTest::listsModifyOnEnterAndDoubleClick() {
    Messages messages;
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("客户档案"));
    QVERIFY(list);
    QVERIFY(activateMain(gui_.main()));
    framework::DataGrid* grid = list->grid();
    const int code = grid->columnOf("客户编码");
    QVERIFY(code >= 0);
    int opened = 0;
    auto arm = [&](int row) {
        // The row is copied because the function runs after arm() has returned; the counter and
        // the grid belong to the test and outlive it.
        whenShown<masterdata::PartyEditWindow>([&, row](masterdata::PartyEditWindow* d) {
            ++opened;
            QCOMPARE(gui_.app().state().EditMode, std::string("修改"));
            QVERIFY(!gui_.app().state().PickResult.empty());
            // The code in the editor must be that of the row acted on, so opening the editor on
            // another record fails.
            QCOMPARE(d->box("khbm")->text(), grid->model()->displayText(row, code));
            d->reject();
        });
    };
    focusRow(grid, 1);
    arm(1);
    key(grid->view(), Qt::Key_Return);
    QCOMPARE(opened, 1);
    QVERIFY(activateMain(gui_.main()));
    // The other row than before, so that the editor cannot pass by showing the earlier one again.
    arm(0);
    // The place of the click is worked out from the cell, in the coordinates of the viewport that
    // receives it.
    const QRect cell = grid->view()->visualRect(grid->model()->index(0, code));
    // A person's double click begins with a single one, which makes the row current first.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened, 2);
    QVERIFY(gui_.exit(list));

    // A list without 修改 does nothing on Enter.
    auto* reports = gui_.open<plans::PlanListWindow>(QStringLiteral("面料计划汇报"));
    QVERIFY(reports);
    // Makes sure that this list really is one without 修改 before Enter is tried on it.
    QVERIFY(reports->toolBar()->button(framework::TFBaseEditlb::kModify)->isHidden());
    key(reports->grid()->view(), Qt::Key_Return);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(gui_.exit(reports));
    QCOMPARE(messages.take(), QStringList());
}

void KeyboardGuiTest::reviewPickersAnswerEnter() {
    Messages messages;
    auto* entry = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(entry);
    // The review is run on D002, the order whose seeded review row names admin.
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("D002"));
    QVERIFY(activateMain(gui_.main()));
    QWidget* newButton = entry->toolBar()->button("BtnInsertRecord");
    // 审核 by its key; in the person picker Enter picks the person shown.
    bool picked = false;
    whenShown<orders::PersonPickerWindow>([&](orders::PersonPickerWindow* p) {
        p->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p));
        // Dropping the box down fills it, after which a person can be set by index.
        p->personBox()->showPopup();
        p->personBox()->hidePopup();
        QVERIFY(p->personBox()->count() > 0);
        p->personBox()->setCurrentIndex(0);
        // Set before the key, since Enter closes the picker.
        picked = true;
        key(p->personBox(), Qt::Key_Return);
    });
    key(newButton, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(picked);
    // The pick is visible on the order screen through this box, which is filled once the picker
    // has been answered.
    QTRY_VERIFY(!entry->technicianBox()->text().isEmpty());
    // 流程 by its key; Enter in the route editor confirms it.
    bool routed = false;
    whenShown<orders::RouteEditorWindow>([&](orders::RouteEditorWindow* r) {
        r->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r));
        routed = true;
        // Sent to whichever control the editor gave the focus, so Enter must confirm without a
        // step to a particular button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // The person picker had taken the activation, and the next key is a shortcut of the main
    // window.
    QVERIFY(activateMain(gui_.main()));
    // Without this a disabled 流程 would show up later, as a route editor that never came.
    QVERIFY(entry->toolBar()->button(orders::TFddlr::kRoute)->isEnabled());
    key(newButton, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(routed);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(messages.take(), QStringList());
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));
}

QTEST_MAIN(KeyboardGuiTest)
#include "keyboard_gui_test.moc"
