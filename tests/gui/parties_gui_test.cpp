// The customer and supplier archives driven through their windows: log in as admin, open
// "客户档案" and "供应商档案" from the navigation, add through the edit dialog, change, delete,
// refresh, pick with a double click, and leave with 退出.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/subsystem_windows.h"
#include "db/query.h"
#include "db/quoting.h"
#include "framework/base_windows_window.h"
#include "framework/data_grid_window.h"
#include "framework/qt_dialogs_window.h"
#include "masterdata/parties.h"
#include "masterdata/parties_window.h"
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

// Answers every message box that shows while it lives with OK and records its text. A box is
// marked on itself: the next box may well get the address of the one just freed.
class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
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
void shot(QWidget* w, const QString& name) {
    QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

struct Archive {
    QString item;  // navigation caption
    std::string listClass, pickerClass;
    QString listTitle, editTitle, pickerTitle;
    std::string table, codeColumn, nameColumn, addressColumn, viewCode;
    QString deleteQuestion;
};

const std::vector<Archive>& archives() {
    static const std::vector<Archive> list = {
        {QStringLiteral("客户档案"), "TFkhEditlb", "TFkhdasel", QStringLiteral("FkhEditlb"),
         QStringLiteral("FkhEdit"), QStringLiteral("Fkhdasel"), "khda", "khbm", "khmc", "khdz",
         "客户编码", QStringLiteral("您是否确认删除这个客户？")},
        {QStringLiteral("供应商档案"), "TFgysEditlb", "TFgysdasel", QStringLiteral("FgysEditlb"),
         QStringLiteral("FgysEdit"), QStringLiteral("Fgysdasel"), "gysda", "gysbm", "gysmc",
         "gysdz", "供应商编码", QStringLiteral("您是否确认删除这个供应商？")},
    };
    return list;
}

}  // namespace

class PartiesGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void listsThroughTheirButtons();
    void pickerPicksTheDoubleClickedRow();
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

void PartiesGuiTest::initTestCase() {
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

void PartiesGuiTest::listsThroughTheirButtons() {
    MessageAnswerer messages;
    for (const Archive& a : archives()) {
        QAbstractButton* item = main_->navigationBar()->item(a.item);
        QVERIFY(item);
        item->click();
        auto* list = qobject_cast<framework::ListWindow*>(main_->screenWindow(a.listClass));
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), a.listTitle);
        framework::DataGrid* grid = list->grid();
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
        QVERIFY(!grid->isColumnHidden(grid->columnOf(a.viewCode)));

        // 增加: the code box has the focus; two partners saved in a row, then 取消.
        bool edited = false;
        whenShown<masterdata::PartyEditWindow>([&](masterdata::PartyEditWindow* d) {
            edited = true;
            shot(d, a.editTitle);
            QCOMPARE(d->windowTitle(), a.editTitle);
            QLineEdit* code = d->box(a.codeColumn);
            QLineEdit* name = d->box(a.nameColumn);
            QVERIFY(code && name);
            QVERIFY(code->isEnabled());
            QCOMPARE(d->focusWidget(), static_cast<QWidget*>(code));
            // 保存 with an empty name is refused and keeps the code.
            QTest::keyClicks(code, QStringLiteral("P'1"));
            d->saveButton()->click();
            QCOMPARE(messages.take().size(), 1);
            QCOMPARE(code->text(), QStringLiteral("P'1"));
            name->insert(QStringLiteral(" 甲 [1] "));  // keyClicks knows ASCII keys only
            d->stoppedBox()->setChecked(true);
            d->saveButton()->click();
            QCOMPARE(code->text(), QString());
            QVERIFY(!d->stoppedBox()->isChecked());
            QTest::keyClicks(code, QStringLiteral("P2"));
            name->insert(QStringLiteral("乙"));
            d->saveButton()->click();
            QCOMPARE(messages.take(), QStringList());
            d->cancelButton()->click();
        });
        list->toolBar()->button(framework::TFBaseEditlb::kAdd)->click();
        QVERIFY(edited);
        QCOMPARE(grid->model()->rowCount(), 2);
        shot(main_.get(), a.listTitle);
        QCOMPARE(one("select " + a.nameColumn + " from " + a.table + " where " + a.codeColumn +
                     "='P''1'"),
                 std::string(" 甲 [1] "));
        QCOMPARE(one("select sfty from " + a.table + " where " + a.codeColumn + "='P''1'"),
                 std::string("1"));

        // 修改 on the first row: the code box is fixed, the name changes, 保存 closes; an
        // address longer than a line edit holds by default comes back whole.
        const std::string longText(40000, 'x');
        app_->dm().conn().exec("update " + a.table + " set " + a.addressColumn + "='" + longText +
                               "' where " + a.codeColumn + "='P''1'");
        grid->view()->setCurrentIndex(grid->model()->index(0, grid->columnOf(a.viewCode)));
        edited = false;
        whenShown<masterdata::PartyEditWindow>([&](masterdata::PartyEditWindow* d) {
            edited = true;
            QCOMPARE(d->box(a.codeColumn)->text(), QStringLiteral("P'1"));
            QVERIFY(!d->box(a.codeColumn)->isEnabled());
            QVERIFY(d->stoppedBox()->isChecked());
            QCOMPARE(d->box(a.addressColumn)->text().size(), 40000);
            d->box(a.nameColumn)->setText(QStringLiteral("改名"));
            d->saveButton()->click();
        });
        list->toolBar()->button(framework::TFBaseEditlb::kModify)->click();
        QVERIFY(edited);
        QCOMPARE(one("select " + a.nameColumn + " from " + a.table + " where " + a.codeColumn +
                     "='P''1'"),
                 std::string("改名"));
        QCOMPARE(one("select " + a.addressColumn + " from " + a.table + " where " + a.codeColumn +
                     "='P''1'"),
                 longText);

        // 刷新 shows a row added elsewhere.
        app_->dm().conn().exec("insert into " + a.table + " (" + a.codeColumn + ", " +
                               a.nameColumn + ") values ('P3', '丙')");
        list->toolBar()->button(framework::TFBaseEditlb::kRefresh)->click();
        QCOMPARE(grid->model()->rowCount(), 3);

        // 删除 of the focused row, confirmed.
        grid->view()->setCurrentIndex(grid->model()->index(2, grid->columnOf(a.viewCode)));
        list->toolBar()->button(framework::TFBaseEditlb::kDelete)->click();
        QCOMPARE(messages.take(), (QStringList{a.deleteQuestion, QStringLiteral("删除完成")}));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(one("select count(*) from " + a.table), std::string("2"));

        // 退出 closes and frees it.
        QPointer<QWidget> gone(list);
        list->toolBar()->button(framework::TFBaseEditlb::kExit)->click();
        QTRY_VERIFY(gone.isNull());
        QVERIFY(!main_->screenWindow(a.listClass));
    }
}

void PartiesGuiTest::pickerPicksTheDoubleClickedRow() {
    for (const Archive& a : archives()) {
        // Assigned from a std::string: a plain literal trips a GCC 12 -Wrestrict false alarm.
        app_->state().PickResult = std::string("P");
        std::unique_ptr<framework::ScreenModel> picker =
            framework::CreateScreen(a.pickerClass, app_->context());
        QVERIFY(picker);
        bool seen = false;
        whenShown<masterdata::PartyPickerWindow>([&](masterdata::PartyPickerWindow* d) {
            seen = true;
            shot(d, a.pickerTitle);
            QCOMPARE(d->windowTitle(), a.pickerTitle);
            QCOMPARE(d->size(), QSize(678, 417));
            framework::DataGrid* grid = d->grid();
            QCOMPARE(grid->model()->rowCount(), 2);
            QVERIFY(!grid->isColumnHidden(grid->columnOf("id")));
            const QRect cell =
                grid->view()->visualRect(grid->model()->index(1, grid->columnOf(a.viewCode)));
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QVERIFY(app_->context().dialogs.runModal(*picker));
        QVERIFY(seen);
        QCOMPARE(app_->state().PickResult, std::string("P2"));
    }
}

void PartiesGuiTest::cleanupTestCase() {
    main_.reset();
    if (app_) app_->end();
    app_.reset();
}

QTEST_MAIN(PartiesGuiTest)
#include "parties_gui_test.moc"
