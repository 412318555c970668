// The program's windows driven as a person drives them: log in, look at the main window, open
// a list through the navigation, close with the exit question.

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

#include "db/query.h"
#include "shell/login_window.h"
#include "shell/splash_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A stand-in for the customer list: the bare list base over V_khda under the class the
// navigation opens for "客户档案", so that the base's own buttons are checked apart from the
// customer screen.
class CustomerListStandIn : public framework::TFBaseEditlb {
  public:
    using TFBaseEditlb::TFBaseEditlb;
    std::string screenClass() const override { return "TFkhEditlb"; }
    std::string caption() const override { return "客户档案"; }
    void FormShow() override {
        db::Query& q = QEdit();
        q.close();
        q.clearSql();
        q.addSql("select * from V_khda");
        q.open();
        FormShowBase();
    }
};

// Stand-ins for an editor and a document screen of a later subsystem: only the bases' parts.
class EditorStandIn : public framework::TFBaseEdit {
  public:
    using TFBaseEdit::TFBaseEdit;
    std::string screenClass() const override { return "TFtestEdit"; }
    std::string caption() const override { return "编辑"; }
    void BtnSaveClick() override { ++saves; }
    int saves = 0;
};

class DocumentStandIn : public framework::TFBaseOperation {
  public:
    using TFBaseOperation::TFBaseOperation;
    std::string screenClass() const override { return "TFtestDocument"; }
    std::string caption() const override { return "单据"; }
};

}  // namespace

class ShellGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void loginWithEnterAndTheLoginArea();
    void mainWindowShowsEveryGrantedGroupAndItem();
    void sidePanelsShowTheirRowsAndReadThemOut();
    void navigationByMouseKeysAndScreenReader();
    void listOpensThroughTheNavigationOnce();
    void editorEnterMovesAndEscCancels();
    void documentWindowLayout();
    void gridWritesThroughTheDatasetAndReadsLazily();
    void closingAsksTheExitQuestion();
    void anotherVersionEndsTheStartUp();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void ShellGuiTest::initTestCase() {
    gui_.standIn<CustomerListStandIn, framework::ListWindow, framework::TFBaseEditlb>("TFkhEditlb");
    QVERIFY(gui_.start({"insert into khda (khbm, khmc) values ('K001', '甲客户')",
                        "insert into khda (khbm, khmc) values ('K002', '乙客户')"}));
}

void ShellGuiTest::loginWithEnterAndTheLoginArea() {
    bool checked = false;
    bool cpassSeen = false;
    whenShown<shell::LoginWindow>([&](shell::LoginWindow* login) {
        shot(login, QStringLiteral("login"));
        QCOMPARE(login->windowTitle(), QStringLiteral("登录"));
        QCOMPARE(login->size(), QSize(515, 227));
        QCOMPARE(login->userEdit()->text(), QStringLiteral("admin"));  // from path.ini
        // The fields stand right of the picture's band and below its title, the password under
        // the user, the buttons under both, all inside the window.
        const QRect user = login->userEdit()->geometry();
        const QRect password = login->passwordEdit()->geometry();
        QVERIFY(user.left() > 200 && user.top() > 44);
        QCOMPARE(password.left(), user.left());
        QVERIFY(password.top() > user.bottom());
        QVERIFY(login->loginArea()->geometry().top() > password.bottom());
        QVERIFY(login->exitArea()->geometry().left() > login->loginArea()->geometry().right());
        for (QWidget* w : {static_cast<QWidget*>(login->userEdit()),
                           static_cast<QWidget*>(login->passwordEdit()),
                           static_cast<QWidget*>(login->changePasswordBox()),
                           static_cast<QWidget*>(login->exitArea())})
            QVERIFY(login->rect().contains(w->geometry()));
        QCOMPARE(login->passwordEdit()->echoMode(), QLineEdit::Password);
        // Enter moves through the fields and never logs in.
        login->userEdit()->setFocus();
        QTest::keyClick(login->userEdit(), Qt::Key_Return);
        QCOMPARE(login->focusWidget(), login->passwordEdit());
        QTest::keyClick(login->passwordEdit(), Qt::Key_Return);
        QCOMPARE(login->focusWidget(), login->changePasswordBox());
        QTest::keyClick(login->changePasswordBox(), Qt::Key_Return);
        QCOMPARE(login->focusWidget(), login->userEdit());
        QVERIFY(login->isVisible());
        checked = true;
        // With 改密码 ticked the password dialog comes first; 取消 there still logs in.
        login->changePasswordBox()->setChecked(true);
        whenShown<shell::CpassDialog>([&](shell::CpassDialog* cpass) {
            shot(cpass, QStringLiteral("cpass"));
            QCOMPARE(cpass->windowTitle(), QStringLiteral("设置操作员口令"));
            cpassSeen = true;
            cpass->cancelButton()->click();
        });
        QTest::mouseClick(login->loginArea(), Qt::LeftButton);
    });
    QVERIFY(gui_.app().runLogin());
    QVERIFY(checked);
    QVERIFY(cpassSeen);
    QCOMPARE(gui_.app().state().CurrentUserCode, std::string("admin"));
}

void ShellGuiTest::mainWindowShowsEveryGrantedGroupAndItem() {
    {
        shell::SplashWindow splash;
        QCOMPARE(splash.size(), QSize(400, 300));
        shot(&splash, QStringLiteral("splash"));
    }
    QVERIFY(gui_.openMainWindow(true));
    QCOMPARE(gui_.main()->operatorPane()->text(), QStringLiteral("admin/系统管理员"));

    // Every group and item of the catalogue (admin holds every right), in catalogue order.
    db::Query groups(gui_.app().dm().conn());
    groups.setSql("select qxm, fid from qxml where zid='-1' order by qxid");
    groups.open();
    const auto& shown = gui_.main()->navigationBar()->groups();
    QCOMPARE(static_cast<int>(shown.size()), groups.recordCount());
    int g = 0;
    for (groups.first(); !groups.eof(); groups.next(), ++g) {
        QCOMPARE(qs(shown[g].caption), qs(groups.field("qxm").asString()));
        QVERIFY(gui_.main()->navigationBar()->hasGroupHeader(qs(shown[g].caption)));
        db::Query items(gui_.app().dm().conn());
        items.setSql("select qxm from qxml where zid<>'-1' and fid=" +
                     groups.field("fid").asString() + " order by qxid");
        items.open();
        QStringList expected, actual;
        for (items.first(); !items.eof(); items.next())
            expected << qs(items.field("qxm").asString());
        for (const std::string& item : shown[g].items) {
            actual << qs(item);
            QVERIFY2(gui_.main()->navigationBar()->hasItem(qs(item)), item.c_str());
        }
        QCOMPARE(actual, expected);
    }
    QVERIFY(g > 0);
    shot(gui_.main(), QStringLiteral("main"));
}

// The side panels fill once the main window has been painted; a screen reader reads them as
// tables whose cells are the rows (a value read as "name：value", under its column's caption),
// and a refresh with fewer rows takes the rest away.
void ShellGuiTest::sidePanelsShowTheirRowsAndReadThemOut() {
    auto& model = static_cast<shell::TFMain&>(gui_.main()->screenModel());
    shell::PanelGrid* grid = gui_.main()->statisticsGrid();
    QCOMPARE(grid->accessibleName(), QStringLiteral("项目/金额"));
    // They fill once the window has been painted.
    QTRY_VERIFY(grid->rowCount() > 1);
    QCOMPARE(grid->rowCount(), static_cast<int>(model.statistics.size()));
    QCOMPARE(grid->text(0, 0), qs(model.statistics[0].name));
    QCOMPARE(grid->text(0, 1), qs(model.statistics[0].value));
    QCOMPARE(grid->text(-1, 1), QStringLiteral("金额"));

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    QCOMPARE(cells->rowCount(), grid->rowCount());
    QCOMPARE(cells->columnCount(), 2);
    auto cell = [&](int row, int column) { return cells->cellAt(row, column); };
    auto spoken = [&](int row, int column) {
        QAccessibleInterface* c = cell(row, column);
        return c ? c->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    auto header = [&](int row, int column) {
        const QList<QAccessibleInterface*> h =
            cell(row, column)->tableCellInterface()->columnHeaderCells();
        return h.isEmpty() ? QString() : h.front()->text(QAccessible::Name);
    };
    QCOMPARE(cell(0, 0)->role(), QAccessible::Cell);
    QCOMPARE(header(0, 0), QStringLiteral("项目"));
    QCOMPARE(header(0, 1), QStringLiteral("金额"));
    QCOMPARE(spoken(0, 0), qs(model.statistics[0].name));
    const int lastRow = grid->rowCount() - 1;
    QCOMPARE(spoken(lastRow, 1), qs(model.statistics.back().name) + QStringLiteral("：") +
                                     qs(model.statistics.back().value));
    // Each cell lies where it is painted, the value right of its name, inside the grid.
    const QRect name = cell(0, 0)->rect(), value = cell(0, 1)->rect();
    QVERIFY(!name.isEmpty() && !value.isEmpty());
    QCOMPARE(value.top(), name.top());
    QVERIFY(value.left() > name.left());
    QVERIFY(QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()).contains(value));
    QCOMPARE(table->childAt(value.center().x(), value.center().y()), cell(0, 1));

    grid->setRows({{"", "7"}});
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->text(0, 1), QStringLiteral("7"));
    QCOMPARE(cells->rowCount(), 1);
    QCOMPARE(spoken(0, 0), QStringLiteral("项目"));
    QCOMPARE(spoken(0, 1), QStringLiteral("项目：7"));
    QVERIFY(!cell(1, 0));  // the cells of the rows gone went with them
    QVERIFY(grid->text(1, 0).isEmpty());

    gui_.main()->refreshFromModel();
    QCOMPARE(grid->rowCount(), static_cast<int>(model.statistics.size()));
    QCOMPARE(cells->rowCount(), grid->rowCount());
    QCOMPARE(gui_.main()->warningsGrid()->rowCount(), static_cast<int>(model.warnings.size()));
}

// The navigation: a click on a header closes and opens its group, a click on an item calls
// back, the keys move the current row and press it, and a screen reader finds every header and
// item by its caption, a header with its open or closed state.
void ShellGuiTest::navigationByMouseKeysAndScreenReader() {
    shell::NavigationBar* bar = gui_.main()->navigationBar();
    QWidget* rows = bar->viewport();
    const auto wired = bar->itemClicked;
    const auto rewire = qScopeGuard([&] { bar->itemClicked = wired; });
    QStringList clicked;
    bar->itemClicked = [&clicked](const std::string& caption) { clicked << qs(caption); };
    QVERIFY(bar->groups().size() > 1 && !bar->groups().front().items.empty());
    const QString header = qs(bar->groups()[0].caption);
    const QString second = qs(bar->groups()[1].caption);
    const QString item = qs(bar->groups()[0].items.front());
    bar->scrollToTop();
    auto rectOf = [bar](const QModelIndex& i) { return bar->visualRect(i); };
    const QModelIndex headerRow = bar->groupIndex(header), itemRow = bar->itemIndex(item);
    const QRect secondOpen = rectOf(bar->groupIndex(second));

    // Mouse: the header closes its group (the next header moves up) and opens it again.
    QTest::mouseClick(rows, Qt::LeftButton, {}, rectOf(headerRow).center());
    QVERIFY(!bar->isExpanded(0));
    QVERIFY(rectOf(itemRow).isEmpty());
    QVERIFY(rectOf(bar->groupIndex(second)).top() < secondOpen.top());
    QTest::mouseClick(rows, Qt::LeftButton, {}, rectOf(headerRow).center());
    QVERIFY(bar->isExpanded(0));
    QCOMPARE(rectOf(bar->groupIndex(second)), secondOpen);
    // A press let go elsewhere does nothing; a click on an item calls back with its caption.
    QTest::mousePress(rows, Qt::LeftButton, {}, rectOf(itemRow).center());
    QTest::mouseRelease(rows, Qt::LeftButton, {}, secondOpen.center());
    QVERIFY(clicked.isEmpty());
    QVERIFY(bar->isExpanded(1));
    QTest::mouseClick(rows, Qt::LeftButton, {}, rectOf(itemRow).center());
    QCOMPARE(clicked, QStringList{item});

    // Screen reader: the navigation is a tree whose rows are the headers and items in order,
    // by caption; a header says whether its group is open.
    QAccessibleInterface* nav = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(nav && nav->tableInterface());
    QCOMPARE(nav->role(), QAccessible::Tree);
    QCOMPARE(nav->text(QAccessible::Name), QStringLiteral("导航"));
    int entries = 0;
    for (const shell::NavigationGroup& g : bar->groups())
        entries += 1 + static_cast<int>(g.items.size());
    QAccessibleTableInterface* tree = nav->tableInterface();
    QCOMPARE(tree->rowCount(), entries);
    QAccessibleInterface* head = tree->cellAt(0, 0);
    QAccessibleInterface* first = tree->cellAt(1, 0);
    QCOMPARE(head->text(QAccessible::Name), header);
    QCOMPARE(first->text(QAccessible::Name), item);
    QCOMPARE(first->role(), QAccessible::TreeItem);
    QVERIFY(head->state().expandable && head->state().expanded);
    const QRect at = first->rect();
    QVERIFY(!at.isEmpty());
    QCOMPARE(nav->childAt(at.center().x(), at.center().y())->text(QAccessible::Name), item);

    // Keys: the first header takes the focus, Down goes to the first item, Space presses it,
    // Enter on a header closes its group, and Down then skips the hidden items.
    gui_.main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(gui_.main()));
    bar->clearFocus();
    bar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar->hasFocus());
    bar->setCurrentIndex(headerRow);
    QTest::keyClick(bar, Qt::Key_Down);
    QCOMPARE(bar->currentIndex(), itemRow);
    QTest::keyClick(bar, Qt::Key_Space);
    QCOMPARE(clicked.size(), 2);
    // Closing the group of the current item makes its header current.
    bar->setExpanded(0, false);
    QCOMPARE(bar->currentIndex(), headerRow);
    bar->setExpanded(0, true);
    QTest::keyClick(bar, Qt::Key_Return);
    QVERIFY(!bar->isExpanded(0));
    QVERIFY(!tree->cellAt(0, 0)->state().expanded);
    QCOMPARE(tree->rowCount(), entries - static_cast<int>(bar->groups()[0].items.size()));
    QTest::keyClick(bar, Qt::Key_Down);
    QCOMPARE(bar->currentIndex(), bar->groupIndex(second));
    QTest::keyClick(bar, Qt::Key_Up);
    QCOMPARE(bar->currentIndex(), headerRow);
    QTest::keyClick(bar, Qt::Key_Space);
    QVERIFY(bar->isExpanded(0));
    QCOMPARE(clicked.size(), 2);
}

void ShellGuiTest::listOpensThroughTheNavigationOnce() {
    // On the smallest screen the office has, every command of a list's bar fits.
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    // A click of the mouse on the item opens its screen.
    shell::NavigationBar* bar = gui_.main()->navigationBar();
    const QModelIndex customers = bar->itemIndex(QStringLiteral("客户档案"));
    QVERIFY(customers.isValid());
    auto clickItem = [bar, customers] {
        bar->scrollTo(customers);
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualRect(customers).center());
    };
    clickItem();
    auto* list = qobject_cast<framework::ListWindow*>(gui_.main()->screenWindow("TFkhEditlb"));
    QVERIFY(list);
    QCOMPARE(gui_.main()->mdiArea()->subWindowList().size(), 1);
    QVERIFY(gui_.main()->mdiArea()->subWindowList().front()->isMaximized());

    // The grid shows the view's columns under its aliases, "id" hidden, and both rows.
    framework::DataGrid* grid = list->grid();
    QTRY_VERIFY(grid->isVisible());
    const int id = grid->columnOf("id");
    QVERIFY(id >= 0);
    QVERIFY(grid->isColumnHidden(id));
    const int name = grid->columnOf("客户名称");
    QVERIFY(name >= 0);
    QVERIFY(!grid->isColumnHidden(name));
    QCOMPARE(grid->model()->rowCount(), 2);
    QStringList captions;
    for (const char* name :
         {"BtnAdd", "BtnModify", "BtnDelete", "BtnRefresh", "BtnExport", "BtnPrint", "BtnExit"}) {
        QToolButton* b = list->toolBar()->button(name);
        QVERIFY2(b && b->isVisible(), name);
        QCOMPARE(b->size(), QSize(60, 40));
        captions << b->text();
    }
    QCOMPARE(captions, (QStringList{"增加", "修改", "删除", "刷新", "输出", "打印", "退出"}));
    shot(gui_.main(), QStringLiteral("main_with_list"));

    // A second click brings the same screen forward; 刷新 keeps the columns.
    clickItem();
    QCOMPARE(gui_.main()->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(gui_.main()->screenWindow("TFkhEditlb"), static_cast<QWidget*>(list));
    list->toolBar()->button(framework::TFBaseEditlb::kRefresh)->click();
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
    QCOMPARE(grid->model()->rowCount(), 2);

    // 输出 asks for a file name and writes the list as an Excel 97-2003 workbook.
    const QString typed = QDir(gui_.folder()).filePath(QStringLiteral("客户"));
    whenShown<QFileDialog>([&](QFileDialog* d) {
        QCOMPARE(d->nameFilters(),
                 (QStringList{"Excel 97-2003 工作簿 (*.xls)", "Excel 工作簿 (*.xlsx)"}));
        saveAs(d, typed);
    });
    list->toolBar()->button(framework::TFBaseEditlb::kExport)->click();
    QFile written(typed + QStringLiteral(".xls"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(4), QByteArray("\xD0\xCF\x11\xE0", 4));  // a compound file

    // 退出 closes and frees it.
    QPointer<QWidget> gone(list);
    list->toolBar()->button(framework::TFBaseEditlb::kExit)->click();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(!gui_.main()->screenWindow("TFkhEditlb"));
    QCOMPARE(gui_.main()->mdiArea()->subWindowList().size(), 0);
    gui_.main()->showMaximized();
}

void ShellGuiTest::editorEnterMovesAndEscCancels() {
    // The editor's own fields sit on the page "基本信息", as a derived editor places them.
    framework::RegisterWindow("TFtestEdit", [](framework::ScreenModel& m, QWidget* parent) {
        auto* d = new framework::EditorDialog(dynamic_cast<EditorStandIn&>(m), parent);
        auto* first = new QLineEdit(d->page());
        first->setObjectName("first");
        first->setGeometry(100, 20, 120, 22);
        auto* last = new QLineEdit(d->page());
        last->setObjectName("last");
        last->setGeometry(100, 60, 120, 22);
        return d;
    });
    EditorStandIn editor(gui_.app().context());
    bool checked = false;
    whenShown<framework::EditorDialog>([&](framework::EditorDialog* d) {
        shot(d, QStringLiteral("editor"));
        QCOMPARE(d->size(), QSize(627, 480));
        QCOMPARE(d->tabs()->tabText(0), QStringLiteral("基本信息"));
        // The page fills the dialog above the buttons; 保存 and then 取消 stand below it on
        // the right.
        QCOMPARE(d->tabs()->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(d->tabs()->width(), d->width());
        const QRect save(d->saveButton()->mapTo(d, QPoint(0, 0)), d->saveButton()->size());
        const QRect cancel(d->cancelButton()->mapTo(d, QPoint(0, 0)), d->cancelButton()->size());
        QVERIFY(save.top() >= d->tabs()->geometry().bottom());
        QVERIFY(save.left() > d->width() / 2);
        QVERIFY(cancel.left() > save.right());
        QVERIFY(d->rect().contains(cancel));
        auto* first = d->findChild<QLineEdit*>("first");
        auto* last = d->findChild<QLineEdit*>("last");
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(last));
        // Enter in the last field moves to 保存 without saving, and Enter there does not save.
        QTest::keyClick(last, Qt::Key_Return);
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->saveButton()));
        QTest::keyClick(d->saveButton(), Qt::Key_Return);
        QCOMPARE(editor.saves, 0);
        checked = true;
        QTest::keyClick(d->focusWidget(), Qt::Key_Escape);
    });
    QVERIFY(!gui_.app().context().dialogs.runModal(editor));
    QVERIFY(checked);
    QVERIFY(editor.closed());
    QCOMPARE(editor.saves, 0);
    framework::UnregisterWindow("TFtestEdit");
}

void ShellGuiTest::documentWindowLayout() {
    DocumentStandIn document(gui_.app().context());
    framework::DocumentWindow window(document);
    window.resize(900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    shot(&window, QStringLiteral("document"));
    QCOMPARE(window.toolBar()->height(), 84);
    // The header follows the font: both boxes whole inside it, a date fits, 日期 right of 单据号.
    const QRect header = window.header()->rect();
    for (QWidget* box :
         {static_cast<QWidget*>(window.numberEdit()), static_cast<QWidget*>(window.dateEdit())}) {
        QVERIFY(header.contains(QRect(box->pos(), box->size())));
        QVERIFY(box->width() > box->fontMetrics().horizontalAdvance(QStringLiteral("2027-01-04")));
    }
    QVERIFY(window.dateEdit()->x() > window.numberEdit()->x() + window.numberEdit()->width());
    // Every button of the base in its order; the second row starts at 首张.
    const char* names[] = {
        "BtnPrint",       "BtnPrintPreview",   "BtnInsertRecord", "BtnDelete",
        "BtnEdit",        "BtnSave",           "BtnUndo",         "BtnDeleteRecord",
        "BtnFirstRecord", "BtnPreviousRecord", "BtnNextRecord",   "BtnLastRecord",
        "BtnExit"};
    QStringList captions;
    bool secondRow = false;
    for (const char* name : names) {
        QToolButton* b = window.toolBar()->button(name);
        QVERIFY2(b && b->isVisible(), name);
        if (std::string(name) == "BtnFirstRecord") secondRow = true;
        const int y = b->mapTo(window.toolBar(), QPoint(0, 0)).y();
        QVERIFY2(secondRow ? y >= 42 : y < 42, name);
        captions << b->text();
    }
    QCOMPARE(captions, (QStringList{"打印", "预览", "新单", "删除", "修改", "保存", "放弃", "删行",
                                    "首张", "上张", "下张", "末张", "退出"}));
    // 退出 closes the screen.
    window.toolBar()->button("BtnExit")->click();
    QVERIFY(document.closed());
}

void ShellGuiTest::gridWritesThroughTheDatasetAndReadsLazily() {
    db::Connection& conn = gui_.app().dm().conn();
    conn.execNative(
        "CREATE TABLE grid_t (id INTEGER PRIMARY KEY, name TEXT, qty REAL, flag INTEGER)");
    conn.execNative(
        "INSERT INTO grid_t (name, qty, flag) VALUES ('a', 1000, 0), ('b', 234.5, 0), "
        "('c', 0.25, 1)");
    db::Query q(conn);
    q.setSql("select * from grid_t");
    q.open();

    framework::GridSpec gridSpec;
    gridSpec.columns.resize(4);
    gridSpec.columns[0].field = gridSpec.columns[0].caption = "id";
    gridSpec.columns[0].hidden = true;
    gridSpec.columns[1].field = "name";
    gridSpec.columns[1].caption = "名称";
    gridSpec.columns[2].field = "qty";
    gridSpec.columns[2].caption = "数量";
    gridSpec.columns[2].displayFormat = "#,##0.00";
    gridSpec.columns[2].footerSum = true;
    gridSpec.columns[3].field = "flag";
    gridSpec.columns[3].caption = "选择";
    gridSpec.columns[3].checkBox = true;
    gridSpec.columns[3].readOnly = false;
    framework::DataGrid grid;
    grid.setDialogs(&gui_.dialogs());
    grid.setQuery(&q);
    grid.rebuild(gridSpec);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    shot(&grid, QStringLiteral("grid"));

    auto* m = grid.model();
    QVERIFY(grid.isColumnHidden(0));
    QCOMPARE(m->data(m->index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("1,000.00"));
    QCOMPARE(grid.footerText(2), QStringLiteral("1,234.75"));
    QCOMPARE(m->data(m->index(2, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Ticking a box edits the row through the dataset; leaving the row posts it.
    grid.view()->setCurrentIndex(m->index(0, 1));
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(m->index(0, 3)).center());
    QCOMPARE(q.state(), db::Query::State::Edit);
    QCOMPARE(m->data(m->index(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    auto stored = [&conn](const char* name) {
        db::Query r(conn);
        r.setSql(std::string("select flag from grid_t where name='") + name + "'");
        r.open();
        return r.field("flag").asInt();
    };
    QCOMPARE(stored("a"), 0);
    grid.view()->setCurrentIndex(m->index(1, 1));
    QCOMPARE(q.state(), db::Query::State::Browse);
    QCOMPARE(stored("a"), 1);
    QCOMPARE(q.recNo(), 1);

    // The dataset's cursor shows as the grid's current row.
    q.moveTo(2);
    grid.syncFromDataset();
    QCOMPARE(grid.currentRow(), 2);

    // A long result reaches the view a chunk at a time.
    conn.execNative(
        "INSERT INTO grid_t (name, qty, flag) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
        "ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT 'r' || i, i, 0 FROM n");
    q.close();
    q.open();
    grid.refresh();
    QVERIFY(m->rowCount() < 1000);
    m->ensureFetched(2000);
    QVERIFY(m->rowCount() > 2000);
    QVERIFY(m->rowCount() < 5003);
    q.moveTo(4000);
    grid.syncFromDataset();
    QCOMPARE(grid.currentRow(), 4000);
}

void ShellGuiTest::closingAsksTheExitQuestion() {
    QString text, title;
    // Cancel keeps the window open.
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        title = box->windowTitle();
        box->button(QMessageBox::Cancel)->click();
    });
    QVERIFY(!gui_.main()->close());
    QCOMPARE(text, QStringLiteral("您是否真的要退出本系统？"));
    QCOMPARE(title, QStringLiteral("友情提示"));
    QVERIFY(gui_.main()->isVisible());

    // OK closes it.
    whenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    QVERIFY(gui_.main()->close());
    QVERIFY(!gui_.main()->isVisible());
}

// The show steps read beside the splash and the building of the window; a database of another
// version still ends the start-up with its message and without a main window, and so does a
// statement that fails.
void ShellGuiTest::anotherVersionEndsTheStartUp() {
    db::Connection& conn = gui_.app().dm().conn();
    conn.exec("update xtsz set xmz='0.96' where xmm='版本'");
    test::Messages messages;
    QVERIFY(!gui_.openMainWindow(true));
    QCOMPARE(messages.take(), QStringList{test::Messages::underProgramTitle(
                                  QStringLiteral("服务器版本已经更新，请及时更新！！"))});
    QVERIFY(gui_.app().context().terminateRequested);

    gui_.app().context().terminateRequested = false;
    conn.exec("update xtsz set xmz='0.95' where xmm='版本'");
    // Without a connection the first statement fails: reported, and no main window.
    std::unique_ptr<db::Connection> held = gui_.app().dm().release();
    QVERIFY(!gui_.openMainWindow(true));
    QCOMPARE(messages.take().size(), 1);
    gui_.app().dm().open(std::move(held));
}

void ShellGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(ShellGuiTest)
#include "shell_gui_test.moc"
