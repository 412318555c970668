// Production planning driven through its windows: log in as admin, open "面料计划" from the
// navigation, generate a plan with "增加", change one quantity, save it; then report a quantity
// against a plan line from "面料计划汇报".

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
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
#include "plans/plans_windows_window.h"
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

// Answers every message box that shows while it lives with OK and records "caption: text".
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

// The order picker's stand-in while this program is built without one: it picks K1 at once.
class OrderPickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    std::string screenClass() const override { return "TFddSel"; }
    void FormShow() override {
        state().PickResult = "K1";
        Close(true);
    }
};

}  // namespace

class PlansGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void generateChangeAndSave();
    void reportAgainstAPlanLine();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }
    framework::ListWindow* open(const QString& item, const std::string& cls) {
        QAbstractButton* button = main_->navigationBar()->item(item);
        if (!button) return nullptr;
        button->click();
        return qobject_cast<framework::ListWindow*>(main_->screenWindow(cls));
    }
    static void press(framework::ListWindow* list, const char* button) {
        list->toolBar()->button(button)->click();
    }
    static void clickCell(framework::DataGrid* grid, int row, int column) {
        const QRect cell = grid->view()->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
};

void PlansGuiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    shell::PrepareApplication(*qApp);
    shell::RegisterShellWindows();
    {
        framework::ScreenTable table;
        RegisterSubsystems(table);
    }
    // The order picker answers at once, without a window, unless the program has its own.
    if (!framework::IsScreenRegistered("TFddSel")) {
        framework::RegisterScreen("TFddSel", [](framework::AppContext& ctx) {
            return std::make_unique<OrderPickerStandIn>(ctx);
        });
    }

    const std::filesystem::path base = dir_.path().toStdString();
    const std::string dbFile = (base / "korvell.db").string();
    {
        auto conn = state::openDatabase(dbFile, "", base);
        schema::createSchema(*conn);
        for (const char* sql : {
                 "insert into xsdd (djh, dhkh, pm, fc, rs, zs) values "
                 "('K1', 'DH-2026-01', '女式T恤', 5, 3, 2)",
                 "insert into xsdds (djh, hbt, lbt, sl) values ('K1', 'S', '红', 100), "
                 "('K1', 'M', '红', 200), ('K1', 'S', '藏青', 50), ('K1', 'M', '藏青', 80)",
                 "insert into clda (clbm, clmc) values ('F1', '全棉汗布'), ('F2', '罗纹')",
                 "insert into boms (id, ddh, dylx, clbm, mc, bw, ys, cm, sl, mssl) values "
                 "(1, 'K1', '经销面料', 'F1', '全棉汗布 有效门幅180 克重200G/M2', '大身', "
                 "'红,藏青', 'S,M', 1.2, 0), "
                 "(2, 'K1', '经销面料', 'F2', '罗纹 有效门幅160', '领口', '红,藏青', 'S,M', 0.3, "
                 "0)",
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
    main_->resize(1024, 768);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void PlansGuiTest::generateChangeAndSave() {
    MessageAnswerer messages;
    auto* list = qobject_cast<plans::PlanListWindow*>(open(QStringLiteral("面料计划"), "TFjhsclb"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Fjhsclb"));
    QCOMPARE(list->kindPanel()->text(), QStringLiteral("面料"));
    QCOMPARE(list->grid()->model()->rowCount(), 0);
    // 删除 does nothing here.
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList());

    bool generated = false;
    whenShown<plans::PlanGenerationWindow>([&](plans::PlanGenerationWindow* d) {
        generated = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fjhsc"));
        QCOMPARE(d->kindPanel()->text(), QStringLiteral("面料"));
        QCOMPARE(d->orderBox()->accessibleName(), QStringLiteral("订 单 号"));
        QCOMPARE(d->confirmButton()->accessibleName(), QStringLiteral("确认"));
        QVERIFY(d->orderBox()->isEnabled());

        // Saving before an order is picked is refused.
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("请选择订单号")});

        d->orderButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->numberBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->styleBox()->text(), QStringLiteral("DH-2026-01"));
        QCOMPARE(d->productBox()->text(), QStringLiteral("女式T恤"));
        framework::DataGrid* grid = d->grid();
        QCOMPARE(grid->model()->rowCount(), 8);
        const int colour = grid->columnOf("颜色");
        const int size = grid->columnOf("尺码");
        const int quantity = grid->columnOf("数量");
        QVERIFY(colour >= 0 && size >= 0 && quantity >= 0);
        QCOMPARE(grid->model()->displayText(1, colour), QStringLiteral("红"));
        QCOMPARE(grid->model()->displayText(1, size), QStringLiteral("M"));
        shot(d, QStringLiteral("Fjhsc"));

        // The second line (红/M): its quantity comes into the box, is changed and confirmed.
        clickCell(grid, 1, 0);
        QCOMPARE(d->quantityBox()->text(),
                 QStringLiteral("264.75"));  // 1.2 × 200 × 1.05 × 1.03 × 1.02
        d->quantityBox()->selectAll();
        QTest::keyClicks(d->quantityBox(), QStringLiteral("300.5"));
        d->confirmButton()->click();
        QCOMPARE(grid->model()->displayText(1, quantity), QStringLiteral("300.5"));
        QCOMPARE(messages.take(), QStringList());

        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("保存完成")});
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(generated);
    QTRY_COMPARE(list->grid()->model()->rowCount(), 1);
    QCOMPARE(one("select count(*) from jhbs where ddh='K1' and jhlx='面料'"), std::string("8"));
    QCOMPARE(one("select sl from jhbs where ddh='K1' and jhlx='面料' and ys='红' and cm='M' and "
                 "bomsid=1"),
             std::string("300.5"));
    shot(main_.get(), QStringLiteral("Fjhsclb"));

    // 修改 opens the saved plan with the order box locked.
    bool modified = false;
    whenShown<plans::PlanGenerationWindow>([&](plans::PlanGenerationWindow* d) {
        modified = true;
        QVERIFY(!d->orderBox()->isEnabled());
        QVERIFY(!d->orderButton()->isEnabled());
        QCOMPARE(d->numberBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->grid()->model()->rowCount(), 8);
        d->reject();
    });
    list->grid()->view()->setCurrentIndex(list->grid()->model()->index(0, 0));
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(modified);
    QCOMPARE(messages.take(), QStringList());
}

void PlansGuiTest::reportAgainstAPlanLine() {
    MessageAnswerer messages;
    auto* list =
        qobject_cast<plans::PlanListWindow*>(open(QStringLiteral("面料计划汇报"), "TFjhhblb"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Fjhhblb"));
    QCOMPARE(list->kindPanel()->text(), QStringLiteral("面料"));
    QVERIFY(list->toolBar()->button(framework::TFBaseEditlb::kModify)->isHidden());

    bool reported = false;
    whenShown<plans::PlanReportWindow>([&](plans::PlanReportWindow* d) {
        reported = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fjhhbedit"));
        QCOMPARE(d->dateBox()->date(), QDate::currentDate());
        QCOMPARE(d->styleBox()->accessibleName(), QStringLiteral("款    号"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("请选择计划！")});

        // The plan picker: the fabric plan's lines; a double click picks the one of 藏青/S.
        whenShown<plans::PlanPickerWindow>([&](plans::PlanPickerWindow* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Fjhsel"));
            framework::DataGrid* grid = p->grid();
            QCOMPARE(grid->model()->rowCount(), 8);
            shot(p, QStringLiteral("Fjhsel"));
            const int colour = grid->columnOf("颜色");
            const int size = grid->columnOf("尺码");
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                if (grid->model()->displayText(row, colour) == QStringLiteral("藏青") &&
                    grid->model()->displayText(row, size) == QStringLiteral("S")) {
                    const QRect cell = grid->view()->visualRect(grid->model()->index(row, 0));
                    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
                    if (p->isVisible()) {
                        p->reject();
                        QFAIL("the double click did not pick");
                    }
                    return;
                }
            }
            p->reject();
            QFAIL("no line 藏青/S");
        });
        d->planButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->styleBox()->text(), QStringLiteral("DH-2026-01"));
        QCOMPARE(d->rowTitleBox()->text(), QStringLiteral("藏青"));
        QCOMPARE(d->columnTitleBox()->text(), QStringLiteral("S"));
        shot(d, QStringLiteral("Fjhhbedit"));

        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("请输入数量！")});
        QTest::keyClicks(d->quantityBox(), QStringLiteral("12"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("保存完成")});
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(reported);
    QTRY_COMPARE(list->grid()->model()->rowCount(), 1);
    QCOMPARE(one("select h.sl from jhbhb h join jhbs s on h.jhid = s.id where s.ys = '藏青' and "
                 "s.cm = 'S' and s.bomsid = 1"),
             std::string("12"));
    QCOMPARE(one("select lrr from jhbhb"), one("select yhxm from yhb where yhbm='admin'"));
    shot(main_.get(), QStringLiteral("Fjhhblb"));
}

void PlansGuiTest::cleanupTestCase() {
    closeDialogs();
    main_.reset();
    if (app_) app_->end();
    app_.reset();
}

QTEST_MAIN(PlansGuiTest)
#include "plans_gui_test.moc"
