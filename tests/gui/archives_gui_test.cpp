// The two-dimensional table archive, the outsourced fabric reference and the process archive
// driven through their windows: log in as admin, open "二维表档案", "外协对照表" and "流程档案"
// from the navigation and press their buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/subsystem_windows.h"
#include "db/query.h"
#include "framework/base_windows_window.h"
#include "framework/data_grid_window.h"
#include "framework/qt_dialogs_window.h"
#include "masterdata/fabric_reference_window.h"
#include "masterdata/matrix_titles_window.h"
#include "masterdata/processes_window.h"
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

// Answers every message box that shows while it lives with OK and records its text and
// caption ("caption: text"). A box is marked on itself: the next box may get the address of
// the one just freed.
class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
                box->setProperty("answered", true);
                texts << box->windowTitle() + QStringLiteral(": ") + box->text();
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

// The material picker's stand-in while the real one is not built into this program: it picks
// the yarn Y002 at once and remembers the filter it was opened with.
class PickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    std::string screenClass() const override { return "TFcldasel"; }
    void FormShow() override {
        filter = state().MaterialFilter;
        state().PickResult = "Y002";
        Close(true);
    }
    static inline std::string filter;
};

}  // namespace

class ArchivesGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void matrixTitles();
    void fabricReference();
    void processes();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }
    // Opens a list through the navigation.
    framework::ListWindow* open(const QString& item, const std::string& cls) {
        QAbstractButton* button = main_->navigationBar()->item(item);
        if (!button) return nullptr;
        button->click();
        return qobject_cast<framework::ListWindow*>(main_->screenWindow(cls));
    }
    static void press(framework::ListWindow* list, const char* button) {
        list->toolBar()->button(button)->click();
    }
    static void focusRow(framework::DataGrid* grid, int row) {
        grid->view()->setCurrentIndex(grid->model()->index(row, 1));
    }
    void exit(framework::ListWindow* list, const std::string& cls) {
        QPointer<QWidget> gone(list);
        press(list, framework::TFBaseEditlb::kExit);
        QTRY_VERIFY(gone.isNull());
        QVERIFY(!main_->screenWindow(cls));
    }

    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
    bool standInPicker_ = false;
};

void ArchivesGuiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    shell::PrepareApplication(*qApp);
    shell::RegisterShellWindows();
    {
        framework::ScreenTable table;
        RegisterSubsystems(table);
    }
    // The material picker is replaced by a stand-in that answers at once (no window).
    standInPicker_ = true;
    framework::RegisterScreen("TFcldasel", [](framework::AppContext& ctx) {
        return std::make_unique<PickerStandIn>(ctx);
    });
    framework::UnregisterWindow("TFcldasel");

    const std::filesystem::path base = dir_.path().toStdString();
    const std::string dbFile = (base / "korvell.db").string();
    {
        auto conn = state::openDatabase(dbFile, "", base);
        schema::createSchema(*conn);
        for (const char* sql : {
                 "insert into clda (clbm, clmc, clgg, dylx) values ('W001', '外协平纹', '180g', "
                 "'外协面料')",
                 "insert into clda (clbm, clmc, clgg, dylx) values ('Y001', '精梳棉纱', '32S', "
                 "'棉纱')",
                 "insert into clda (clbm, clmc, clgg, dylx) values ('Y002', '氨纶丝', '40D', "
                 "'棉纱')",
                 "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1.05, 95)",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'XL', 0)",
                 "insert into lcda (lcda) values ('裁剪')",
             })
            conn->exec(sql);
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

void ArchivesGuiTest::matrixTitles() {
    MessageAnswerer messages;
    framework::ListWindow* list = open(QStringLiteral("二维表档案"), "TFewbEditlb");
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("FewbEditlb"));
    framework::DataGrid* grid = list->grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
    QVERIFY(!grid->isColumnHidden(grid->columnOf("二维表档案")));

    // 增加: tick 是否颜色, save two colours in a row; the second one again is refused and the
    // title box takes the focus, the category box being locked.
    bool edited = false;
    whenShown<masterdata::MatrixTitleEditWindow>([&](masterdata::MatrixTitleEditWindow* d) {
        edited = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("FewbEdit"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->categoryBox()));
        QVERIFY(!d->colourGroup()->isVisibleTo(d));
        d->colourBox()->click();
        QCOMPARE(d->categoryBox()->text(), QStringLiteral("颜色"));
        QVERIFY(!d->categoryBox()->isEnabled());
        QVERIFY(d->colourGroup()->isVisibleTo(d));
        shot(d, QStringLiteral("FewbEdit"));
        for (const char* number : {"R01", "N02"}) {
            d->titleBox()->insert(number[0] == 'R' ? QStringLiteral("大红")
                                                   : QStringLiteral("藏青"));
            QTest::keyClicks(d->colourNumberBox(), QString::fromLatin1(number));
            d->saveButton()->click();
            QCOMPARE(messages.take(), QStringList());
            QCOMPARE(d->titleBox()->text(), QString());
            QVERIFY(d->colourBox()->isChecked());
            QCOMPARE(d->categoryBox()->text(), QStringLiteral("颜色"));
        }
        d->titleBox()->insert(QStringLiteral("大红"));
        QTest::keyClicks(d->colourNumberBox(), QStringLiteral("R09"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("注意: 该记录已经存在！！")});
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->titleBox()));
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    QCOMPARE(grid->model()->rowCount(), 3);
    shot(main_.get(), QStringLiteral("FewbEditlb"));
    QCOMPARE(one("select sh from ewbda where ewbda='藏青' and ewbfl='颜色' and sfys=1"),
             std::string("N02"));

    // 修改 the first row (XL): the title changes, 保存 closes.
    focusRow(grid, 0);
    edited = false;
    whenShown<masterdata::MatrixTitleEditWindow>([&](masterdata::MatrixTitleEditWindow* d) {
        edited = true;
        QCOMPARE(d->titleBox()->text(), QStringLiteral("XL"));
        QVERIFY(d->categoryBox()->isEnabled());
        d->titleBox()->setText(QStringLiteral("XXL"));
        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);
    QCOMPARE(one("select ewbda from ewbda where ewbfl='尺码'"), std::string("XXL"));

    // 删除 the focused row after the question.
    focusRow(grid, 0);
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否确认删除这条记录？")});
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(one("select count(*) from ewbda where ewbfl='尺码'"), std::string("0"));

    press(list, framework::TFBaseEditlb::kRefresh);
    QCOMPARE(grid->model()->rowCount(), 2);
    exit(list, "TFewbEditlb");
}

void ArchivesGuiTest::fabricReference() {
    MessageAnswerer messages;
    auto* list = qobject_cast<masterdata::FabricReferenceListWindow*>(
        open(QStringLiteral("外协对照表"), "TFwxdzbEditlb"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("FwxdzbEditlb"));
    framework::DataGrid* fabrics = list->fabricGrid();
    framework::DataGrid* lines = list->grid();
    QTRY_VERIFY(fabrics->isVisible());
    QCOMPARE(fabrics->model()->rowCount(), 1);
    QVERIFY(fabrics->columnOf("面料名称") >= 0);
    QCOMPARE(lines->model()->rowCount(), 0);

    // A click on the fabric shows its line, id hidden.
    const QRect cell = fabrics->view()->visualRect(fabrics->model()->index(0, 0));
    QTest::mouseClick(fabrics->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(lines->model()->rowCount(), 1);
    QVERIFY(lines->isColumnHidden(lines->columnOf("id")));
    QVERIFY(!lines->isColumnHidden(lines->columnOf("棉纱名称")));

    // 增加: the fabric typed, the yarn picked with the button; a share above 100 refused.
    bool edited = false;
    whenShown<masterdata::FabricReferenceEditWindow>([&](masterdata::FabricReferenceEditWindow* d) {
        edited = true;
        // Focus moves only inside the active window; on a busy machine it activates late.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("FwxdzbEdit"));
        QLineEdit* fabric = d->fabricBox()->lineEdit();
        QLineEdit* yarn = d->yarnBox()->lineEdit();
        QCOMPARE(d->coefficientBox()->text(), QStringLiteral("0.00"));
        fabric->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(fabric, QStringLiteral("W001"));
        yarn->setFocus(Qt::TabFocusReason);  // leaving shows code/name
        QCOMPARE(fabric->text(), QStringLiteral("W001/外协平纹"));
        if (standInPicker_) {
            d->yarnBox()->button()->click();
            QCOMPARE(PickerStandIn::filter, std::string("棉纱"));
        } else {
            QTest::keyClicks(yarn, QStringLiteral("Y002"));
        }
        d->coefficientBox()->setFocus(Qt::TabFocusReason);
        QCOMPARE(yarn->text(), QStringLiteral("Y002/氨纶丝"));
        d->coefficientBox()->selectAll();
        QTest::keyClicks(d->coefficientBox(), QStringLiteral("1.1"));
        d->shareBox()->selectAll();
        QTest::keyClicks(d->shareBox(), QStringLiteral("100.01"));
        d->saveButton()->click();
        QCOMPARE(messages.take(),
                 QStringList{QStringLiteral("注意: 棉纱比例不能为0或大于100！！")});
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->shareBox()));
        d->shareBox()->selectAll();
        QTest::keyClicks(d->shareBox(), QStringLiteral("5"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList());
        // Emptied for the next line; the share stays.
        QCOMPARE(fabric->text(), QString());
        QCOMPARE(yarn->text(), QString());
        QCOMPARE(d->coefficientBox()->text(), QStringLiteral("0.00"));
        QCOMPARE(d->shareBox()->text(), QStringLiteral("5.00"));
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    QCOMPARE(lines->model()->rowCount(), 2);
    shot(main_.get(), QStringLiteral("FwxdzbEditlb"));
    QCOMPARE(one("select msgs from wxdzb where msbm='Y002'"), std::string("1.1"));

    // 修改 the first line: loaded as code/name, the id in the status bar, 保存 closes.
    focusRow(lines, 0);
    const std::string id = one("select min(id) from wxdzb");
    edited = false;
    whenShown<masterdata::FabricReferenceEditWindow>([&](masterdata::FabricReferenceEditWindow* d) {
        edited = true;
        QCOMPARE(d->statusPanel()->text(), QString::fromStdString(id));
        QCOMPARE(d->yarnBox()->lineEdit()->text().section('/', 0, 0), QStringLiteral("Y001"));
        QCOMPARE(d->fabricBox()->lineEdit()->text(), QStringLiteral("W001/外协平纹"));
        QCOMPARE(d->shareBox()->text(), QStringLiteral("95.00"));
        shot(d, QStringLiteral("FwxdzbEdit"));
        d->shareBox()->selectAll();
        QTest::keyClicks(d->shareBox(), QStringLiteral("94.5"));
        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);
    QCOMPARE(one("select msbl from wxdzb where msbm='Y001'"), std::string("94.5"));

    // 删除 the focused line after the question; the line grid follows.
    focusRow(lines, 1);
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否确认删除这条记录？")});
    QCOMPARE(lines->model()->rowCount(), 1);
    QCOMPARE(one("select count(*) from wxdzb"), std::string("1"));

    press(list, framework::TFBaseEditlb::kRefresh);
    QCOMPARE(lines->model()->rowCount(), 1);
    exit(list, "TFwxdzbEditlb");
}

void ArchivesGuiTest::processes() {
    MessageAnswerer messages;
    framework::ListWindow* list = open(QStringLiteral("流程档案"), "TFlcdaEditlb");
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("FlcdaEditlb"));
    framework::DataGrid* grid = list->grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));

    // 增加: two names in a row; an existing one is refused.
    bool edited = false;
    whenShown<masterdata::ProcessEditWindow>([&](masterdata::ProcessEditWindow* d) {
        edited = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("FlcdaEdit"));
        shot(d, QStringLiteral("FlcdaEdit"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->nameBox()));
        for (const QString& name : {QStringLiteral("缝制"), QStringLiteral("O'Neil [整烫]")}) {
            d->nameBox()->insert(name);
            d->saveButton()->click();
            QCOMPARE(d->nameBox()->text(), QString());
        }
        d->nameBox()->insert(QStringLiteral("裁剪"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("注意: 流程名称已经存在！！")});
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    QCOMPARE(grid->model()->rowCount(), 3);

    // 修改 the first row.
    focusRow(grid, 0);
    edited = false;
    whenShown<masterdata::ProcessEditWindow>([&](masterdata::ProcessEditWindow* d) {
        edited = true;
        QCOMPARE(d->nameBox()->text(), QStringLiteral("裁剪"));
        d->nameBox()->setText(QStringLiteral("裁床"));
        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);
    QCOMPARE(one("select count(*) from lcda where lcda='裁床'"), std::string("1"));

    // 删除 after the question, then "删除完成".
    focusRow(grid, 0);
    press(list, framework::TFBaseEditlb::kDelete);
    const QStringList shown = messages.take();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], QStringLiteral("友情提示: 您是否确认删除这个流程？"));
    QVERIFY(shown[1].endsWith(QStringLiteral(": 删除完成")));  // under the program's title
    QCOMPARE(grid->model()->rowCount(), 2);
    exit(list, "TFlcdaEditlb");
}

void ArchivesGuiTest::cleanupTestCase() {
    main_.reset();
    if (app_) app_->end();
    app_.reset();
    if (standInPicker_) framework::UnregisterScreen("TFcldasel");
}

QTEST_MAIN(ArchivesGuiTest)
#include "archives_gui_test.moc"
