// Order entry driven through its window: log in as admin, open "订单录入", press 新单, fill the
// header, lay out a colour × size matrix with the axis picker, type and paste quantities and
// watch the totals, save, review with a technician, set the route, withdraw and delete.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
#include "framework/code_name_edit_window.h"
#include "framework/data_grid_window.h"
#include "framework/qt_dialogs_window.h"
#include "orders/order_entry.h"
#include "orders/order_entry_window.h"
#include "orders/order_picker_window.h"
#include "orders/order_review_window.h"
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

// Answers every message box with OK and records "caption: text".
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

// Picks an item of a drop-down list as a person does: open it (the owner refills it), choose.
void choose(QComboBox* box, const QString& text) {
    box->showPopup();
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    emit box->activated(i);
    box->hidePopup();
}

}  // namespace

class OrdersGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void enterReviewRouteAndDelete();
    void orderPicker();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }
    static void press(orders::OrderEntryWindow* w, const char* button) {
        QToolButton* b = w->toolBar()->button(button);
        QVERIFY2(b && b->isEnabled(), button);
        b->click();
    }
    // Types into a grid cell and commits with Enter, as a person does.
    static void typeCell(framework::DataGrid* grid, int row, int column, const QString& text) {
        QTableView* v = grid->view();
        v->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v->window()));
        v->setFocus(Qt::TabFocusReason);
        v->setCurrentIndex(grid->model()->index(row, column));
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClicks(v, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != v);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    static QString cell(framework::DataGrid* grid, int row, int column) {
        return grid->model()->data(grid->model()->index(row, column)).toString();
    }

    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
};

void OrdersGuiTest::initTestCase() {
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
        for (const char* sql : {
                 "insert into yhb (yhbm, yhxm, yhmm) values ('li', '李四', '')",
                 "insert into khda (khbm, khmc) values ('C001', '远东服饰')",
                 "insert into ewbda (ewbfl, ewbda, sfys, sh) values ('颜色', '红', 1, 'R01')",
                 "insert into ewbda (ewbfl, ewbda, sfys, sh) values ('颜色', '藏青', 1, 'N02')",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'S', 0)",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'M', 0)",
                 "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'L', 0)",
                 "insert into lcda (lcda) values ('裁剪')",
                 "insert into lcda (lcda) values ('缝制')",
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
    // The smallest screen the office has.
    main_->resize(1024, 768);
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void OrdersGuiTest::enterReviewRouteAndDelete() {
    MessageAnswerer messages;
    QAbstractButton* item = main_->navigationBar()->item(QStringLiteral("订单录入"));
    QVERIFY(item);
    item->click();
    auto* w = qobject_cast<orders::OrderEntryWindow*>(main_->screenWindow("TFddlr"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Fddlr"));
    QCOMPARE(messages.take(), QStringList{QStringLiteral("未找到对应的单据！")});
    QCOMPARE(w->searchBox()->accessibleName(), QStringLiteral("单据号查找"));
    QCOMPARE(w->numberEdit()->accessibleName(), QStringLiteral("单 据 号"));
    QCOMPARE(w->toolBar()->button(orders::TFddlr::kReview)->text(), QStringLiteral("审核"));
    QVERIFY(!w->toolBar()->button("BtnPrint")->isVisible());

    // 新单: today's first number, the fields open, an empty matrix.
    press(w, "BtnInsertRecord");
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    QCOMPARE(w->numberEdit()->text(), QStringLiteral("KZD") + month + QStringLiteral("001"));
    QVERIFY(w->numberEdit()->isEnabled());
    QVERIFY(w->bulkStyleBox()->isEnabled());
    QVERIFY(!w->technicianBox()->isEnabled());
    QCOMPARE(w->grid()->model()->rowCount(), 0);
    w->bulkStyleBox()->setText(QStringLiteral("DH-100"));
    w->productNameBox()->setText(QStringLiteral("针织T恤"));
    // Focus moves only inside the active window.
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    QLineEdit* customer = w->customerBox()->lineEdit();
    customer->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(customer, QStringLiteral("C001"));
    w->bulkStyleBox()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(customer->text(), QStringLiteral("C001/远东服饰"));
    choose(w->reviewerBox(), QStringLiteral("admin/系统管理员"));

    // 保存 before the matrix is laid out is refused.
    press(w, "BtnSave");
    QCOMPARE(messages.take(), QStringList{QStringLiteral("请先展开二维表！")});

    // 二维表展开: two colours across, three sizes down, the order changed with 上.
    bool picked = false;
    whenShown<orders::AxisPickerWindow>([&](orders::AxisPickerWindow* p) {
        picked = true;
        QCOMPARE(p->windowTitle(), QStringLiteral("Fewbzk"));
        const auto& cols = p->columnGroup();
        const auto& rows = p->rowGroup();
        choose(cols.category, QStringLiteral("颜色"));
        QCOMPARE(cols.candidates->count(), 2);
        cols.candidates->setCurrentRow(0);
        cols.add->click();
        cols.add->click();
        QCOMPARE(cols.chosen->count(), 2);
        cols.chosen->setCurrentRow(1);
        cols.up->click();
        QCOMPARE(cols.chosen->item(0)->text(), QStringLiteral("N02藏青"));
        QCOMPARE(cols.chosen->currentRow(), 0);
        choose(rows.category, QStringLiteral("尺码"));
        // A double click on a candidate chooses it.
        for (int i = 0; i < 3; ++i) {
            const QPoint at = rows.candidates->visualItemRect(rows.candidates->item(0)).center();
            QTest::mouseClick(rows.candidates->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(rows.candidates->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(rows.chosen->count(), 3);
        shot(p, QStringLiteral("Fewbzk"));
        p->okButton()->click();
    });
    w->expandButton()->click();
    QVERIFY(picked);
    framework::DataGrid* grid = w->grid();
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(w->pane(0)->text(), QStringLiteral("尺码"));
    QCOMPARE(w->pane(1)->text(), QStringLiteral("N02藏青,R01红"));
    const int red = grid->columnOf("R01红");
    const int navy = grid->columnOf("N02藏青");
    const int total = grid->columnOf("合计");
    QVERIFY(navy > 0 && red > navy && total > red);

    // A typed cell updates the row total and the footer at once.
    typeCell(grid, 0, red, QStringLiteral("12"));
    QTRY_COMPARE(cell(grid, 0, total), QStringLiteral("12.00"));
    QCOMPARE(grid->footerText(total), QStringLiteral("12.00"));
    QVERIFY(w->footerSummary().contains(QStringLiteral("合计 12.00")));
    QVERIFY(grid->view()->accessibleDescription().contains(QStringLiteral("R01红 12.00")));

    // Ctrl+V of a spreadsheet block from the focused cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->model()->index(1, navy));
    QTest::keyClick(grid->view(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE(cell(grid, 2, total), QStringLiteral("7.00"));
    QCOMPARE(grid->footerText(total), QStringLiteral("22.00"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t3"));
    grid->view()->setCurrentIndex(grid->model()->index(0, navy));
    QTest::keyClick(grid->view(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(messages.take(),
             QStringList{
                 QStringLiteral("粘贴的内容有1行3列，从“L”行“N02藏青”列起超出了二维表，未粘贴！")});
    shot(main_.get(), QStringLiteral("Fddlr-new"));

    press(w, "BtnSave");
    QCOMPARE(messages.take(), QStringList{QStringLiteral("保存成功！")});
    const std::string number = w->numberEdit()->text().toStdString();
    QCOMPARE(one("select count(*) from xsdds where djh='" + number + "'"), std::string("6"));
    QCOMPARE(one("select sum(sl) from xsdds"), std::string("22"));
    QVERIFY(!w->numberEdit()->isEnabled());
    QVERIFY(!w->bulkStyleBox()->isEnabled());
    QCOMPARE(w->statusLabel()->text(), QStringLiteral("未审核"));
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(!(grid->model()->flags(grid->model()->index(0, red)) & Qt::ItemIsEditable));

    // 审核 with 李四 as technician; 流程 with two steps; 弃审.
    whenShown<orders::PersonPickerWindow>([&](orders::PersonPickerWindow* p) {
        QCOMPARE(p->windowTitle(), QStringLiteral("Frysel"));
        choose(p->personBox(), QStringLiteral("li/李四"));
        p->okButton()->click();
    });
    press(w, orders::TFddlr::kReview);
    QTRY_COMPARE(w->statusLabel()->text(), QStringLiteral("系统管理员已审核"));
    QCOMPARE(w->technicianBox()->text(), QStringLiteral("li/李四"));
    QVERIFY(!w->toolBar()->button("BtnEdit")->isEnabled());
    shot(main_.get(), QStringLiteral("Fddlr-reviewed"));

    whenShown<orders::RouteEditorWindow>([&](orders::RouteEditorWindow* r) {
        QCOMPARE(r->windowTitle(), QStringLiteral("Flcsz"));
        choose(r->processBox(), QStringLiteral("缝制"));
        r->addButton()->click();
        choose(r->processBox(), QStringLiteral("裁剪"));
        r->addButton()->click();
        r->routeList()->setCurrentRow(1);
        r->upButton()->click();
        shot(r, QStringLiteral("Flcsz"));
        r->okButton()->click();
    });
    press(w, orders::TFddlr::kRoute);
    QTRY_COMPARE(one("select count(*) from ddlc"), std::string("2"));
    QCOMPARE(one("select lc from ddlc where px=0"), std::string("裁剪"));

    press(w, orders::TFddlr::kWithdraw);
    QCOMPARE(w->statusLabel()->text(), QStringLiteral("未审核"));
    QCOMPARE(one("select count(*) from ddlc"), std::string("2"));

    // 删除 after the question; nothing is left to show.
    press(w, "BtnDelete");
    QTRY_COMPARE(messages.texts.size(), 3);
    QCOMPARE(messages.take(),
             (QStringList{QStringLiteral("您是否确认删除这个订单？"), QStringLiteral("删除完成"),
                          QStringLiteral("未找到对应的单据！")}));
    QCOMPARE(one("select count(*) from xsdd"), std::string("0"));
    QCOMPARE(one("select count(*) from ddlc"), std::string("0"));
}

void OrdersGuiTest::orderPicker() {
    for (const char* sql :
         {"insert into xsdd (djh, dhkh, pm) values ('KZD202403001', 'DH-1', 'T恤')",
          "insert into xsdd (djh, dhkh, pm) values ('KZD202403002', 'DH-2', '卫衣')"})
        app_->dm().conn().exec(sql);
    framework::AppContext& ctx = app_->context();
    ctx.state.PickResult = "卫";
    whenShown<orders::OrderPickerWindow>([&](orders::OrderPickerWindow* p) {
        QCOMPARE(p->windowTitle(), QStringLiteral("FddSel"));
        framework::DataGrid* g = p->grid();

        QCOMPARE(g->model()->rowCount(), 1);
        shot(p, QStringLiteral("FddSel"));
        const QPoint at = g->view()->visualRect(g->model()->index(0, 0)).center();
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, at);
    });
    auto picker = framework::CreateScreen("TFddSel", ctx);
    QVERIFY(picker);
    ctx.dialogs.runModal(*picker);
    QCOMPARE(ctx.state.PickResult, std::string("KZD202403002"));
}

void OrdersGuiTest::cleanupTestCase() {
    closeDialogs();
    main_.reset();
    app_.reset();
}

QTEST_MAIN(OrdersGuiTest)
#include "orders_gui_test.moc"
