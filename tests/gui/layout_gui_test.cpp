// Every screen built so far, as an office with a 1024 × 768 screen sees it (the main window
// maximised): nothing cut off, a picture of each, and what a screen reader or a UI-automation
// tool finds in it (every control named, grids without their hidden columns, check cells that
// toggle through the accessibility interface as a click does). Also Qt's own dialogs in Chinese
// and the keyboard and refresh behaviour of editors and lists.
//
// The pictures go to $KORVELL_GUI_SHOTS, or to korvell-gui-shots in the temporary folder.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "db/query.h"
#include "framework/widgets/accessibility_window.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "masterdata/fabric_reference_window.h"
#include "masterdata/matrix_titles_window.h"
#include "masterdata/parties_window.h"
#include "orders/order_entry_window.h"
#include "shell/login.h"
#include "shell/login_window.h"
#include "shell/main_frame_window.h"
#include "shell/main_window.h"
#include "shell/startup_window.h"
#include "state/data_module.h"
#include "state/passwords.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;

namespace {

// These two numbers reach the test twice: main() writes them into the offscreen screen
// description, and initTestCase() compares them with the primary screen. On another platform the
// real screen has to be 1024 × 768 already, or initTestCase() fails before a window is opened.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// The folder is created on each call, since a picture may be the first thing to need it. The
// result of mkpath() is not looked at here; a folder that cannot be made shows as a failed save in
// picture().
QString shotsFolder() {
    const QByteArray env = qgetenv("KORVELL_GUI_SHOTS");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("korvell-gui-shots"))
                                      : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

// Unlike test::shot, always: these pictures are what this test is for.
void picture(QWidget* w, const QString& name) {
    // A failed save marks the running test as failed and returns from this helper only, so the
    // caller still goes on to its own checks.
    QVERIFY2(w->grab().save(QDir(shotsFolder()).filePath(name + QStringLiteral(".png"))),
             qPrintable(name));
}

// Names a widget in a failure message: class, object name, caption. Only buttons and labels have a
// caption here; other widgets end in empty quotes. The three values go into one arg() call, so a
// "%1" inside a caption is not taken for a placeholder.
QString describe(const QWidget* w) {
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    return QStringLiteral("%1 '%2' \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// Controls of `window` that lie (partly) outside `area` (global coordinates) or are narrower
// than their captions need.
QStringList cutOff(QWidget* window, const QRect& area) {
    // An empty list means that everything fits. Each faulty control gives one entry, so a failing
    // check names them all at once and not just the first.
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Dialogs and popups that are children of the window but top-level windows themselves are
        // passed over. The comparison is with window->window(), because `window` may be a child
        // screen embedded in the main frame and then is no top-level window itself.
        if (!w->isVisible() || w->window() != window->window()) continue;
        // Plain containers such as group boxes and frames are not looked at; only what a person
        // reads or operates counts.
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QLabel*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTabBar*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        // The line edit inside a spin box or combo box is that box.
        const bool inner = w->inherits("QLineEdit") && w->parentWidget() &&
                           (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
                            qobject_cast<QComboBox*>(w->parentWidget()));
        if (!control || inner) continue;
        // What a scroll area holds may scroll out of sight (the navigation's items, a grid's
        // header); the area itself may not.
        bool scrolled = false;
        // A viewport is the direct child of its scroll area, so each ancestor is tested for being
        // its parent's viewport. The climb stops at `window`: a scroll area around the window does
        // not count, one inside it does. The MDI area is such a scroll area, so a check of the
        // main frame passes over the controls of child screens, while a check of the child screen
        // itself covers them.
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
                area && area->viewport() == p)
                scrolled = true;
        if (scrolled) continue;
        // Both rectangles are in global coordinates. With an area of 1024 pixels from 0, a control
        // at x = 1000 may be 24 wide (its last pixel is 1023); with 25 it is reported.
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!area.contains(r)) {
            out << describe(w) + QStringLiteral(" at ") + QString::number(r.x()) + "," +
                       QString::number(r.y()) + " " + QString::number(r.width()) + "x" +
                       QString::number(r.height()) + QStringLiteral(" outside ") +
                       QString::number(area.width()) + "x" + QString::number(area.height());
            continue;
        }
        // A caption needs its text's width (a push button's style may ask for more room than
        // that, which is no cut).
        int needed = 0;
        // The order of the casts matters: push and tool buttons are QAbstractButtons too and would
        // otherwise be measured by the general branch. The "&" of a shortcut is not drawn, so
        // "&Save" is measured as "Save" plus 6 pixels. Icon-only tool buttons need no width for
        // text. For line edits, boxes, tab bars and lists `needed` stays 0, so their width is not
        // judged.
        if (auto* b = qobject_cast<QPushButton*>(w))
            needed = b->fontMetrics().horizontalAdvance(b->text().remove('&')) + 6;
        else if (auto* t = qobject_cast<QToolButton*>(w))
            needed = t->toolButtonStyle() == Qt::ToolButtonIconOnly
                         ? 0
                         : t->fontMetrics().horizontalAdvance(t->text().remove('&')) + 4;
        else if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w))
            needed = w->minimumSizeHint().width();
        if (w->width() < needed) out << describe(w) + QStringLiteral(" narrower than its caption");
    }
    return out;
}

// Roles of controls a person acts on or reads, which must carry a name.
bool mustBeNamed(const QAccessibleInterface* iface, const QAccessibleInterface* parent) {
    // Roles that fall to the default are structure (groupings, scroll areas, separators and the
    // like), where an empty name is no error. A role added to the first block is at once demanded
    // of every window that inspect() sees.
    switch (iface->role()) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::List:
        case QAccessible::PageTab:
        case QAccessible::ColumnHeader:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Dialog:
        case QAccessible::Window:
            return true;
        case QAccessible::Cell:
            return iface->state().checkable;  // a check cell shows no text of its own
        // Texts and plain widgets count only as direct children of the status bar, where they are
        // the panes. The parent is null for the root of a walk, hence the test before it is used.
        case QAccessible::StaticText:
        case QAccessible::Client:
            return parent && parent->role() == QAccessible::StatusBar;
        default:
            return false;
    }
}

// Hexadecimal, as Qt documents its roles: an unnamed push button appears as "<role 2b>" in the
// path.
QString roleName(const QAccessibleInterface* iface) {
    return QString::number(static_cast<int>(iface->role()), 16);
}

// Walks the accessible tree under iface; a table is looked into for its first rows only.
void walk(QAccessibleInterface* iface, QAccessibleInterface* parent, const QString& path,
          QStringList& unnamed, int depth = 0) {
    // child() and cellAt() may give null, and an interface turns invalid when its object is gone;
    // both end the branch quietly. The limit of 40 levels keeps a tree that leads back into itself
    // from recursing without end.
    if (!iface || !iface->isValid() || depth > 40) return;
    const QString name = iface->text(QAccessible::Name);
    // The path collects the names from the window downwards, so an unnamed control can be located
    // by its named ancestors.
    const QString here = path + QStringLiteral("/") +
                         (name.isEmpty() ? QStringLiteral("<role %1>").arg(roleName(iface)) : name);
    // A name made of blanks only counts as missing, since a screen reader would have nothing to
    // say.
    if (name.trimmed().isEmpty() && mustBeNamed(iface, parent)) unnamed << here;
    if (QAccessibleTableInterface* table = iface->tableInterface()) {
        // The column count comes from the accessible table, not from the model, so the comparison
        // below can tell when the two disagree. Three rows are enough, as the cells of a column
        // are named in the same way from row to row.
        const int columns = table->columnCount();
        const int rows = std::min(table->rowCount(), 3);
        // Hidden columns (the id) are no columns of the table.
        if (auto* view = qobject_cast<QTableView*>(iface->object()); view && view->model()) {
            // A model of four columns with one hidden has to expose three. A mismatch goes into
            // the same list as the missing names and so fails the same check. Tables that do not
            // belong to a QTableView skip this comparison.
            int shown = 0;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                shown += !view->isColumnHidden(c);
            if (shown != columns)
                unnamed
                    << here +
                           QStringLiteral(" exposes %1 columns, %2 shown").arg(columns).arg(shown);
        }
        // Cells are fetched by row and column: a table of 3 columns and 500 rows costs 9 visits
        // here, not 1500.
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                walk(table->cellAt(r, c), iface, here, unnamed, depth + 1);
        // The header cells come first among the children.
        for (int i = 0; i < std::min(iface->childCount(), columns); ++i)
            walk(iface->child(i), iface, here, unnamed, depth + 1);
        // Without this return the general loop below would go through every child of the table,
        // all its cells included.
        return;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), iface, here, unnamed, depth + 1);
}

// The walk starts at the window itself, so a window or dialog without a title is reported as well.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    walk(QAccessible::queryAccessibleInterface(window), nullptr, QString(), unnamed);
    return unnamed;
}

// The accessible interface of a widget's descendant named `name` with that role.
QAccessibleInterface* findAccessible(QAccessibleInterface* iface, QAccessible::Role role,
                                     const QString& name, int depth = 0) {
    // Depth first, and the first match wins. Null means that nothing matched within 40 levels.
    if (!iface || depth > 40) return nullptr;
    if (iface->role() == role && iface->text(QAccessible::Name) == name) return iface;
    // A table can be found itself, because role and name are compared before this line, but its
    // cells are not searched.
    if (iface->tableInterface()) return nullptr;
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* f = findAccessible(iface->child(i), role, name, depth + 1))
            return f;
    return nullptr;
}

}  // namespace

class LayoutGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void mainWindowAndChildScreens();
    void dialogsOfTheMasterData();
    void qtDialogsSpeakChinese();
    void statusPanesReadTheirValues();
    void rightsCheckCellsToggleThroughAccessibility();
    void colourSwitchRunsOnAnAccessibleToggle();
    void comboBoxesKeepTheirCaptionsAsNames();
    void enterOnTheLastFieldLandsOnSave();
    void refreshKeepsTheRowAndRefitsColumns();
    void documentToolBarReadsInOrderAndShowsWhole();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) { return gui_.one(sql); }
    framework::AppContext& ctx() { return gui_.app().context(); }
    // The viewport, not the MDI area itself, is the room child screens can use. It is given in
    // global coordinates, as cutOff() expects, and worked out anew on each call.
    QRect mdiArea() const {
        QWidget* viewport = main_->mdiArea()->viewport();
        return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    }
    // Only the navigation caption selects the screen; the class name is not used.
    QWidget* open(const QString& item, const std::string&) { return gui_.open(item); }
    // Closing goes by class name. The wait keeps the event loop running until the main window no
    // longer lists the screen, so that the next open() does not meet the old one.
    void close(QWidget* child, const std::string& cls) {
        main_->closeScreen(cls);
        QTRY_VERIFY(!main_->screenWindow(cls));
        Q_UNUSED(child);
    }
    // Checks a window against the screen and the accessibility rules, and pictures it.
    void inspect(QWidget* window, const QRect& area, const QString& name) {
        // Pending layout and paint events run first, otherwise positions and sizes could be those
        // from before the window was shown or its page changed.
        QApplication::processEvents();
        // The picture comes before the checks, since a failed check leaves the function: this way
        // there is a picture of the faulty window too.
        picture(window, name);
        const QStringList cut = cutOff(window, area);
        QVERIFY2(cut.isEmpty(), qPrintable(name + QStringLiteral(": ") + cut.join("; ")));
        const QStringList unnamed = unnamedControls(window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(name + QStringLiteral(": ") + unnamed.join("; ")));
    }
    // Enter in the last field of the page moves the focus to 保存 and saves nothing.
    void enterFromTheLastFieldReachesSave(framework::EditorDialog* editor, const std::string& cls) {
        // QApplication::focusWidget() only tells of the active window, so the focus checks below
        // need the editor to be active.
        editor->activateWindow();
        QTRY_VERIFY(editor->isActiveWindow());
        QWidget* last = nullptr;
        // The focus chain is a ring that leads back to the editor, which ends the loop; the last
        // widget to pass the filter is the last field. Fields on a hidden tab page, disabled ones
        // and widgets outside the page drop out. A widget with a focus proxy is left out because
        // setFocus() would go to the proxy and the comparison below would fail.
        for (QWidget* w = editor->nextInFocusChain(); w && w != editor; w = w->nextInFocusChain())
            if (editor->page()->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                w->isVisibleTo(editor) && w->isEnabled() && !w->focusProxy())
                last = w;
        QVERIFY2(last, cls.c_str());
        last->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), last);
        QTest::keyClick(last, Qt::Key_Return);
        QVERIFY2(QApplication::focusWidget() == editor->saveButton(),
                 qPrintable(QString::fromStdString(cls) + ": " + describe(last) + " -> " +
                            (QApplication::focusWidget() ? describe(QApplication::focusWidget())
                                                         : QStringLiteral("nothing"))));
        // Enter must not have pressed the button it reached: an editor that saved or closed would
        // no longer be visible.
        QVERIFY(editor->isVisible());
    }
    // A modal screen shown without its modal loop, inspected and closed again.
    void inspectDialog(const std::string& cls, const std::string& mode,
                       const std::string& pick = {},
                       const std::function<void(QWidget*)>& more = {}) {
        // Both values are set each time, also to empty ones: the state outlives the dialog, and a
        // new record would otherwise start with the pick of the dialog before it. They have to be
        // in place before the model is created and FormShow() runs.
        ctx().state.EditMode = mode;
        ctx().state.PickResult = pick;
        std::unique_ptr<framework::ScreenModel> model = framework::CreateScreen(cls, ctx());
        QVERIFY2(model, cls.c_str());
        model->FormShow();
        // The window works on the model by reference. It is declared after the model and therefore
        // destroyed before it, also when a failed check leaves the function early.
        std::unique_ptr<QWidget> window(framework::CreateScreenWindow(*model, main_));
        QVERIFY2(window, cls.c_str());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect screen = window->screen()->availableGeometry();
        // The picture is named after class and mode, as in "TFkhEdit-修改", or after the class alone
        // when the mode is empty. A second call with the same pair overwrites the first picture.
        inspect(window.get(), screen,
                QString::fromStdString(cls) +
                    (mode.empty() ? QString() : "-" + QString::fromStdString(mode)));
        // inspect() judged the controls inside the window; here the whole frame, title bar
        // included, has to fit on the screen.
        QVERIFY2(screen.contains(window->frameGeometry()), cls.c_str());
        if (auto* editor = qobject_cast<framework::EditorDialog*>(window.get()))
            enterFromTheLastFieldReachesSave(editor, cls);
        // The extra checks come last, while the window is still open. By then an editor has been
        // through the Enter check, so its focus is no longer where it was on opening.
        if (more) more(window.get());
        window.reset();
    }

    test::GuiFixture gui_;
    // Borrowed from gui_ and null until initTestCase() has opened the main window; the tests use
    // it without asking.
    shell::MainFrameWindow* main_ = nullptr;
};

void LayoutGuiTest::initTestCase() {
    // Checked before anything else, because every later statement about cut-off controls is only
    // worth something on a screen of this size.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(),
             QSize(kScreenWidth, kScreenHeight));
    state::useFastPasswordHashing(true);
    // Later tests count on these rows. The company name appears in the status bar; K01 to K04 give
    // the customer list a third row, K03; W001 and Y001 are joined in the single wxdzb row whose
    // dialog is opened; u1 gets the same rights as admin, less those whose qxid begins with 0, all
    // set to 0. Whoever changes a row here has to look for its code or name in the tests below.
    QVERIFY(gui_.start({
        "update xtsz set xmz='恒昌针织服装有限公司' where xmm='单位名称'",
        "insert into khda (khbm, khmc, khdz, khdybm, khdyywy, sfty) values ('K01', "
        "'东方贸易', '上海市浦东新区', '外贸部', '张三', 0)",
        "insert into khda (khbm, khmc, sfty) values ('K02', '西湖服饰', 1)",
        "insert into khda (khbm, khmc, sfty) values ('K03', '南山商贸', 0)",
        "insert into khda (khbm, khmc, sfty) values ('K04', '北辰公司', 0)",
        "insert into gysda (gysbm, gysmc, sfty) values ('G01', '华纺纱厂', 0)",
        "insert into chfl (flbm, flmc, ffl, lx) values ('01', '面料', '', '经销面料')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('02', '外协布', '', '外协面料')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('03', '纱线', '', '棉纱')",
        "insert into clda (clbm, clmc, clgg, dylx, clddbm, dw, sfct) values ('F001', "
        "'汗布', '180g', '经销面料', '01', '米', 1)",
        "insert into clda (clbm, clmc, clgg, dylx, clddbm, dw) values ('W001', "
        "'外协平纹', '180g', '外协面料', '02', '公斤')",
        "insert into clda (clbm, clmc, clgg, dylx, clddbm, dw) values ('Y001', "
        "'精梳棉纱', '32S', '棉纱', '03', '公斤')",
        "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1.05, 100)",
        "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'XL', 0)",
        "insert into ewbda (ewbfl, ewbda, sh, sfys) values ('颜色', '大红', 'R01', 1)",
        "insert into lcda (lcda) values ('裁剪')",
        "insert into yhb (yhbm, yhxm, yhmm) values ('u1', '李四', '')",
        "insert into yhqx (yhid, qxid, sfqx) select 'u1', qxid, 0 from yhqx "
        "where yhid='admin' and qxid not like '0%'",
    }));
    // The login window is pictured and checked before admin logs in.
    test::whenShown<shell::LoginWindow>([](shell::LoginWindow* login) {
        const QRect screen = login->screen()->availableGeometry();
        picture(login, QStringLiteral("TFLogin"));
        QVERIFY(screen.contains(login->frameGeometry()));
        const QStringList unnamed = unnamedControls(login);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
        // The click comes last because it completes the login that runLogin() below is waiting
        // for; after it the window can no longer be examined.
        QTest::mouseClick(login->loginArea(), Qt::LeftButton);
    });
    QVERIFY(gui_.app().runLogin());
    QVERIFY(gui_.openMainWindow());
    main_ = gui_.main();
    // The window system may apply the maximised size only after the window is shown, so the size
    // is polled.
    QTRY_COMPARE(main_->frameGeometry().size(), QSize(kScreenWidth, kScreenHeight));
}

void LayoutGuiTest::mainWindowAndChildScreens() {
    // The origin is 0,0 because main() places the offscreen screen there.
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    inspect(main_, screen, QStringLiteral("TFMain"));

    // Every item of the navigation whose screen is built: child screens inside the frame,
    // dialogs on their own.
    test::Messages messages;
    int opened = 0;
    for (const shell::NavigationGroup& group : main_->navigationBar()->groups()) {
        for (const std::string& caption : group.items) {
            const shell::NavigationTarget* target = shell::FindNavigationTarget(caption);
            // Captions without a target, or whose screen is not registered, are skipped. A screen
            // is thus covered as soon as it is registered, with no change here.
            if (!target || !framework::IsScreenRegistered(target->screenClass)) continue;
            const QString item = QString::fromStdString(caption);
            const std::string cls = target->screenClass;
            if (target->kind == shell::OpenKind::Modal) {
                // Clicking a modal item does not return until the dialog is closed, so the checks
                // are handed over beforehand and run while it is open. The flag proves afterwards
                // that they ran at all.
                bool shown = false;
                test::whenShown<framework::ScreenDialog>([&](framework::ScreenDialog* d) {
                    shown = true;
                    inspect(d, d->screen()->availableGeometry(), item);
                    // reject() is virtual, and a dialog may answer it by staying open; done() then
                    // ends its loop so that the click above can return.
                    d->reject();
                    if (d->isVisible()) d->done(QDialog::Rejected);
                });
                QVERIFY(gui_.click(item));
                QVERIFY2(shown, qPrintable(item));
                ++opened;
                continue;
            }
            QWidget* child = gui_.open(item);
            QVERIFY2(child, qPrintable(item));
            QTRY_VERIFY(child->isVisible());
            ++opened;
            // A screen with a FabricGrid is pictured with its first row clicked. visualRect() is
            // relative to the viewport, so the click goes to the viewport and not to the view.
            if (auto* fabrics =
                    child->findChild<framework::DataGrid*>(QStringLiteral("FabricGrid")))
                QTest::mouseClick(
                    fabrics->view()->viewport(), Qt::LeftButton, {},
                    fabrics->view()->visualRect(fabrics->model()->index(0, 0)).center());
            // This takes the picture, checks the frame's own controls and looks for missing names
            // down into the child screen. Positions inside the child are not covered, because
            // cutOff() treats the MDI viewport as scrollable; hence the second check below.
            inspect(main_, screen, item);
            // The child screen within the frame's area for child screens.
            const QStringList cut = cutOff(child, mdiArea());
            QVERIFY2(cut.isEmpty(), qPrintable(item + ": " + cut.join("; ")));
            // The walk reaches into the child screen: its tool buttons are found by captions.
            if (qobject_cast<framework::ListWindow*>(child))
                QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(main_),
                                       QAccessible::PushButton, QStringLiteral("刷新")));
            // Further pages (权限设置).
            if (auto* tabs = child->findChild<QTabWidget*>(); tabs && tabs->parent() == child) {
                // Page 0 was checked above, so the loop starts at 1 and its first picture ends in
                // "-2". Controls on a page not in front are invisible and skipped by cutOff(),
                // which is why each page is brought forward and checked again.
                for (int i = 1; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    inspect(main_, screen, item + "-" + QString::number(i + 1));
                    const QStringList cut2 = cutOff(child, mdiArea());
                    QVERIFY2(cut2.isEmpty(), qPrintable(cut2.join("; ")));
                }
            }
            close(child, cls);
        }
    }
    // Keeps the test from passing when the loop skipped nearly everything, for example because
    // screens are no longer registered.
    QVERIFY(opened >= 10);
    // Order entry opened on a database without orders says so; nothing else may speak.
    QStringList said = messages.take();
    said.removeIf(
        [](const QString& m) { return m.endsWith(QStringLiteral("未找到对应的单据！")); });
    QCOMPARE(said.join(QStringLiteral(" | ")), QString());
}

void LayoutGuiTest::dialogsOfTheMasterData() {
    test::Messages messages;
    inspectDialog("TFkhEdit", "新增");
    // Customers are picked by their code. The material and fabric reference dialogs further down
    // take the id column, which is read back from the database because the inserts did not set it.
    inspectDialog("TFkhEdit", "修改", "K01");
    inspectDialog("TFgysEdit", "新增");
    inspectDialog("TFkhdasel", "", "");
    inspectDialog("TFgysdasel", "", "");
    inspectDialog("TFchfledit", "");
    inspectDialog("TFcldaEdit", "新增");
    inspectDialog("TFcldaEdit", "修改", one("select id from clda where clbm='W001'"));
    inspectDialog("TFcldasel", "", "");
    inspectDialog("TFewbEdit", "新增");
    inspectDialog("TFlcdaEdit", "新增");
    inspectDialog("TFxtsz", "");
    // 修改 shows both material boxes as code, "/" and name.
    inspectDialog("TFwxdzbEdit", "修改", one("select id from wxdzb"), [](QWidget* w) {
        auto* d = qobject_cast<masterdata::FabricReferenceEditWindow*>(w);
        QVERIFY(d);
        QCOMPARE(d->fabricBox()->lineEdit()->text(), QStringLiteral("W001/外协平纹"));
        QCOMPARE(d->yarnBox()->lineEdit()->text(), QStringLiteral("Y001/精梳棉纱"));
    });
    {
        // This screen takes the user as an extra argument, which CreateScreen() has no place for,
        // so it is built directly. The window is declared after the model and goes first at the
        // end of the block.
        shell::TFCpass cpass(ctx(), "admin");
        cpass.FormShow();
        std::unique_ptr<QWidget> w(framework::CreateScreenWindow(cpass, main_));
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        inspect(w.get(), w->screen()->availableGeometry(), QStringLiteral("TFCpass"));
    }
    QCOMPARE(messages.take().join(QStringLiteral(" | ")), QString());
}

void LayoutGuiTest::qtDialogsSpeakChinese() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("友情提示"), QStringLiteral("确认？"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No,
                    main_);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    picture(&box, QStringLiteral("QMessageBox"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // A translated caption may carry its shortcut in brackets: "是(&Y)" becomes "是(Y)" without the
    // "&", and only the first character is compared.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&').left(1), QStringLiteral("是"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove('&').left(1), QStringLiteral("否"));
    QVERIFY2(!box.button(QMessageBox::Ok)->text().contains(QStringLiteral("OK")),
             qPrintable(box.button(QMessageBox::Ok)->text()));
    box.close();

    // The save dialog of 输出, as Qt draws it.
    QFileDialog files(main_, QString(), gui_.folder());
    // Must be set before show(): a native dialog would belong to the system, with no child widgets
    // to read and no text from Qt's translations.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    files.show();
    QVERIFY(QTest::qWaitForWindowExposed(&files));
    picture(&files, QStringLiteral("QFileDialog"));
    QStringList labels;
    for (QLabel* l : files.findChildren<QLabel*>()) labels << l->text();
    for (QAbstractButton* b : files.findChildren<QAbstractButton*>()) labels << b->text();
    const QString all = labels.join(QStringLiteral("|"));
    // The English captions are compared with whole entries of the list, whereas the Chinese ones
    // below are searched for as parts of the joined text, so that a colon or shortcut after them
    // does no harm.
    for (const char* english : {"Look in:", "File name:", "Save", "Cancel"})
        QVERIFY2(!labels.contains(QString::fromLatin1(english)), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("文件名")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("取消")), qPrintable(all));
    files.close();
}

void LayoutGuiTest::statusPanesReadTheirValues() {
    // Asks for the name a screen reader would speak, which has to contain the value of the pane
    // and not just its heading.
    auto name = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(main_->operatorPane()), QStringLiteral("操作员：admin/系统管理员"));
    QCOMPARE(name(main_->companyPane()), QStringLiteral("单位名称：恒昌针织服装有限公司"));
    // Only the beginning is compared, as the rest moves with the clock. It is polled because the
    // text need not be there at once.
    QTRY_VERIFY(name(main_->clockPane()).startsWith(QStringLiteral("时间：20")));
}

void LayoutGuiTest::rightsCheckCellsToggleThroughAccessibility() {
    QWidget* child = open(QStringLiteral("权限设置"), "TFqxsz");
    QVERIFY(child);
    auto* tabs = child->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    auto* box = child->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    QVERIFY(box);
    // The list is opened and closed before its entries are read, as a person would do it; a box
    // that fills itself on opening has its entries from here on.
    box->showPopup();
    box->hidePopup();
    const int u1 = box->findText(QStringLiteral("u1/李四"));
    QVERIFY(u1 >= 0);
    box->setCurrentIndex(u1);
    child->findChild<QPushButton*>(QStringLiteral("BtnShowRights"))->click();
    auto* grid = child->findChild<framework::DataGrid*>(QStringLiteral("RightsGrid"));
    QVERIFY(grid);
    // The test works on row 1, so a grid with a single row would not do.
    QVERIFY(grid->model()->rowCount() > 2);

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    QAccessibleTableInterface* t = table->tableInterface();
    QVERIFY(t);
    // Columns are counted as a person sees them, without hidden ones, so index 2 is the third
    // visible column.
    QCOMPARE(t->columnCount(), 3);
    QCOMPARE(t->columnDescription(2), QStringLiteral("查看"));
    QAccessibleInterface* cell = t->cellAt(1, 2);
    QVERIFY(cell);
    // A check cell has no text of its own, so it has to answer with the heading of its column.
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("查看"));
    QVERIFY(cell->state().checkable);
    QVERIFY(!cell->state().checked);
    QAccessibleActionInterface* actions = cell->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // The same as a click: ticked, and written through the view for that right alone.
    const QString right = t->cellAt(1, 0)->text(QAccessible::Name);
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(cell->state().checked);  // the click's work runs from the event loop
    // All rights of u1 were inserted as 0, so a count of 1 means that this toggle wrote one row
    // and no other. The next query makes sure that it is the row of the toggled right.
    QCOMPARE(one("select count(*) from yhqx where yhid='u1' and sfqx=1"), std::string("1"));
    QCOMPARE(one("select sfqx from yhqx where yhid='u1' and qxid='" + right.toStdString() + "'"),
             std::string("1"));
    // The second toggle has to take the right back, which also brings u1 to a count of 0 again
    // before 全选 is tried.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QTRY_VERIFY(!cell->state().checked);
    QCOMPARE(one("select count(*) from yhqx where yhid='u1' and sfqx=1"), std::string("0"));

    // 全选 through its accessible Toggle grants every right, as its click does.
    auto* all = child->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    QAccessibleInterface* allIface = QAccessible::queryAccessibleInterface(all);
    allIface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Counts the rights still at 0, which must fall to none. The write is polled, like the cell's
    // state above.
    QTRY_COMPARE(one("select count(*) from yhqx where yhid='u1' and sfqx=0"), std::string("0"));
    close(child, "TFqxsz");
}

void LayoutGuiTest::colourSwitchRunsOnAnAccessibleToggle() {
    ctx().state.EditMode = "新增";
    std::unique_ptr<framework::ScreenModel> model = framework::CreateScreen("TFewbEdit", ctx());
    model->FormShow();
    std::unique_ptr<QWidget> w(framework::CreateScreenWindow(*model, main_));
    auto* d = qobject_cast<masterdata::MatrixTitleEditWindow*>(w.get());
    QVERIFY(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QAccessibleInterface* colour = QAccessible::queryAccessibleInterface(d->colourBox());
    // Qt's own button interface answers a toggle with QAbstractButton::toggle(), which emits
    // toggled() but not clicked(). The changes checked below therefore have to come about without
    // a mouse click.
    colour->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(d->colourBox()->isChecked());
    QCOMPARE(d->categoryBox()->text(), QStringLiteral("颜色"));
    QVERIFY(!d->categoryBox()->isEnabled());
    QVERIFY(d->colourGroup()->isVisibleTo(d));
    // Toggled back, the category box must be open to typing again; its text is not compared.
    colour->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!d->colourBox()->isChecked());
    QVERIFY(d->categoryBox()->isEnabled());
}

void LayoutGuiTest::comboBoxesKeepTheirCaptionsAsNames() {
    struct Case {
        const char* cls;
        const char* caption;
    };
    for (const Case& c : {Case{"TFchfledit", "类型"}, Case{"TFcldaEdit", "大类名称"}}) {
        ctx().state.EditMode = "新增";
        ctx().state.PickResult.clear();
        std::unique_ptr<framework::ScreenModel> model = framework::CreateScreen(c.cls, ctx());
        model->FormShow();
        std::unique_ptr<QWidget> w(framework::CreateScreenWindow(*model, main_));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QString caption = QString::fromUtf8(c.caption);
        QComboBox* box = nullptr;
        // The box is looked up by its accessible name, the very property under test, so a box
        // without its caption already fails here.
        for (QComboBox* b : w->findChildren<QComboBox*>())
            if (b->accessibleName() == caption) box = b;
        QVERIFY2(box, c.caption);
        // Enabled by hand, so that the test does not depend on whether the screen has locked the
        // box at this point.
        box->setEnabled(true);
        box->showPopup();
        box->hidePopup();
        QVERIFY(box->count() > 0);
        // With an entry chosen, caption and current text are two different things: an interface
        // that offered the entry as the name would fail the next comparison.
        box->setCurrentIndex(box->count() - 1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(iface->text(QAccessible::Name), caption);
        QCOMPARE(iface->text(QAccessible::Value), box->currentText());
        QVERIFY(findAccessible(QAccessible::queryAccessibleInterface(w.get()),
                               QAccessible::ComboBox, caption));
    }
}

void LayoutGuiTest::enterOnTheLastFieldLandsOnSave() {
    test::Messages messages;
    // Compared inside the dialog after Enter and once more after it has closed, so neither Enter
    // nor 取消 can have stored K09 unnoticed.
    const std::string before = one("select count(*) from khda");
    bool edited = false;
    // Registered before the add button is clicked, because the click does not return until the
    // dialog is closed.
    test::whenShown<masterdata::PartyEditWindow>([&](masterdata::PartyEditWindow* d) {
        edited = true;
        QTRY_VERIFY(d->isActiveWindow());
        d->box("khbm")->setText(QStringLiteral("K09"));
        d->box("khmc")->setText(QStringLiteral("回车测试"));
        d->stoppedBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->stoppedBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->saveButton()));
        QCOMPARE(one("select count(*) from khda"), before);  // not saved
        // Also when the page's own tab follows in the tab order (as the acceptance walk saw).
        QWidget::setTabOrder(d->stoppedBox(), d->tabs()->tabBar());
        d->stoppedBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->stoppedBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->saveButton()));
        // From a box in the middle Enter moves on by one, as Tab does.
        d->box("khbm")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(d->box("khbm"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->box("khmc")));
        // Ends the dialog, and with it the click on the add button that is still waiting below.
        d->cancelButton()->click();
    });
    QWidget* child = open(QStringLiteral("客户档案"), "TFkhEditlb");
    auto* list = qobject_cast<framework::ListWindow*>(child);
    QVERIFY(list);
    list->toolBar()->button(framework::TFBaseEditlb::kAdd)->click();
    QVERIFY(edited);
    QCOMPARE(one("select count(*) from khda"), before);
    close(child, "TFkhEditlb");
}

void LayoutGuiTest::refreshKeepsTheRowAndRefitsColumns() {
    QWidget* child = open(QStringLiteral("客户档案"), "TFkhEditlb");
    auto* list = qobject_cast<framework::ListWindow*>(child);
    QVERIFY(list);
    framework::DataGrid* grid = list->grid();
    const int name = grid->columnOf("客户名称");
    const int address = grid->columnOf("客户地址");
    // The hidden id is no table column; 是否停用 is a check box nobody ticks in the list.
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(grid->view())->tableInterface();
    for (int c = 0; c < table->columnCount(); ++c)
        QVERIFY(table->columnDescription(c) != QStringLiteral("id"));
    const int stopped = grid->columnOf("是否停用");
    QVERIFY(grid->model()->data(grid->model()->index(1, stopped), Qt::CheckStateRole).isValid());
    QVERIFY(grid->model()->data(grid->model()->index(1, stopped), Qt::DisplayRole).isNull());
    QVERIFY(!(grid->model()->flags(grid->model()->index(1, stopped)) & Qt::ItemIsUserCheckable));

    // The person widened the address column; the name column is fitted.
    grid->view()->horizontalHeader()->resizeSection(address, 333);
    grid->view()->setCurrentIndex(grid->model()->index(2, name));
    // The focus is told to a screen reader by the cell's place among the visible columns (the
    // id is hidden), which names the focused customer, not its neighbour.
    QAccessibleInterface* focused =
        QAccessible::queryAccessibleInterface(grid->view())
            ->child(framework::GridAccessibleChild(grid->view(), grid->view()->currentIndex()));
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("南山商贸"));
    QCOMPARE(grid->currentRow(), 2);
    {
        const std::filesystem::path folder = gui_.folder().toStdString();
        auto conn = state::openDatabase((folder / "korvell.db").string(), "", folder, true);
        conn->exec(
            "update khda set khmc='一个名字很长很长很长很长很长很长的客户公司' where "
            "khbm='K01'");
    }
    list->toolBar()->button(framework::TFBaseEditlb::kRefresh)->click();
    QCOMPARE(grid->currentRow(), 2);
    const QString longName = grid->model()->displayText(0, name);
    QVERIFY(grid->columnWidth(name) >= grid->view()->fontMetrics().horizontalAdvance(longName));
    QCOMPARE(grid->columnWidth(address), 333);

    // 删除, then 取消: the same row stays focused, so 删除 again asks about that customer.
    test::whenShown<QMessageBox>([](QMessageBox* box) {
        QCOMPARE(box->text(), QStringLiteral("您是否确认删除这个客户？"));
        box->button(QMessageBox::Cancel)->click();
    });
    list->toolBar()->button(framework::TFBaseEditlb::kDelete)->click();
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(grid->model()->displayText(2, grid->columnOf("客户编码")), QStringLiteral("K03"));
    close(child, "TFkhEditlb");
}

// The order screen's tool bar reads, row after row, in the document bar's order, and every
// command and the number search show beside the side panels (none in the overflow menu).
void LayoutGuiTest::documentToolBarReadsInOrderAndShowsWhole() {
    test::Messages messages;
    auto* entry = qobject_cast<orders::OrderEntryWindow*>(open(QStringLiteral("订单录入"), ""));
    QVERIFY(entry);
    entry->parentWidget()->showMaximized();
    QApplication::processEvents();
    // Row after row ("/" between them), "|" for a separator shown.
    QStringList read, hidden;
    for (QToolBar* row : entry->toolBar()->findChildren<QToolBar*>()) {
        if (!read.isEmpty()) read << QStringLiteral("/");
        for (QAction* a : row->actions()) {
            QWidget* w = row->widgetForAction(a);
            if (!a->isVisible() || !w) continue;
            QString text = QStringLiteral("|");
            if (auto* b = qobject_cast<QToolButton*>(w))
                text = b->text();
            else if (!a->isSeparator())
                text = QStringLiteral("查找");
            if (!w->isVisible()) hidden << text;
            read << text;
        }
    }
    QCOMPARE(read.join(QLatin1Char(' ')),
             QStringLiteral("打印 预览 | 新单 复制新单 删除 修改 保存 放弃 审核 / "
                            "弃审 流程 | 首张 上张 下张 末张 | 退出 查找"));
    QCOMPARE(hidden, QStringList());
    picture(main_, QStringLiteral("订单录入-tool-bar"));
    close(entry, "TFddlr");
    messages.take();
}

void LayoutGuiTest::cleanupTestCase() {
    gui_.finish();
}

// A 1024 × 768 screen: what fits an office's screen is checked here.
int main(int argc, char** argv) {
    QTemporaryDir config;
    test::UseOfficeScreen(config, kScreenWidth, kScreenHeight);
    QApplication app(argc, argv);
    LayoutGuiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "layout_gui_test.moc"
