// The administration screens driven through their windows: log in as admin, open "权限设置" and
// "系统设置" from the navigation and press their buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "admin/system_settings_window.h"
#include "admin/users_rights_window.h"
#include "app/subsystem_windows.h"
#include "db/query.h"
#include "db/quoting.h"
#include "framework/data_grid_window.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/main_frame_window.h"
#include "shell/startup_window.h"
#include "state/data_module.h"
#include "state/settings.h"

using namespace korvell;

namespace {

// Ends every open dialog, so that a failed check does not leave a modal loop running.
void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
}

// Runs `act` on the first visible top-level widget of type W once it appears (also while a
// modal dialog runs its own event loop); gives up after ten seconds, closing every dialog.
template <class W>
void whenShown(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* target = qobject_cast<W*>(w);
            if (target && target->isVisible()) {
                timer->stop();
                timer->deleteLater();
                delete clock;
                act(target);
                if (QTest::currentTestFailed()) closeDialogs();
                return;
            }
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            closeDialogs();
        }
    });
    timer->start();
}

// Answers every message box that shows while it lives with OK, and records its text, so that a
// message nobody expected shows in a comparison instead of hanging the test.
class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // Marked on the box itself: a new box may reuse a freed box's address.
                if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
                box->setProperty("answered", true);
                texts << box->text();
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        timer_.start(20);
    }
    QStringList take() {
        QStringList out = texts;
        texts.clear();
        return out;
    }
    QStringList texts;

  private:
    QTimer timer_;
};

// Saves a picture of a window when KORVELL_GUI_SHOTS names a folder (to look at the layout).
void shot(QWidget* w, const char* name) {
    QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

}  // namespace

class AdminGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void usersAndRightsThroughTheirButtons();
    void systemSettingsThroughTheNavigation();
    void pendingTickIsPostedOnExit();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }

    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
};

void AdminGuiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    shell::PrepareApplication(*qApp);
    shell::RegisterShellWindows();
    {
        framework::ScreenTable table;
        RegisterSubsystems(table);
    }

    const std::filesystem::path base = dir_.path().toStdString();
    const std::string dbFile = (base / "korvell.db").string();
    {
        auto conn = state::openDatabase(dbFile, "", base);
        schema::createSchema(*conn);
    }
    const std::filesystem::path ini = base / "path.ini";
    state::writeConnectionSettings(ini, {dbFile, "", "admin"});

    dialogs_ = std::make_unique<framework::QtDialogs>();
    app_ = std::make_unique<shell::Application>(*dialogs_);
    app_->context().iniPath = ini;
    whenShown<shell::LoginWindow>(
        [](shell::LoginWindow* login) { QTest::mouseClick(login->loginArea(), Qt::LeftButton); });
    QVERIFY(app_->runLogin());
    main_ = shell::OpenMainWindow(*app_, false);
    QVERIFY(main_);
    main_->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void AdminGuiTest::usersAndRightsThroughTheirButtons() {
    MessageAnswerer messages;
    QAbstractButton* item = main_->navigationBar()->item(QStringLiteral("权限设置"));
    QVERIFY(item);
    item->click();
    auto* w = qobject_cast<admin::UsersRightsWindow*>(main_->screenWindow("TFqxsz"));
    QVERIFY(w);
    QCOMPARE(main_->mdiArea()->subWindowList().size(), 1);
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
    QCOMPARE(one("select yhxm from yhb where yhbm='u''1'"), std::string("张三"));
    framework::DataGrid* ops = w->operatorGrid();
    QCOMPARE(ops->model()->rowCount(), 2);
    shot(main_.get(), "users_rights_operators");

    // Clicking the new row fills the fields and locks the code; 确认 renames.
    const int nameColumn = ops->columnOf("用户姓名");
    QTest::mouseClick(ops->view()->viewport(), Qt::LeftButton, {},
                      ops->view()->visualRect(ops->model()->index(1, nameColumn)).center());
    QCOMPARE(w->codeEdit()->text(), QStringLiteral("u'1"));
    QVERIFY(!w->codeEdit()->isEnabled());
    w->nameEdit()->setText(QStringLiteral("李四"));
    w->confirmButton()->click();
    QCOMPARE(one("select yhxm from yhb where yhbm='u''1'"), std::string("李四"));
    QCOMPARE(ops->model()->data(ops->model()->index(1, nameColumn)).toString(),
             QStringLiteral("李四"));

    // 清空密码 on that row.
    app_->dm().conn().exec("update yhb set yhmm='x' where yhbm='u''1'");
    w->clearPasswordButton()->click();
    QCOMPARE(one("select yhmm from yhb where yhbm='u''1'"), std::string(""));
    QCOMPARE(messages.take(), QStringList());

    // Page 权限设置: the box lists the operator, 初始权限 then 显示权限.
    w->tabs()->setCurrentIndex(1);
    w->operatorBox()->showPopup();
    w->operatorBox()->hidePopup();
    QCOMPARE(w->operatorBox()->count(), 1);
    QCOMPARE(w->operatorBox()->itemText(0), QStringLiteral("u'1/李四"));
    w->operatorBox()->setCurrentIndex(0);
    w->initRightsButton()->click();
    QCOMPARE(messages.take(), QStringList{QStringLiteral("初始完成，请点击显示权限！")});
    w->showRightsButton()->click();
    framework::DataGrid* rights = w->rightsGrid();
    const int granted =
        std::stoi(one("select count(*) from yhqx where yhid='admin' and qxid not like '0%'"));
    QCOMPARE(rights->model()->rowCount(), granted);
    QVERIFY(granted > 2);
    shot(main_.get(), "users_rights_rights");
    QCOMPARE(one("select count(*) from yhqx where yhid='u''1' and sfqx=1"), std::string("0"));

    // Ticking 查看 in a row and leaving it writes that right.
    const int check = rights->columnOf("查看");
    QVERIFY(check >= 0);
    rights->view()->setFocus();
    rights->view()->setCurrentIndex(rights->model()->index(0, 0));
    QTest::mouseClick(rights->view()->viewport(), Qt::LeftButton, {},
                      rights->view()->visualRect(rights->model()->index(0, check)).center());
    rights->view()->setCurrentIndex(rights->model()->index(1, 0));
    QCOMPARE(one("select count(*) from yhqx where yhid='u''1' and sfqx=1"), std::string("1"));

    // 全选 ticks every row, and unticked again withdraws them all.
    w->selectAllBox()->click();
    QCOMPARE(one("select count(*) from yhqx where yhid='u''1' and sfqx=1"),
             std::to_string(granted));
    QCOMPARE(rights->model()
                 ->data(rights->model()->index(granted - 1, check), Qt::CheckStateRole)
                 .toInt(),
             int(Qt::Checked));
    w->selectAllBox()->click();
    QCOMPARE(one("select count(*) from yhqx where yhid='u''1' and sfqx=1"), std::string("0"));
    QCOMPARE(messages.take(), QStringList());

    // Back on the first page: 删除 asks, and OK deletes the operator with its rights.
    w->tabs()->setCurrentIndex(0);
    w->deleteButton()->click();
    QCOMPARE(messages.take(), QStringList{QStringLiteral("您是否确认删除这个用户？")});
    QCOMPARE(one("select count(*) from yhb where yhbm='u''1'"), std::string("0"));
    QCOMPARE(one("select count(*) from yhqx where yhid='u''1'"), std::string("0"));
    QCOMPARE(ops->model()->rowCount(), 1);

    // admin cannot be deleted.
    w->deleteButton()->click();
    QCOMPARE(messages.take(), QStringList{QStringLiteral("不可以删除admin！")});
    QCOMPARE(ops->model()->rowCount(), 1);

    QPointer<QWidget> gone(w);
    main_->closeScreen("TFqxsz");
    QTRY_VERIFY(gone.isNull());
}

void AdminGuiTest::systemSettingsThroughTheNavigation() {
    app_->dm().conn().exec("update xtsz set xmz='旧厂' where xmm='单位名称'");
    QAbstractButton* item = main_->navigationBar()->item(QStringLiteral("系统设置"));
    QVERIFY(item);

    // 取消 writes nothing.
    bool seen = false;
    whenShown<admin::SystemSettingsDialog>([&](admin::SystemSettingsDialog* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fxtsz"));
        QCOMPARE(d->size(), QSize(532, 359));
        QCOMPARE(d->companyNameEdit()->text(), QStringLiteral("旧厂"));
        QCOMPARE(d->companyNameEdit()->width(), 273);
        QVERIFY(d->findChild<QGroupBox*>());
        QCOMPARE(d->findChild<QGroupBox*>()->title(), QStringLiteral("选项"));
        shot(d, "system_settings");
        d->companyNameEdit()->setText(QStringLiteral("不存"));
        d->cancelButton()->click();
    });
    item->click();
    QVERIFY(seen);
    QCOMPARE(one("select xmz from xtsz where xmm='单位名称'"), std::string("旧厂"));

    // 确定 stores the name as typed.
    seen = false;
    whenShown<admin::SystemSettingsDialog>([&](admin::SystemSettingsDialog* d) {
        seen = true;
        d->companyNameEdit()->clear();
        d->companyNameEdit()->insert(QStringLiteral(" 新'厂 "));
        d->okButton()->click();
    });
    item->click();
    QVERIFY(seen);
    QCOMPARE(one("select xmz from xtsz where xmm='单位名称'"), std::string(" 新'厂 "));
    QCOMPARE(main_->mdiArea()->subWindowList().size(), 0);
}

// Tick 查看 and close the program without leaving the row: OK to the exit question writes the
// tick first; when that fails, the error shows and the program stays open. (Runs last: it
// closes the main window.)
void AdminGuiTest::pendingTickIsPostedOnExit() {
    MessageAnswerer messages;
    db::Connection& conn = app_->dm().conn();
    conn.exec("insert into yhb (yhbm, yhxm, yhmm) values ('u2', '王五', '')");
    conn.exec(
        "insert into yhqx (yhid, qxid, sfqx) select 'u2', qxid, 0 from yhqx "
        "where yhid='admin' and qxid not like '0%'");
    main_->navigationBar()->item(QStringLiteral("权限设置"))->click();
    auto* w = qobject_cast<admin::UsersRightsWindow*>(main_->screenWindow("TFqxsz"));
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
    QCOMPARE(one("select count(*) from yhqx where yhid='u2' and sfqx=1"), std::string("0"));

    // The write fails: the error shows after the question, and nothing closes.
    conn.execNative(
        "CREATE TRIGGER keep_rights BEFORE UPDATE ON yhqx BEGIN "
        "SELECT RAISE(ABORT, 'rights are kept'); END");
    QVERIFY(!main_->close());
    const QStringList shown = messages.take();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], QStringLiteral("您是否真的要退出本系统？"));
    QVERIFY2(shown[1].contains(QStringLiteral("rights are kept")), qPrintable(shown[1]));
    QVERIFY(main_->isVisible());
    QCOMPARE(main_->screenWindow("TFqxsz"), static_cast<QWidget*>(w));

    // Written once it can be; then the program closes.
    conn.execNative("DROP TRIGGER keep_rights");
    QVERIFY(main_->close());
    QCOMPARE(messages.take(), QStringList{QStringLiteral("您是否真的要退出本系统？")});
    QCOMPARE(one("select count(*) from yhqx where yhid='u2' and sfqx=1"), std::string("1"));
}

void AdminGuiTest::cleanupTestCase() {
    main_.reset();
    if (app_) app_->end();
    app_.reset();
}

QTEST_MAIN(AdminGuiTest)
#include "admin_gui_test.moc"
