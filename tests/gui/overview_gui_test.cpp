// The order overview driven through its window: log in as admin, open "订单一览" from the
// navigation, narrow the rows by typing and by state, press Enter on an order and find it
// loaded in 订单录入, then open an order screen and find that order chosen.

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/order_screen_window.h"
#include "gui_fixture.h"
#include "orders/order_entry_window.h"
#include "orders/order_overview_window.h"
#include "shell/main_frame_window.h"

using namespace korvell;
using test::shot;

class OverviewGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void enterOpensTheOrderInOrderEntry();
    void cleanupTestCase();

  private:
    // The order numbers the grid shows, top to bottom.
    static QStringList numbers(framework::DataGrid* grid) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, 0).data().toString();
        return out;
    }

    test::GuiFixture gui_;
};

void OverviewGuiTest::initTestCase() {
    QVERIFY(gui_.startLoggedIn({
        "insert into khda (khbm, khmc) values ('C001', '远东服饰')",
        "insert into xsdd (djh, rq, kh, dhkh, pm) values "
        "('KZD202403001', '2024-03-05', 'C001', 'DH-1', 'T恤')",
        "insert into xsdd (djh, rq, kh, dhkh, pm) values "
        "('KZD202404001', '2024-04-09', 'C001', 'AbC-9', 'Polo衫')",
        "insert into xsdds (djh, hbt, lbt, sl) values ('KZD202403001', 'S', '红', 40)",
        "insert into xsdds (djh, hbt, lbt, sl) values ('KZD202404001', 'S', '红', 20)",
        "insert into spxx (djlx, djh, dsrbm, dsr, shrbm, shr) values "
        "('订单审核', 'KZD202403001', 'admin', '系统管理员', 'admin', '系统管理员')",
        "insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq) values "
        "('KZD202403001', 'S', '红', '发货', 10, '2024-04-10')",
    }));
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(gui_.main()));
}

void OverviewGuiTest::enterOpensTheOrderInOrderEntry() {
    test::Messages messages;
    auto* w = gui_.open<orders::OrderOverviewWindow>(QStringLiteral("订单一览"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("订单一览"));
    framework::DataGrid* grid = w->grid();
    QCOMPARE(numbers(grid), (QStringList{"KZD202404001", "KZD202403001"}));
    const int shipped = grid->columnOf("发货%");
    QVERIFY(shipped >= 0);
    QCOMPARE(grid->model()->index(1, shipped).data().toString(), QStringLiteral("25.0"));
    QCOMPARE(w->toolBar()->button(orders::TFddyl::kOpen)->text(), QStringLiteral("打开"));
    shot(w->window(), QStringLiteral("TFddyl"));

    // Ctrl+F from the grid goes to the search box, as in every list.
    grid->view()->setFocus();
    QTest::keySequence(grid->view(), QKeySequence(Qt::CTRL | Qt::Key_F));
    QTRY_VERIFY(w->searchBox()->hasFocus());
    QVERIFY(w->searchBox()->toolTip().contains(QStringLiteral("Ctrl+F")));

    // Typing narrows the rows once the keys pause; the state filter narrows them too.
    w->searchBox()->setFocus();
    QTest::keyClicks(w->searchBox(), QStringLiteral("abc"));
    QTRY_COMPARE(numbers(grid), QStringList{"KZD202404001"});
    w->searchBox()->clear();
    QTRY_COMPARE(numbers(grid).size(), 2);
    w->stateBox()->setCurrentIndex(w->stateBox()->findText(QStringLiteral("已审核")));
    QCOMPARE(numbers(grid), QStringList{"KZD202403001"});

    // Enter on the row opens order entry with that order loaded, although it is not the newest.
    framework::DataGrid* g = grid;
    g->view()->setFocus();
    test::focusRow(g, 0);
    QTest::keyClick(g->view(), Qt::Key_Return);
    QWidget* entryWindow = nullptr;
    QTRY_VERIFY((entryWindow = gui_.screenWindowOf(QStringLiteral("订单录入"))) != nullptr);
    auto* entry = qobject_cast<orders::OrderEntryWindow*>(entryWindow);
    QVERIFY(entry);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("KZD202403001"));

    // The newer order, then a name typed in it and not saved: opening another order asks
    // first, even before the box was left; 取消 keeps the text, 否 loads the other order.
    QCOMPARE(gui_.open<orders::OrderOverviewWindow>(QStringLiteral("订单一览")), w);
    w->stateBox()->setCurrentIndex(w->stateBox()->findText(QStringLiteral("全部")));
    QCOMPARE(numbers(grid), (QStringList{"KZD202404001", "KZD202403001"}));
    test::focusRow(grid, 0);
    w->toolBar()->press(orders::TFddyl::kOpen);
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("KZD202404001"));
    QToolButton* edit = entry->toolBar()->button("BtnEdit");
    QVERIFY(edit && edit->isEnabled());
    edit->click();
    entry->productNameBox()->setFocus();
    entry->productNameBox()->selectAll();
    QTest::keyClicks(entry->productNameBox(), QStringLiteral("Polo-2"));
    QCOMPARE(gui_.open<orders::OrderOverviewWindow>(QStringLiteral("订单一览")), w);
    test::focusRow(grid, 1);
    const QString asked = QStringLiteral("友情提示: 数据已修改，是否保存？");
    messages.prefer(QMessageBox::Cancel);
    w->toolBar()->press(orders::TFddyl::kOpen);
    QCOMPARE(messages.take(), QStringList{asked});
    QCOMPARE(entry->numberEdit()->text(), QStringLiteral("KZD202404001"));
    QCOMPARE(entry->productNameBox()->text(), QStringLiteral("Polo-2"));
    messages.prefer(QMessageBox::No);
    QVERIFY(gui_.open<orders::OrderOverviewWindow>(QStringLiteral("订单一览")));
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QTRY_COMPARE(entry->numberEdit()->text(), QStringLiteral("KZD202403001"));
    QCOMPARE(messages.take(), QStringList{asked});
    QCOMPARE(gui_.one("select pm from xsdd where djh='KZD202404001'"), std::string("Polo衫"));
    messages.prefer(QMessageBox::Yes);

    // From there an order screen opens on the same order, listed already.
    auto* issue = gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料入库"));
    QVERIFY(issue);
    QCOMPARE(issue->orderBox()->text(), QStringLiteral("KZD202403001"));
    QCOMPARE(issue->numberText()->text(), QStringLiteral("KZD202403001"));
    QCOMPARE(issue->styleText()->text(), QStringLiteral("DH-1"));
    QCOMPARE(messages.take(), QStringList{});
}

void OverviewGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(OverviewGuiTest)
#include "overview_gui_test.moc"
