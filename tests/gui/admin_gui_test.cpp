// The administration screens driven through their windows: log in as admin, open "权限设置" and
// "系统设置" from the navigation and press their buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>

#include "admin/system_settings_window.h"
#include "admin/users_rights_window.h"
#include "db/connection.h"
#include "framework/widgets/data_grid_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

class AdminGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void usersAndRightsThroughTheirButtons();
    void systemSettingsThroughTheNavigation();
    void pendingTickIsPostedOnExit();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void AdminGuiTest::initTestCase() {
    QVERIFY(gui_.startLoggedIn());
}

void AdminGuiTest::usersAndRightsThroughTheirButtons() {
    Messages messages;
    auto* w = gui_.open<admin::UsersRightsWindow>(QStringLiteral("权限设置"));
    QVERIFY(w);
    QCOMPARE(gui_.main()->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(w->tabs()->tabText(0), QStringLiteral("增加操作员"));
    QCOMPARE(w->tabs()->tabText(1), QStringLiteral("权限设置"));
    QVERIFY(w->codeEdit()->isEnabled());
    QCOMPARE(w->operatorGrid()->model()->rowCount(), 1);  // admin

    // 新增, type, 确认: a new operator in the list.
    w->newButton()->click();
    QTest::keyClicks(w->codeEdit(), QStringLiteral("u'1"));
    w->nameEdit()->insert(QStringLiteral("张三"));  // keyClicks types Latin-1 only
    w->confirmButton()->click();
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select yhxm from yhb where yhbm='u''1'"), std::string("张三"));
    framework::DataGrid* ops = w->operatorGrid();
    QCOMPARE(ops->model()->rowCount(), 2);
    shot(gui_.main(), QStringLiteral("users_rights_operators"));

    // Clicking the new row fills the fields and locks the code; 确认 renames.
    const int nameColumn = ops->columnOf("用户姓名");
    QTest::mouseClick(ops->view()->viewport(), Qt::LeftButton, {},
                      ops->view()->visualRect(ops->model()->index(1, nameColumn)).center());
    QCOMPARE(w->codeEdit()->text(), QStringLiteral("u'1"));
    QVERIFY(!w->codeEdit()->isEnabled());
    w->nameEdit()->setText(QStringLiteral("李四"));
    w->confirmButton()->click();
    QCOMPARE(gui_.one("select yhxm from yhb where yhbm='u''1'"), std::string("李四"));
    QCOMPARE(ops->model()->data(ops->model()->index(1, nameColumn)).toString(),
             QStringLiteral("李四"));

    // 清空密码 on that row.
    gui_.app().dm().conn().exec("update yhb set yhmm='x' where yhbm='u''1'");
    w->clearPasswordButton()->click();
    QCOMPARE(gui_.one("select yhmm from yhb where yhbm='u''1'"), std::string(""));
    QCOMPARE(messages.take(), QStringList());

    // Page 权限设置: the box lists the operator, 初始权限 then 显示权限.
    w->tabs()->setCurrentIndex(1);
    w->operatorBox()->showPopup();
    w->operatorBox()->hidePopup();
    QCOMPARE(w->operatorBox()->count(), 1);
    QCOMPARE(w->operatorBox()->itemText(0), QStringLiteral("u'1/李四"));
    w->operatorBox()->setCurrentIndex(0);
    w->initRightsButton()->click();
    QCOMPARE(
        messages.take(),
        QStringList{Messages::underProgramTitle(QStringLiteral("初始完成，请点击显示权限！"))});
    w->showRightsButton()->click();
    framework::DataGrid* rights = w->rightsGrid();
    const int granted =
        std::stoi(gui_.one("select count(*) from yhqx where yhid='admin' and qxid not like '0%'"));
    QCOMPARE(rights->model()->rowCount(), granted);
    QVERIFY(granted > 2);
    shot(gui_.main(), QStringLiteral("users_rights_rights"));
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u''1' and sfqx=1"), std::string("0"));

    // Ticking 查看 in a row and leaving it writes that right.
    const int check = rights->columnOf("查看");
    QVERIFY(check >= 0);
    rights->view()->setFocus();
    rights->view()->setCurrentIndex(rights->model()->index(0, 0));
    QTest::mouseClick(rights->view()->viewport(), Qt::LeftButton, {},
                      rights->view()->visualRect(rights->model()->index(0, check)).center());
    rights->view()->setCurrentIndex(rights->model()->index(1, 0));
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u''1' and sfqx=1"), std::string("1"));

    // 全选 ticks every row, and unticked again withdraws them all.
    w->selectAllBox()->click();
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u''1' and sfqx=1"),
             std::to_string(granted));
    QCOMPARE(rights->model()
                 ->data(rights->model()->index(granted - 1, check), Qt::CheckStateRole)
                 .toInt(),
             int(Qt::Checked));
    w->selectAllBox()->click();
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u''1' and sfqx=1"), std::string("0"));
    QCOMPARE(messages.take(), QStringList());

    // Back on the first page: 删除 asks, and OK deletes the operator with its rights.
    w->tabs()->setCurrentIndex(0);
    w->deleteButton()->click();
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否确认删除这个用户？")});
    QCOMPARE(gui_.one("select count(*) from yhb where yhbm='u''1'"), std::string("0"));
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u''1'"), std::string("0"));
    QCOMPARE(ops->model()->rowCount(), 1);

    // admin cannot be deleted.
    w->deleteButton()->click();
    QCOMPARE(messages.take(),
             QStringList{Messages::underProgramTitle(QStringLiteral("不可以删除admin！"))});
    QCOMPARE(ops->model()->rowCount(), 1);

    QPointer<QWidget> gone(w);
    gui_.main()->closeScreen("TFqxsz");
    QTRY_VERIFY(gone.isNull());
}

void AdminGuiTest::systemSettingsThroughTheNavigation() {
    gui_.app().dm().conn().exec("update xtsz set xmz='旧厂' where xmm='单位名称'");

    // 取消 writes nothing.
    bool seen = false;
    whenShown<admin::SystemSettingsDialog>([&](admin::SystemSettingsDialog* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fxtsz"));
        QCOMPARE(d->companyNameEdit()->text(), QStringLiteral("旧厂"));
        QVERIFY(d->companyNameEdit()->width() >= 273);
        QVERIFY(d->profileBox(QStringLiteral("单位地址")));
        QVERIFY(d->profileBox(QStringLiteral("采购条款")));
        QVERIFY(d->findChild<QGroupBox*>());
        QCOMPARE(d->findChild<QGroupBox*>()->title(), QStringLiteral("选项"));
        shot(d, QStringLiteral("system_settings"));
        // The picture's buttons have keys of their own, shown in their tool tips.
        for (const char* name : {"BtnLogo", "BtnLogoClear"}) {
            auto* b = d->findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY2(b && !b->shortcut().isEmpty(), name);
            QVERIFY2(b->toolTip().contains(b->shortcut().toString()), name);
        }
        d->companyNameEdit()->setText(QStringLiteral("不存"));
        d->cancelButton()->click();
    });
    QVERIFY(gui_.click(QStringLiteral("系统设置")));
    QVERIFY(seen);
    QCOMPARE(gui_.one("select xmz from xtsz where xmm='单位名称'"), std::string("旧厂"));

    // 确定 stores the name as typed.
    seen = false;
    whenShown<admin::SystemSettingsDialog>([&](admin::SystemSettingsDialog* d) {
        seen = true;
        d->companyNameEdit()->clear();
        d->companyNameEdit()->insert(QStringLiteral(" 新'厂 "));
        d->okButton()->click();
    });
    QVERIFY(gui_.click(QStringLiteral("系统设置")));
    QVERIFY(seen);
    QCOMPARE(gui_.one("select xmz from xtsz where xmm='单位名称'"), std::string(" 新'厂 "));
    QCOMPARE(gui_.main()->mdiArea()->subWindowList().size(), 0);
}

// Tick 查看 and close the program without leaving the row: OK to the exit question writes the
// tick first; when that fails, the error shows and the program stays open. (Runs last: it
// closes the main window.)
void AdminGuiTest::pendingTickIsPostedOnExit() {
    Messages messages;
    db::Connection& conn = gui_.app().dm().conn();
    conn.exec("insert into yhb (yhbm, yhxm, yhmm) values ('u2', '王五', '')");
    conn.exec(
        "insert into yhqx (yhid, qxid, sfqx) select 'u2', qxid, 0 from yhqx "
        "where yhid='admin' and qxid not like '0%'");
    auto* w = gui_.open<admin::UsersRightsWindow>(QStringLiteral("权限设置"));
    QVERIFY(w);
    w->tabs()->setCurrentIndex(1);
    w->operatorBox()->showPopup();
    w->operatorBox()->hidePopup();
    w->operatorBox()->setCurrentIndex(w->operatorBox()->findText(QStringLiteral("u2/王五")));
    w->showRightsButton()->click();
    framework::DataGrid* rights = w->rightsGrid();
    const int check = rights->columnOf("查看");
    rights->view()->setFocus();
    rights->view()->setCurrentIndex(rights->model()->index(0, 0));
    QTest::mouseClick(rights->view()->viewport(), Qt::LeftButton, {},
                      rights->view()->visualRect(rights->model()->index(0, check)).center());
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u2' and sfqx=1"), std::string("0"));

    // The write fails: the error shows after the question, and nothing closes.
    const QString question = QStringLiteral("友情提示: 您是否真的要退出本系统？");
    conn.execNative(
        "CREATE TRIGGER keep_rights BEFORE UPDATE ON yhqx BEGIN "
        "SELECT RAISE(ABORT, 'rights are kept'); END");
    QVERIFY(!gui_.main()->close());
    const QStringList shown = messages.take();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], question);
    QVERIFY2(shown[1].contains(QStringLiteral("rights are kept")), qPrintable(shown[1]));
    QVERIFY(gui_.main()->isVisible());
    QCOMPARE(gui_.main()->screenWindow("TFqxsz"), static_cast<QWidget*>(w));

    // Written once it can be; then the program closes.
    conn.execNative("DROP TRIGGER keep_rights");
    QVERIFY(gui_.main()->close());
    QCOMPARE(messages.take(), QStringList{question});
    QCOMPARE(gui_.one("select count(*) from yhqx where yhid='u2' and sfqx=1"), std::string("1"));
}

void AdminGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(AdminGuiTest)
#include "admin_gui_test.moc"
