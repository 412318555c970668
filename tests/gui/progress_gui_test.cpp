// The process reports through their windows: log in as admin, open "成衣流程汇报" and
// "外协面料流程汇报" from the navigation, pick the order, report one cell and one outsourced
// stage.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QProgressBar>
#include <QScreen>
#include <QTableWidget>

#include "framework/widgets/code_name_edit_window.h"
#include "order_screens_gui_support.h"
#include "progress/stage_report_window.h"

using namespace korvell;
using namespace korvell::test;

class ProgressGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void garmentReport();
    void outsourcedReport();
    void wholeOrderReportAndProgress();
    void stockList();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void ProgressGuiTest::initTestCase() {
    QVERIFY(startOrderScreens(
        gui_,
        {
            "insert into clda (clbm, clmc, dylx) values ('W001', '外协平纹', '外协面料')",
            "insert into clda (clbm, clmc, dylx) values ('Y001', '精梳棉纱', '棉纱')",
            "insert into gysda (gysbm, gysmc) values ('G01', '华纺')",
            "insert into xsdd (djh, rq, dhkh, pm) values ('D001', '2026-03-01', 'DH-7', '圆领衫')",
            "insert into xsdds (djh, hbt, lbt, sl) values ('D001', 'S', '红', 400)",
            "insert into xsdds (djh, hbt, lbt, sl) values ('D001', 'M', '红', 600)",
            "insert into ddlc (ddh, px, lc) values ('D001', 2, '缝制')",
            "insert into ddlc (ddh, px, lc) values ('D001', 1, '裁剪')",
            "insert into mfljh (ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, lrrq, "
            "lrr) values ('D001', '外协面料', 'W001', '180', '200', '红', 500, '织造计划', 'G01', "
            "'Y001', '2026-04-01', '2026-03-02', 'x')",
            "insert into mfljh (ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, lrrq, "
            "lrr) values ('D001', '经销面料', 'W001', '180', '200', '红', 500, '订货', 'G01', "
            "'', '2026-04-01', '2026-03-02', 'x')",
            // D003: four sizes × three colours through 裁剪, 缝制 and 整烫, partly cut and sewn.
            "insert into xsdd (djh, rq, dhkh, pm, hbtbt, hbt, lbt) values ('D003', '2026-03-05', "
            "'DH-9', '针织开衫', '尺码', 'S,M,L,XL', '红,藏青,米白')",
            "insert into xsdds (djh, hbt, lbt, sl) select 'D003', s.t, c.t, s.n * c.n from "
            "(select 'S' as t, 10 as n union all select 'M', 20 union all select 'L', 20 union all "
            "select 'XL', 10) s, (select '红' as t, 3 as n union all select '藏青', 2 union all "
            "select '米白', 1) c",
            "insert into ddlc (ddh, px, lc) values ('D003', 1, '裁剪'), ('D003', 2, '缝制'), "
            "('D003', 3, '整烫')",
            "insert into cylc (ddh, hbt, lbt, dyjd, sl) select djh, hbt, lbt, '裁剪', sl from "
            "xsdds "
            "where djh='D003' and lbt<>'米白'",
            "insert into cylc (ddh, hbt, lbt, dyjd, sl) select djh, hbt, lbt, '缝制', sl / 2 from "
            "xsdds where djh='D003' and lbt='红'",
            "insert into cylc (ddh, hbt, lbt, dyjd, sl) values ('D003', 'M', '红', '整烫', 10)",
            "insert into mflrk (jhbsid, ddh, dylx, sl) select CAST(id AS TEXT), ddh, dylx, 400 "
            "from mfljh where dyjd='订货'",
            "insert into mflly (jhbsid, ddh, dylx, sl) select CAST(id AS TEXT), ddh, dylx, 150 "
            "from mfljh where dyjd='订货'",
        }));
}

void ProgressGuiTest::garmentReport() {
    Messages messages;
    framework::OrderScreenWindow* w =
        gui_.open<framework::OrderScreenWindow>(QStringLiteral("成衣流程汇报"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Fcylchb"));
    QPushButton* report = w->action(QStringLiteral("成衣流程"));
    QVERIFY(report);
    QVERIFY(!report->isEnabled());
    chooseAndQuery(w);
    framework::DataGrid* cells = w->leftGrid();
    QCOMPARE(cells->model()->rowCount(), 2);
    QVERIFY(cells->columnOf("最近阶段") >= 0);
    const int m = rowOf(cells, "行标题", QStringLiteral("M"));
    QVERIFY(m >= 0);
    clickRow(cells, m);
    QVERIFY(report->isEnabled());
    bool reported = false;
    whenShown<framework::RecordDialogWindow>([&](framework::RecordDialogWindow* d) {
        reported = true;
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fcylchbjm"));
        QCOMPARE(d->textBox(QStringLiteral("行 标 题"))->text(), QStringLiteral("M"));
        QCOMPARE(d->textBox(QStringLiteral("款    号"))->text(), QStringLiteral("DH-7"));
        QStringList stages;
        for (int i = 0; i < d->stageBox()->count(); ++i) stages << d->stageBox()->itemText(i);
        QCOMPARE(stages, (QStringList{QStringLiteral("裁剪"), QStringLiteral("缝制"),
                                      QStringLiteral("入库"), QStringLiteral("发货")}));
        QCOMPARE(d->stageBox()->currentIndex(), 0);
        shot(d, QStringLiteral("Fcylchbjm"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("请输入数量！")});
        d->stageBox()->setCurrentIndex(2);
        typeQuantity(d, QStringLiteral("550"));
        d->saveButton()->click();
    });
    report->click();
    QVERIFY(reported);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select dyjd from cylc where ddh='D001' and hbt='M'"), std::string("入库"));
    clickRow(cells, m);
    QCOMPARE(w->rightGrid()->model()->rowCount(), 1);
    QCOMPARE(w->rightGrid()->footerText(w->rightGrid()->columnOf("数量")),
             QStringLiteral("550.00"));
    // The cell grid shows where the cell stands after the next "查询".
    w->queryButton()->click();
    QCOMPARE(cells->model()->displayText(m, cells->columnOf("最近阶段")), QStringLiteral("入库"));
    shot(gui_.main(), QStringLiteral("Fcylchb"));
    gui_.main()->closeScreen("TFcylchb");
}

void ProgressGuiTest::outsourcedReport() {
    Messages messages;
    framework::OrderScreenWindow* w =
        gui_.open<framework::OrderScreenWindow>(QStringLiteral("外协面料流程汇报"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Fwxlchb"));
    QPushButton* report = w->action(QStringLiteral("外协汇报"));
    QVERIFY(report);
    chooseAndQuery(w);
    framework::DataGrid* entries = w->leftGrid();
    QCOMPARE(entries->model()->rowCount(), 1);  // the arrival plan is left out
    clickRow(entries, 0);
    QVERIFY(report->isEnabled());
    bool reported = false;
    whenShown<framework::RecordDialogWindow>([&](framework::RecordDialogWindow* d) {
        reported = true;
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fwxlchbjm"));
        QCOMPARE(d->stageBox()->currentText(), QStringLiteral("织造计划"));
        QVERIFY(!d->stageBox()->isEnabled());
        QCOMPARE(d->textBox(QStringLiteral("对应棉纱"))->text(), QStringLiteral("Y001/精梳棉纱"));
        QCOMPARE(d->supplierBox()->lineEdit()->text(), QStringLiteral("G01/华纺"));
        QVERIFY(!d->supplierBox()->lineEdit()->isEnabled());
        shot(d, QStringLiteral("Fwxlchbjm"));
        typeQuantity(d, QStringLiteral("480"));
        d->saveButton()->click();
    });
    report->click();
    QVERIFY(reported);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select gysbm from wxlc"), std::string("G01"));
    QCOMPARE(gui_.one("select msbm from wxlc"), std::string("Y001"));
    QCOMPARE(gui_.one("select sl from wxlc"), std::string("480"));
    clickRow(entries, 0);
    QCOMPARE(w->rightGrid()->model()->rowCount(), 1);
    shot(gui_.main(), QStringLiteral("Fwxlchb"));
    gui_.main()->closeScreen("TFwxlchb");
}

namespace {

// The whole screen as it shows (the dialog over the main window) when KORVELL_GUI_SHOTS names
// a folder.
void screenShot(QWidget* fallback, const QString& name) {
    const QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    QTest::qWait(200);
    QPixmap p = QGuiApplication::primaryScreen()->grabWindow(0);
    if (p.isNull() || QGuiApplication::platformName() == QStringLiteral("offscreen"))
        p = fallback->grab();
    p.save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

}  // namespace

// 整单汇报 for an order: typed, Enter to the next cell, a block pasted, 填满, saved; then 订单进度.
void ProgressGuiTest::wholeOrderReportAndProgress() {
    Messages messages;
    framework::OrderScreenWindow* w =
        gui_.open<framework::OrderScreenWindow>(QStringLiteral("成衣流程汇报"));
    QVERIFY(w);
    QPushButton* whole = w->action(QStringLiteral("整单汇报"));
    QPushButton* progress = w->action(QStringLiteral("订单进度"));
    QVERIFY(whole && progress);
    // The screen opens on the order chosen last (D001), so both are enabled at once.
    QVERIFY(whole->isEnabled());
    QVERIFY(whole->toolTip().contains(QStringLiteral("Ctrl+B")));
    OrderPickerStandIn::answer = "D003";
    chooseAndQuery(w);
    QVERIFY(whole->isEnabled());  // an order is enough, no cell needed
    QVERIFY(progress->isEnabled());

    bool shown = false;
    whenShown<progress::StageReportWindow>([&](progress::StageReportWindow* d) {
        shown = true;
        QVERIFY(activate(d));
        QTableWidget* m = d->matrix();
        QCOMPARE(m->rowCount(), 5);     // four sizes and 合计
        QCOMPARE(m->columnCount(), 4);  // three colours and 合计
        QCOMPARE(d->stageBox()->currentText(), QStringLiteral("裁剪"));
        // At 缝制: M/红 was cut 60, sewn 30.
        d->stageBox()->setCurrentIndex(1);
        emit d->stageBox()->activated(1);
        QCOMPARE(m->item(1, 0)->data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("M 红：订单 60，缝制已报 30，裁剪 60，本次 0"));
        // A screen reader reads the cell's row, column, this report and the three figures.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(m);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("M 红 本次 0"));
        QCOMPARE(cell->text(QAccessible::Description),
                 QStringLiteral("M 红：订单 60，缝制已报 30，裁剪 60，本次 0"));
        shot(d, QStringLiteral("Fzdhb"));
        // Typed into M/红, Enter moves on to M/藏青.
        m->setFocus();
        m->setCurrentCell(1, 0);
        QTest::keyClick(m, Qt::Key_2);  // a key opens the box with what it types
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(m->currentRow(), 1);
        QCOMPARE(m->currentColumn(), 1);
        if (auto* editor = QApplication::focusWidget(); editor && editor != m)
            QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(m->item(1, 0)->text(), QStringLiteral("25"));
        QCOMPARE(m->item(1, 3)->text(), QStringLiteral("25"));  // the row's total
        // A block pasted from S/藏青: S/藏青 = 5, S/米白 = 1, M/藏青 = 7, M/米白 = 2.
        QApplication::clipboard()->setText(QStringLiteral("5\t1\n7\t2\n"));
        m->setCurrentCell(0, 1);
        QTest::keySequence(m, QKeySequence::Paste);
        QCOMPARE(m->item(1, 1)->text(), QStringLiteral("7"));
        QCOMPARE(m->item(4, 1)->text(), QStringLiteral("12"));  // the column's total
        QCOMPARE(m->item(4, 3)->text(), QStringLiteral("40"));
        screenShot(d, QStringLiteral("Fzdhb-typed"));
        // 藏青 and 米白 were never sewn beyond what was cut... 米白 was never cut: asked, 是.
        d->saveButton()->click();
    });
    whole->click();
    QVERIFY(shown);
    const QStringList asked = messages.take();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(QStringLiteral("S 米白：本次 1，已报 0，裁剪 0")));
    QCOMPARE(gui_.one("select count(*) from cylc where ddh='D003' and dyjd='缝制'"),
             std::string("9"));  // the four already there and five new
    QCOMPARE(gui_.one("select sum(sl) from cylc where ddh='D003' and dyjd='缝制'"),
             std::string("130"));

    bool pictured = false;
    whenShown<progress::OrderProgressWindow>([&](progress::OrderProgressWindow* p) {
        pictured = true;
        QVERIFY(activate(p));
        QCOMPARE(static_cast<int>(p->bars().size()), 5);  // 裁剪 缝制 整烫 入库 发货
        QCOMPARE(p->bars()[0]->accessibleName(), QStringLiteral("裁剪"));
        // 裁剪: 300 of 360.
        QCOMPARE(p->bars()[0]->value(), 833);
        QCOMPARE(p->matrix()->item(1, 0)->text(), QStringLiteral("整烫 10/60"));
        screenShot(p, QStringLiteral("Fddjd"));
        p->close();
    });
    progress->click();
    QVERIFY(pictured);
    QCOMPARE(messages.take(), QStringList());
    gui_.main()->closeScreen("TFcylchb");
}

// 库存查询 opens from the navigation as a list.
void ProgressGuiTest::stockList() {
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("库存查询"));
    QVERIFY(list);
    QCOMPARE(list->grid()->model()->rowCount(), 1);
    QVERIFY(list->grid()->columnOf("结存") >= 0);
    QCOMPARE(list->grid()->footerText(list->grid()->columnOf("结存")), QStringLiteral("250.00"));
    screenShot(gui_.main(), QStringLiteral("Fkccx"));
    press(list, "BtnStockPerOrder");
    QCOMPARE(list->grid()->columnOf("订单号"), -1);
    QVERIFY(gui_.exit(list));
}

void ProgressGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(ProgressGuiTest)
#include "progress_gui_test.moc"
