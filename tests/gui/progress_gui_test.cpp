// The process reports through their windows: log in as admin, open "成衣流程汇报" and
// "外协面料流程汇报" from the navigation, pick the order, report one cell and one outsourced
// stage.

#include <QComboBox>
#include <QDateEdit>

#include "framework/code_name_edit_window.h"
#include "order_screens_gui_support.h"

using namespace korvell;
using namespace korvell::test;

// Takes one seeded order, D001, through two stage-reporting screens. Each test opens its screen by
// caption, queries the order, picks a row in the left grid and clicks the report command; a
// handler registered beforehand fills in the record dialog and saves. The result is then checked
// in the database and in the right grid, which lists the reports of the picked row. initTestCase
// must seed the data first, but the two tests read different report tables and do not need each
// other's rows.
class ProgressGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void garmentReport();
    void outsourcedReport();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void ProgressGuiTest::initTestCase() {
    // The ddlc stages go in with px 2 before px 1, so a list in insertion order would fail the
    // stage check in garmentReport. The two mfljh rows share order, material and quantity but
    // differ in dylx, and outsourcedReport expects only the first.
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
        }));
}

void ProgressGuiTest::garmentReport() {
    Messages messages;
    flow::OrderScreenWindow* w = gui_.open<flow::OrderScreenWindow>(QStringLiteral("成衣流程汇报"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Fcylchb"));
    QPushButton* report = w->action(QStringLiteral("成衣流程"));
    QVERIFY(report);
    QVERIFY(!report->isEnabled());
    chooseAndQuery(w);
    framework::DataGrid* cells = w->leftGrid();
    QCOMPARE(cells->model()->rowCount(), 2);
    QVERIFY(cells->columnOf("最近阶段") >= 0);
    // Find the row by its size, not by a fixed position. The index is used again after the second
    // query, which therefore has to keep the row order.
    const int m = rowOf(cells, "行标题", QStringLiteral("M"));
    QVERIFY(m >= 0);
    clickRow(cells, m);
    QVERIFY(report->isEnabled());
    bool reported = false;
    whenShown<flow::RecordDialogWindow>([&](flow::RecordDialogWindow* d) {
        reported = true;
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fcylchbjm"));
        QCOMPARE(d->textBox(QStringLiteral("行 标 题"))->text(), QStringLiteral("M"));
        QCOMPARE(d->textBox(QStringLiteral("款    号"))->text(), QStringLiteral("DH-7"));
        QStringList stages;
        for (int i = 0; i < d->stageBox()->count(); ++i) stages << d->stageBox()->itemText(i);
        // The first two stages come from the order's ddlc rows, sorted by px; 入库 and 发货 are not
        // seeded there and still have to follow them.
        QCOMPARE(stages, (QStringList{QStringLiteral("裁剪"), QStringLiteral("缝制"),
                                      QStringLiteral("入库"), QStringLiteral("发货")}));
        QCOMPARE(d->stageBox()->currentIndex(), 0);
        shot(d, QStringLiteral("Fcylchbjm"));
        d->saveButton()->click();
        // Saving without a quantity must give this notice and leave the dialog open, since the
        // handler goes on using it. take() also empties the list, so the check after the dialog
        // sees only later messages.
        QCOMPARE(messages.take(), QStringList{notice("请输入数量！")});
        // Index 2 is 入库. It is reported although 裁剪 and 缝制 have no report yet.
        d->stageBox()->setCurrentIndex(2);
        typeQuantity(d, QStringLiteral("550"));
        d->saveButton()->click();
    });
    report->click();
    // Without this flag the checks inside the handler could be skipped unnoticed if the dialog
    // never appeared.
    QVERIFY(reported);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select dyjd from cylc where hbt='M'"), std::string("入库"));
    // Pick the cell again before reading the right grid, so that it shows the report just saved.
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
    flow::OrderScreenWindow* w =
        gui_.open<flow::OrderScreenWindow>(QStringLiteral("外协面料流程汇报"));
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
    whenShown<flow::RecordDialogWindow>([&](flow::RecordDialogWindow* d) {
        reported = true;
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fwxlchbjm"));
        // The stage is the dyjd of the picked plan row and is locked, unlike in the garment
        // dialog, where the user chooses it.
        QCOMPARE(d->stageBox()->currentText(), QStringLiteral("织造计划"));
        QVERIFY(!d->stageBox()->isEnabled());
        // The plan row holds only the codes Y001 and G01; the names beside them come from the clda
        // and gysda rows seeded above.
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
    // No where clause is needed: the seed puts nothing in wxlc, so the report just saved is its
    // only row. Supplier and yarn were never typed, so they must have been carried over from the
    // plan row.
    QCOMPARE(gui_.one("select gysbm from wxlc"), std::string("G01"));
    QCOMPARE(gui_.one("select msbm from wxlc"), std::string("Y001"));
    QCOMPARE(gui_.one("select sl from wxlc"), std::string("480"));
    clickRow(entries, 0);
    QCOMPARE(w->rightGrid()->model()->rowCount(), 1);
    shot(gui_.main(), QStringLiteral("Fwxlchb"));
    gui_.main()->closeScreen("TFwxlchb");
}

void ProgressGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(ProgressGuiTest)
#include "progress_gui_test.moc"
