// The bill of materials driven through its windows: log in as admin, open "新单记要", add the
// bill of an order with an outsourced fabric, tie one line to a colour and a part, save, reopen
// and delete it.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/subsystem_windows.h"
#include "bom/bom_allocation_window.h"
#include "bom/bom_editor_window.h"
#include "db/query.h"
#include "framework/base_windows_window.h"
#include "framework/code_name_edit_window.h"
#include "framework/data_grid_window.h"
#include "framework/qt_dialogs_window.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/main_frame_window.h"
#include "shell/startup_window.h"
#include "state/data_module.h"
#include "state/settings.h"

using namespace korvell;

namespace {

void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
}

// Runs `act` on the first visible top-level widget of type W once it appears (also inside a
// modal dialog's own event loop); gives up after ten seconds, closing every dialog.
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

// Answers every message box with OK and records "caption: text".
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

// Saves a picture of a window when KORVELL_GUI_SHOTS names a folder.
void shot(QWidget* w, const QString& name) {
    QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

// The order picker's stand-in: it picks the order at once, as a double click on its row would.
class OrderPickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    std::string screenClass() const override { return "TFddSel"; }
    void FormShow() override {
        state().PickResult = "D2401-001";
        Close(true);
    }
};

}  // namespace

class BomGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void addAllocateSaveReopenDelete();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }
    static void press(framework::ListWindow* list, const char* button) {
        list->toolBar()->button(button)->click();
    }
    static void focusRow(framework::DataGrid* grid, int row) {
        grid->view()->setCurrentIndex(grid->model()->index(row, 1));
    }
    static QString cell(framework::DataGrid* grid, int row, const char* field) {
        return grid->model()->displayText(row, grid->columnOf(field));
    }

    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
    bool realPicker_ = false;
};

void BomGuiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    shell::PrepareApplication(*qApp);
    shell::RegisterShellWindows();
    {
        framework::ScreenTable table;
        RegisterSubsystems(table);
    }
    // The order picker has windows and tests of its own; here it picks at once (no window),
    // whether or not the sales-order screens are built in. The real one comes back at the end.
    realPicker_ = framework::IsScreenRegistered("TFddSel");
    framework::RegisterScreen("TFddSel", [](framework::AppContext& ctx) {
        return std::make_unique<OrderPickerStandIn>(ctx);
    });
    framework::UnregisterWindow("TFddSel");

    const std::filesystem::path base = dir_.path().toStdString();
    const std::string dbFile = (base / "korvell.db").string();
    {
        auto conn = state::openDatabase(dbFile, "", base);
        schema::createSchema(*conn);
        for (const char* sql : {
                 "insert into clda (clbm, clmc, clgg, dylx, dw) values ('F001', '罗纹布', '1x1', "
                 "'外协面料', '米')",
                 "insert into clda (clbm, clmc, clgg, dylx, dw) values ('Y001', '精梳棉纱', "
                 "'32S', '棉纱', '公斤')",
                 "insert into clda (clbm, clmc, clgg, dylx, dw) values ('Y002', '氨纶丝', '40D', "
                 "'棉纱', '公斤')",
                 "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('F001', 'Y001', 1.2, 60)",
                 "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('F001', 'Y002', 1.1, 40)",
                 "insert into xsdd (djh, dhkh, pm, hbtbt, hbt, lbt) values ('D2401-001', "
                 "'DH-2401', '男式T恤', '尺码', 'S,M,XL', '红色,藏青')",
                 "insert into ddlc (ddh, px, lc) values ('D2401-001', 1, '缝制')",
                 "insert into ddlc (ddh, px, lc) values ('D2401-001', 0, '裁剪')",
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
    main_->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void BomGuiTest::addAllocateSaveReopenDelete() {
    MessageAnswerer messages;
    QAbstractButton* item = main_->navigationBar()->item(QStringLiteral("新单记要"));
    QVERIFY(item);
    item->click();
    auto* list = qobject_cast<framework::ListWindow*>(main_->screenWindow("TFbomlr"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Fbomlr"));
    framework::DataGrid* rows = list->grid();
    QCOMPARE(rows->model()->rowCount(), 0);
    QVERIFY(rows->columnOf("订单号") >= 0);

    // 增加: the order picked, 负次 typed, the outsourced fabric split into its two yarns, the
    // first line tied to a colour and a part.
    bool edited = false;
    whenShown<bom::BomEditorWindow>([&](bom::BomEditorWindow* d) {
        edited = true;
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fbomlredit"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->orderBox()));
        QCOMPARE(d->legend()->text(), QStringLiteral("绿色代表已经确认对应颜色、尺寸、部位"));
        QCOMPARE(d->addLineButton()->accessibleName(), QStringLiteral("增行"));
        QCOMPARE(d->quantityBox()->accessibleName(), QStringLiteral("标准数量"));
        d->orderButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("D2401-001"));
        QCOMPARE(d->routeLabel()->text(), QStringLiteral("裁剪,缝制"));
        QTest::keyClicks(d->allowance(0), QStringLiteral("5"));

        QLineEdit* material = d->materialBox()->lineEdit();
        // Focus moves only inside the active window.
        QTRY_VERIFY(d->isActiveWindow());
        material->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(material->hasFocus());
        QTest::keyClicks(material, QStringLiteral("F001"));
        d->widthBox()->setFocus(Qt::TabFocusReason);  // leaving shows code/name
        QCOMPARE(material->text(), QStringLiteral("F001/罗纹布"));
        QTest::keyClicks(d->widthBox(), QStringLiteral("150"));
        QTest::keyClicks(d->weightBox(), QStringLiteral("180"));
        d->tubularBox()->setCurrentIndex(d->tubularBox()->findText(QStringLiteral("否")));
        d->quantityBox()->selectAll();
        QTest::keyClicks(d->quantityBox(), QStringLiteral("2"));
        d->addLineButton()->click();
        QCOMPARE(messages.take(), QStringList());
        framework::DataGrid* grid = d->grid();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0, "棉纱名称"), QStringLiteral("精梳棉纱"));
        QCOMPARE(cell(grid, 0, "棉纱数量"), QStringLiteral("1.4400"));
        QCOMPARE(cell(grid, 1, "棉纱数量"), QStringLiteral("0.8800"));
        QCOMPARE(material->text(), QString());
        QCOMPARE(d->quantityBox()->text(), QStringLiteral("0.000"));

        focusRow(grid, 0);
        bool allocated = false;
        whenShown<bom::BomAllocationWindow>([&](bom::BomAllocationWindow* a) {
            allocated = true;
            QCOMPARE(a->windowTitle(), QStringLiteral("Fbommxedit"));
            QVERIFY(a->colourGroup().ticked->isChecked());
            QComboBox* source = a->colourGroup().source;
            source->setCurrentIndex(1);
            emit source->activated(1);  // "列"
            QCOMPARE(a->colourGroup().candidates->count(), 2);
            a->colourGroup().candidates->setCurrentRow(0);
            a->colourGroup().right->click();
            QCOMPARE(a->colourGroup().chosen->item(0)->text(), QStringLiteral("红色"));
            a->sizeGroup().ticked->setChecked(false);
            a->partEdit()->setText(QStringLiteral("大身"));
            shot(a, QStringLiteral("Fbommxedit"));
            a->okButton()->click();
        });
        d->allocateButton()->click();
        QVERIFY(allocated);
        QCOMPARE(cell(grid, 0, "颜色"), QStringLiteral("红色"));
        QCOMPARE(cell(grid, 0, "部位"), QStringLiteral("大身"));
        const QModelIndex first = grid->model()->index(0, 0);
        const QModelIndex second = grid->model()->index(1, 0);
        QCOMPARE(first.data(Qt::BackgroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
        QVERIFY(!second.data(Qt::BackgroundRole).isValid());
        shot(d, QStringLiteral("Fbomlredit"));

        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    const QStringList saved = messages.take();
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved[0].endsWith(QStringLiteral(": 保存完成")));
    QCOMPARE(rows->model()->rowCount(), 1);
    QCOMPARE(one("select count(*) from boms where ddh='D2401-001'"), std::string("2"));
    QCOMPARE(one("select ys || '/' || bw from boms where id=1"), std::string("红色/大身"));
    QCOMPARE(one("select lc from bom"), std::string("裁剪,缝制"));
    QCOMPARE(one("select fc from xsdd where djh='D2401-001'"), std::string("5"));
    if (!qgetenv("KORVELL_GUI_SHOTS").isEmpty()) {
        // The smallest screen the office uses.
        main_->showNormal();
        main_->resize(1024, 768);
        QTest::qWait(50);
        shot(main_.get(), QStringLiteral("Fbomlr"));
    }

    // 修改: the bill comes back with its lines and allowances; 取消 leaves it.
    focusRow(rows, 0);
    edited = false;
    whenShown<bom::BomEditorWindow>([&](bom::BomEditorWindow* d) {
        edited = true;
        QVERIFY(!d->orderBox()->isEnabled());
        QCOMPARE(d->grid()->model()->rowCount(), 2);
        QCOMPARE(d->allowance(0)->text(), QStringLiteral("5.00"));
        QCOMPARE(d->allowance(1)->text(), QString());
        d->reject();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);

    // 删除 after the question.
    focusRow(rows, 0);
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否真的要删除？")});
    QCOMPARE(rows->model()->rowCount(), 0);
    QCOMPARE(one("select count(*) from boms"), std::string("0"));
}

void BomGuiTest::cleanupTestCase() {
    main_.reset();
    if (app_) app_->end();
    app_.reset();
    framework::UnregisterScreen("TFddSel");
    if (realPicker_) {
        framework::ScreenTable table;
        RegisterSubsystems(table);
    }
}

QTEST_MAIN(BomGuiTest)
#include "bom_gui_test.moc"
