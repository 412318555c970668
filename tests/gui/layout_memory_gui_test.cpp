// The layout a person leaves comes back after a restart of the program, for that operator on
// this computer: the main window's size, the navigation's and the side panels' widths (and their
// folding), a child screen's size, a dialog's size and a column width dragged in a grid. Another
// operator starts from the defaults.

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "orders/order_picker_window.h"
#include "shell/login_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

namespace {

QMdiSubWindow* frameOf(QWidget* window) {
    return qobject_cast<QMdiSubWindow*>(window->parentWidget());
}

// Drags the right edge of a column's header by `by` pixels, as a person does.
void dragColumnEdge(framework::DataGrid* grid, int column, int by) {
    QHeaderView* h = grid->view()->horizontalHeader();
    QWidget* viewport = h->viewport();
    const QPoint from(h->sectionViewportPosition(column) + h->sectionSize(column) - 1,
                      h->height() / 2);
    const QPoint to = from + QPoint(by, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// The order picker's size as it opens; `then` runs on it before it is closed without a pick.
QSize pickerSize(GuiFixture& gui, const std::function<void(QWidget*)>& then = {}) {
    QSize size;
    whenShown<orders::OrderPickerWindow>([&](orders::OrderPickerWindow* p) {
        size = p->size();
        if (then) then(p);
        p->reject();
    });
    framework::AppContext& ctx = gui.app().context();
    auto picker = framework::CreateScreen("TFddSel", ctx);
    if (picker) ctx.dialogs.runModal(*picker);
    return size;
}

}  // namespace

class LayoutMemoryGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void layoutComesBackForItsOperator();
    void reloginShowsTheNextOperatorsLayout();
    void screensOpenMaximisedUnlessThePersonUnmaximisedOne();
    void sidePanelsFoldForTheGridsAndStayFoldedForTheirOperator();
    void cleanupTestCase();

  private:
    // Closes the main window as 系统 > 退出 does, then starts it again.
    bool restart();

    GuiFixture gui_;
};

void LayoutMemoryGuiTest::initTestCase() {
    // Closing the main window must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(gui_.startLoggedIn({
        "insert into lcda (lcda) values ('裁剪')",
        "insert into xsdd (djh, dhkh, pm) values ('D001', 'DH-1', 'T恤')",
        // A second operator with the administrator's rights.
        "insert into yhb (yhbm, yhxm, yhmm) values ('u2', '王五', '')",
        "insert into yhqx (yhid, qxid, sfqx) select 'u2', qxid, sfqx from yhqx where yhid='admin'",
    }));
}

bool LayoutMemoryGuiTest::restart() {
    Messages messages;
    if (!gui_.main()->close()) return false;
    return gui_.reopenMainWindow();
}

void LayoutMemoryGuiTest::layoutComesBackForItsOperator() {
    shell::MainFrameWindow* frame = gui_.main();
    // The defaults: maximised, the navigation 185 pixels wide, screens maximised.
    QVERIFY(frame->isMaximized());
    QCOMPARE(frame->splitter()->sizes().value(0), 185);
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
    QVERIFY(list);
    QVERIFY(frameOf(list)->isMaximized());
    framework::DataGrid* grid = list->grid();
    const int fitted = grid->columnWidth(1);
    const QSize pickerDefault = pickerSize(gui_);
    QCOMPARE(pickerDefault, QSize(678, 417));

    // The person arranges everything.
    frame->showNormal();
    frame->resize(960, 700);
    QList<int> sizes = frame->splitter()->sizes();
    sizes[1] += sizes[0] - 240;
    sizes[0] = 240;
    frame->splitter()->setSizes(sizes);
    frameOf(list)->showNormal();
    frameOf(list)->resize(450, 380);
    dragColumnEdge(grid, 1, 70);
    const int dragged = grid->columnWidth(1);
    QVERIFY(dragged > fitted + 50);
    pickerSize(gui_, [](QWidget* p) { p->resize(820, 520); });

    // F9 folds the navigation to nothing and brings it back at its width.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_F9);
    QVERIFY(frame->navigationFolded());
    QVERIFY(!frame->navigationAction()->isChecked());
    // Folded, it is out of the Tab chain.
    QVERIFY(!frame->navigationBar()->isEnabled());
    QTest::keyClick(frame, Qt::Key_F9);
    QCOMPARE(frame->splitter()->sizes().value(0), 240);
    QVERIFY(frame->navigationBar()->isEnabled());

    QVERIFY(restart());
    frame = gui_.main();
    QVERIFY(!frame->isMaximized());
    QCOMPARE(frame->size(), QSize(960, 700));
    QCOMPARE(frame->splitter()->sizes().value(0), 240);
    list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
    QVERIFY(list);
    QVERIFY(!frameOf(list)->isMaximized());
    QCOMPARE(frameOf(list)->size(), QSize(450, 380));
    QCOMPARE(list->grid()->columnWidth(1), dragged);
    // A refresh keeps the dragged width.
    press(list, framework::TFBaseEditlb::kRefresh);
    QCOMPARE(list->grid()->columnWidth(1), dragged);
    QCOMPARE(pickerSize(gui_), QSize(820, 520));

    // Folded when left folded; unfolded, at the width it had.
    frame->setNavigationFolded(true);
    QVERIFY(restart());
    frame = gui_.main();
    QVERIFY(frame->navigationFolded());
    shot(frame, QStringLiteral("TFMain-navigation-folded"));
    frame->setNavigationFolded(false);
    QCOMPARE(frame->splitter()->sizes().value(0), 240);

    // Another operator on the same computer starts from the defaults.
    gui_.app().context().state.CurrentUserCode = "u2";
    QVERIFY(restart());
    frame = gui_.main();
    QVERIFY(frame->isMaximized());
    QCOMPARE(frame->splitter()->sizes().value(0), 185);
    list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
    QVERIFY(list);
    QVERIFY(frameOf(list)->isMaximized());
    QCOMPARE(list->grid()->columnWidth(1), fitted);
    QCOMPARE(pickerSize(gui_), pickerDefault);
    gui_.app().context().state.CurrentUserCode = "admin";
}

// 系统 > 重注册 as another operator: the frame takes that operator's layout, and the first
// operator's comes back with them.
void LayoutMemoryGuiTest::reloginShowsTheNextOperatorsLayout() {
    // The administrator's frame as the test above left it: 960 × 700, navigation 240 wide.
    QVERIFY(restart());
    shell::MainFrameWindow* frame = gui_.main();
    QCOMPARE(frame->size(), QSize(960, 700));
    auto relogin = [&](const QString& code) {
        whenShown<shell::LoginWindow>([code](shell::LoginWindow* login) {
            login->userEdit()->setText(code);
            QTest::mouseClick(login->loginArea(), Qt::LeftButton);
        });
        for (QAction* a : frame->menuBar()->actions().front()->menu()->actions())
            if (a->text() == QStringLiteral("重注册")) a->trigger();
    };
    relogin(QStringLiteral("u2"));
    QCOMPARE(gui_.app().context().state.CurrentUserCode, std::string("u2"));
    QTRY_VERIFY(frame->isMaximized());
    QCOMPARE(frame->splitter()->sizes().value(0), 185);
    relogin(QStringLiteral("admin"));
    QCOMPARE(gui_.app().context().state.CurrentUserCode, std::string("admin"));
    QTRY_VERIFY(!frame->isMaximized());
    QCOMPARE(frame->size(), QSize(960, 700));
    QCOMPARE(frame->splitter()->sizes().value(0), 240);
}

// A child screen opens maximised however it was closed (its 退出, its frame's close box, the
// end of the program), until the person un-maximises it; the size they leave comes back, but
// never larger than the frame's area for child screens nor placed outside it.
void LayoutMemoryGuiTest::screensOpenMaximisedUnlessThePersonUnmaximisedOne() {
    QVERIFY(restart());
    shell::MainFrameWindow* frame = gui_.main();
    frame->showMaximized();
    QTRY_VERIFY(frame->isMaximized());
    const QString caption = QStringLiteral("客户档案");
    auto openList = [&] {
        gui_.main()->activateWindow();
        if (!QTest::qWaitForWindowActive(gui_.main()))
            return static_cast<framework::ListWindow*>(nullptr);
        auto* list = gui_.open<framework::ListWindow>(caption);
        if (list && !QTest::qWaitForWindowExposed(list))
            return static_cast<framework::ListWindow*>(nullptr);
        return list;
    };
    const struct {
        const char* how;
        std::function<bool(framework::ListWindow*)> close;
    } ways[] = {
        {"退出", [&](framework::ListWindow* l) { return gui_.exit(l); }},
        {"close box",
         [&](framework::ListWindow* l) {
             QPointer<QWidget> gone(l);
             frameOf(l)->close();
             return QTest::qWaitFor([&] { return gone.isNull(); });
         }},
        {"restart", [&](framework::ListWindow*) { return restart(); }},
        // The frame un-maximises the screen below when another one opens maximised; closed
        // while it is below, it still comes back maximised.
        {"another screen over it",
         [&](framework::ListWindow* l) {
             auto* other = gui_.open<framework::ListWindow>(QStringLiteral("供应商档案"));
             if (!other || !frameOf(other)->isMaximized() || frameOf(l)->isMaximized())
                 return false;
             QPointer<QWidget> gone(l);
             gui_.main()->closeScreen("TFkhEditlb");
             return QTest::qWaitFor([&] { return gone.isNull(); }) && gui_.exit(other);
         }},
        {"退出 after the restart", [&](framework::ListWindow* l) { return gui_.exit(l); }},
    };
    for (const auto& way : ways) {
        framework::ListWindow* list = openList();
        QVERIFY2(list && frameOf(list)->isMaximized(), way.how);
        QVERIFY2(way.close(list), way.how);
        frame = gui_.main();
        list = openList();
        QVERIFY2(list && frameOf(list)->isMaximized(), way.how);
        QVERIFY(gui_.exit(list));
    }

    // Un-maximised by the person: that size comes back, inside the frame's area.
    const QRect area = gui_.main()->mdiArea()->viewport()->rect();
    auto* list = openList();
    QVERIFY(list);
    frameOf(list)->showNormal();
    frameOf(list)->resize(500, 400);
    QVERIFY(restart());
    list = openList();
    QVERIFY(list);
    QVERIFY(!frameOf(list)->isMaximized());
    QCOMPARE(frameOf(list)->size(), QSize(500, 400));
    QVERIFY(area.contains(frameOf(list)->geometry()));
    // Left larger than the area (a wider screen, side panels unfolded since): it fits it.
    frameOf(list)->resize(area.width() + 300, area.height() + 200);
    QVERIFY(restart());
    list = openList();
    QVERIFY(list);
    QVERIFY(!frameOf(list)->isMaximized());
    QVERIFY2(area.contains(frameOf(list)->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(frameOf(list)->x())
                            .arg(frameOf(list)->y())
                            .arg(frameOf(list)->width())
                            .arg(frameOf(list)->height())));
    // Maximised again by the person: maximised from then on.
    frameOf(list)->showMaximized();
    QVERIFY(restart());
    list = openList();
    QVERIFY(list && frameOf(list)->isMaximized());
    QVERIFY(gui_.exit(list));
}

// 视图 > 显示信息栏 (Shift+F9) folds the side panels so that the child screens get the frame's
// width (with F9, all of it); folded they are out of the Tab chain, and they stay folded for
// their operator after a restart while another operator has them.
void LayoutMemoryGuiTest::sidePanelsFoldForTheGridsAndStayFoldedForTheirOperator() {
    QVERIFY(restart());
    shell::MainFrameWindow* frame = gui_.main();
    frame->showMaximized();
    QTRY_COMPARE(frame->frameGeometry().size(), QSize(1024, 768));
    QAction* action = frame->panelsAction();
    QVERIFY(!frame->panelsFolded() && action->isChecked());
    QCOMPARE(action->text(), QStringLiteral("显示信息栏"));
    QCOMPARE(action->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
    QVERIFY(frame->menuBar()->actions().value(1)->menu()->actions().contains(action));
    const int panelWidth = frame->splitter()->sizes().value(2);
    QVERIFY(panelWidth > 100);
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
    QVERIFY(list);
    frameOf(list)->showMaximized();
    // The panels show their figures once the frame has been painted.
    QTRY_VERIFY(frame->statisticsGrid()->isVisible() && frame->statisticsGrid()->rowCount() > 0);
    const int before = frame->mdiArea()->width();
    shot(frame, QStringLiteral("TFMain-panels-shown"));

    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame));
    frame->statisticsGrid()->setFocus();
    QTRY_VERIFY(frame->statisticsGrid()->hasFocus());
    QTest::keyClick(frame, Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(frame->panelsFolded());
    QVERIFY(!action->isChecked());
    QVERIFY(!frame->sidePanels()->isEnabled());
    QVERIFY(!frame->sidePanels()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(frame->mdiArea()->width(), before + panelWidth);
    // With the navigation folded too the child screens have the frame's width but the handles.
    QTest::keyClick(frame, Qt::Key_F9);
    QVERIFY(frame->navigationFolded());
    QVERIFY(frame->mdiArea()->width() >= frame->width() - 2 * frame->splitter()->handleWidth());
    shot(frame, QStringLiteral("TFMain-panels-folded"));
    QTest::keyClick(frame, Qt::Key_F9);
    QVERIFY(!frame->navigationFolded());

    // Folded after a restart; another operator starts with them, the first gets them back folded
    // and unfolds them at the width they had.
    QVERIFY(restart());
    frame = gui_.main();
    QVERIFY(frame->panelsFolded());
    QVERIFY(!frame->panelsAction()->isChecked());
    auto relogin = [&](const QString& code) {
        whenShown<shell::LoginWindow>([code](shell::LoginWindow* login) {
            login->userEdit()->setText(code);
            QTest::mouseClick(login->loginArea(), Qt::LeftButton);
        });
        for (QAction* a : frame->menuBar()->actions().front()->menu()->actions())
            if (a->text() == QStringLiteral("重注册")) a->trigger();
    };
    relogin(QStringLiteral("u2"));
    QTRY_VERIFY(!frame->panelsFolded());
    QVERIFY(frame->panelsAction()->isChecked() && frame->sidePanels()->isEnabled());
    relogin(QStringLiteral("admin"));
    QTRY_VERIFY(frame->panelsFolded());
    frame->panelsAction()->trigger();
    QVERIFY(!frame->panelsFolded());
    QCOMPARE(frame->splitter()->sizes().value(2), panelWidth);
    QVERIFY(frame->sidePanels()->isEnabled());
}

void LayoutMemoryGuiTest::cleanupTestCase() {
    gui_.finish();
}

// A 1024 × 768 screen: what fits an office's screen is checked here.
int main(int argc, char** argv) {
    QTemporaryDir config;
    test::UseOfficeScreen(config);
    QApplication app(argc, argv);
    LayoutMemoryGuiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "layout_memory_gui_test.moc"
