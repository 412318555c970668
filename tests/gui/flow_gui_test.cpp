// The fabric and accessory flow through its windows: log in as admin, open "面辅料计划",
// "面辅料入库" and "面辅料领用" from the navigation, pick the order, book a plan entry, a receipt
// and an issue.

#include <QComboBox>
#include <QDateEdit>

#include "framework/widgets/code_name_edit_window.h"
#include "order_screens_gui_support.h"

using namespace korvell;
using namespace korvell::test;

// Qt Test runs the private slots in the order they are declared, and here they build on one
// another: purchasePlan() books the two plan entries that stockInAndIssue() expects in its grid,
// and emptiedDateIsNoDate() opens the entry for A001 again. Reordering the slots, or running a
// later one alone, leaves it without its rows.
class FlowGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void purchasePlan();
    void stockInAndIssue();
    void emptiedDateIsNoDate();
    void cleanupTestCase();

  private:
    // One fixture for the whole class, so the database keeps its rows from slot to slot.
    GuiFixture gui_;
};

// A failure here makes Qt Test skip the other test slots, so none of them runs on a half-filled
// database.
void FlowGuiTest::initTestCase() {
    QVERIFY(startOrderScreens(
        gui_,
        {
            "insert into clda (clbm, clmc, dylx) values ('A001', '纽扣', '辅料')",
            "insert into clda (clbm, clmc, dylx) values ('W001', '外协平纹', '外协面料')",
            "insert into clda (clbm, clmc, dylx) values ('Y001', '精梳棉纱', '棉纱')",
            "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1, 100)",
            "insert into gysda (gysbm, gysmc) values ('G01', '华纺')",
            "insert into xsdd (djh, rq, dhkh, pm) values ('D001', '2026-03-01', 'DH-7', '圆领衫')",
            "insert into xsdds (djh, hbt, lbt, sl) values ('D001', 'S', '红', 400)",
            "insert into xsdds (djh, hbt, lbt, sl) values ('D001', 'M', '红', 600)",
            "insert into boms (id, ddh, dylx, clbm, mf, kz, ys, sl) values "
            "(1, 'D001', '辅料', 'A001', '', '', '红', 2)",
            "insert into boms (id, ddh, dylx, clbm, mf, kz, ys, sl) values "
            "(2, 'D001', '外协面料', 'W001', '180', '200', '红', 0.5)",
        }));
}

void FlowGuiTest::purchasePlan() {
    Messages messages;
    framework::OrderScreenWindow* w =
        gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料计划"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Fmfljh"));
    QPushButton* arrival = w->action(QStringLiteral("经销面料及辅料"));
    QPushButton* stage = w->action(QStringLiteral("外协面料"));
    QVERIFY(arrival && stage);
    QVERIFY(!arrival->isEnabled() && !stage->isEnabled());
    QCOMPARE(arrival->accessibleName(), QStringLiteral("经销面料及辅料"));
    QCOMPARE(w->orderBox()->accessibleName(), QStringLiteral("订单号"));

    // "查询" before an order was chosen.
    w->queryButton()->click();
    QCOMPARE(messages.take(), QStringList{notice("选择订单有误，请重新选择！")});

    // Enter in the box lists the order typed, in any letter case, without the picker.
    w->orderBox()->setText(QStringLiteral("d001"));
    QTest::keyClick(w->orderBox(), Qt::Key_Return);
    QCOMPARE(w->orderBox()->text(), QStringLiteral("D001"));
    QCOMPARE(w->styleText()->text(), QStringLiteral("DH-7"));
    QCOMPARE(w->leftGrid()->model()->rowCount(), 2);
    QCOMPARE(messages.take(), QStringList{});

    chooseAndQuery(w);
    QCOMPARE(w->orderBox()->text(), QStringLiteral("D001"));
    QCOMPARE(w->styleText()->text(), QStringLiteral("DH-7"));
    QCOMPARE(w->productText()->text(), QStringLiteral("圆领衫"));
    QCOMPARE(w->totalText()->text(), QStringLiteral("1,000.00"));
    framework::DataGrid* lines = w->leftGrid();
    QCOMPARE(lines->model()->rowCount(), 2);
    const int accessory = rowOf(lines, "材料编码", QStringLiteral("A001"));
    QVERIFY(accessory >= 0);
    QCOMPARE(lines->model()->displayText(accessory, lines->columnOf("数量")),
             QStringLiteral("2,000.00"));

    // The outsourced line enables only its own button.
    clickRow(lines, rowOf(lines, "材料编码", QStringLiteral("W001")));
    QVERIFY(!arrival->isEnabled() && stage->isEnabled());

    // An arrival plan for the accessory: the supplier typed, the quantity, 保存.
    clickRow(lines, accessory);
    QVERIFY(arrival->isEnabled() && !stage->isEnabled());
    QCOMPARE(w->rightGrid()->model()->rowCount(), 0);
    bool recorded = false;
    whenShown<framework::RecordDialogWindow>([&](framework::RecordDialogWindow* d) {
        recorded = true;
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fdhjh"));
        QCOMPARE(d->textBox(QStringLiteral("材料名称"))->text(), QStringLiteral("纽扣"));
        QCOMPARE(d->textBox(QStringLiteral("对应类型"))->accessibleName(),
                 QStringLiteral("对应类型"));
        QCOMPARE(d->quantityBox()->text(), QStringLiteral("0.00"));
        QCOMPARE(d->dateBox()->date(), QDate::currentDate());
        shot(d, QStringLiteral("Fdhjh"));
        // Without a supplier, then with a quantity of zero.
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("请选择供应商！")});
        QVERIFY(activate(d));  // back from the message box
        QLineEdit* supplier = d->supplierBox()->lineEdit();
        QCOMPARE(supplier->accessibleName(), QStringLiteral("供 应 商"));
        supplier->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(supplier, QStringLiteral("G01"));
        typeQuantity(d, QStringLiteral("0"));  // leaving the box shows code/name
        QCOMPARE(supplier->text(), QStringLiteral("G01/华纺"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("请输入数量！")});
        // Whole numbers only: the fraction is not taken.
        typeQuantity(d, QStringLiteral("7.5"));
        QCOMPARE(d->quantityBox()->value(), 7);
        typeQuantity(d, QStringLiteral("2000"));
        // The price box takes an amount only; what it holds is the price saved.
        QCOMPARE(d->priceBox()->accessibleName(), QStringLiteral("单    价"));
        d->priceBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(d->priceBox(), QStringLiteral("1x2.5"));
        QCOMPARE(d->priceBox()->text(), QStringLiteral("12.5"));
        d->saveButton()->click();
    });
    arrival->click();
    QVERIFY(recorded);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select dj from mfljh where dyjd='订货'"), std::string("12.5"));
    QCOMPARE(gui_.one("select gysbm from mfljh where dyjd='订货'"), std::string("G01"));
    QCOMPARE(gui_.one("select sl from mfljh where dyjd='订货'"), std::string("2000"));
    // Shown at once, on the line planned for.
    QCOMPARE(w->rightGrid()->model()->rowCount(), 1);
    QCOMPARE(lines->view()->currentIndex().row(), accessory);
    QCOMPARE(w->rightGrid()->footerText(w->rightGrid()->columnOf("数量")),
             QStringLiteral("2,000.00"));

    // A stage plan for the outsourced fabric: the stages offered, a yarn chosen.
    clickRow(lines, rowOf(lines, "材料编码", QStringLiteral("W001")));
    recorded = false;
    whenShown<framework::RecordDialogWindow>([&](framework::RecordDialogWindow* d) {
        recorded = true;
        QVERIFY(activate(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fjdhb"));
        QCOMPARE(d->stageBox()->count(), 3);
        QCOMPARE(d->stageBox()->currentText(), QStringLiteral("采购棉纱计划"));
        QCOMPARE(d->yarnBox()->currentIndex(), -1);
        QCOMPARE(d->yarnBox()->itemText(0), QStringLiteral("Y001/精梳棉纱"));
        shot(d, QStringLiteral("Fjdhb"));
        d->stageBox()->setCurrentIndex(1);
        d->yarnBox()->setCurrentIndex(0);
        QLineEdit* supplier = d->supplierBox()->lineEdit();
        supplier->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(supplier, QStringLiteral("G01"));
        typeQuantity(d, QStringLiteral("500"));
        d->saveButton()->click();
    });
    stage->click();
    QVERIFY(recorded);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select dyjd from mfljh where clbm='W001'"), std::string("织造计划"));
    QCOMPARE(gui_.one("select msbm from mfljh where clbm='W001'"), std::string("Y001"));
    shot(gui_.main(), QStringLiteral("Fmfljh"));
    gui_.main()->closeScreen("TFmfljh");
}

void FlowGuiTest::stockInAndIssue() {
    Messages messages;
    struct Step {
        QString item;
        std::string cls;
        QString button;
        QString title;
        QString quantity;
        QString footer;
    };
    for (const Step& s :
         {Step{QStringLiteral("面辅料入库"), "TFmflrk", QStringLiteral("入库"),
               QStringLiteral("Frkjm"), QStringLiteral("1200"), QStringLiteral("1,200.00")},
          Step{QStringLiteral("面辅料领用"), "TFmflly", QStringLiteral("领用"),
               QStringLiteral("Flrjm"), QStringLiteral("800"), QStringLiteral("800.00")}}) {
        framework::OrderScreenWindow* w = gui_.open<framework::OrderScreenWindow>(s.item);
        QVERIFY(w);
        QPushButton* book = w->action(s.button);
        QVERIFY(book);
        QVERIFY(!book->isEnabled());
        chooseAndQuery(w);
        framework::DataGrid* entries = w->leftGrid();
        QCOMPARE(entries->model()->rowCount(), 2);  // the arrival and the stage plan
        const int accessory = rowOf(entries, "材料编码", QStringLiteral("A001"));
        QVERIFY(accessory >= 0);
        clickRow(entries, accessory);
        QVERIFY(book->isEnabled());
        bool booked = false;
        whenShown<framework::RecordDialogWindow>([&](framework::RecordDialogWindow* d) {
            booked = true;
            QVERIFY(activate(d));
            QCOMPARE(d->windowTitle(), s.title);
            QCOMPARE(d->textBox(QStringLiteral("订 单 号"))->text(), QStringLiteral("D001"));
            QCOMPARE(d->textBox(QStringLiteral("材料名称"))->text(), QStringLiteral("纽扣"));
            shot(d, s.title);
            typeQuantity(d, s.quantity);
            // An issue names who took the goods, typed into boxes of their own.
            if (QLineEdit* taker = d->textBox(QStringLiteral("领 料 人"))) {
                QVERIFY(!taker->isReadOnly());
                QCOMPARE(taker->accessibleName(), QStringLiteral("领 料 人"));
                taker->setFocus(Qt::TabFocusReason);
                taker->insert(QStringLiteral("李四"));
            }
            QCOMPARE(d->textBox(QStringLiteral("领 料 人")) != nullptr, s.cls == "TFmflly");
            d->saveButton()->click();
        });
        book->click();
        QVERIFY(booked);
        QCOMPARE(messages.take(), QStringList());
        clickRow(entries, accessory);
        QCOMPARE(w->rightGrid()->model()->rowCount(), 1);
        QCOMPARE(w->rightGrid()->footerText(w->rightGrid()->columnOf("数量")), s.footer);
        shot(gui_.main(), QString::fromStdString(s.cls));
        gui_.main()->closeScreen(s.cls);
    }
    // Received and issued beside the entry.
    QCOMPARE(gui_.one("select llr from mflly"), std::string("李四"));
    QCOMPARE(gui_.one("select 已入库 from V_mfljh_yt where 材料编码='A001'"), std::string("1200"));
    QCOMPARE(gui_.one("select 已领用 from V_mfljh_yt where 材料编码='A001'"), std::string("800"));
}

// A date deleted with the keys (select all, BackSpace) leaves the box showing nothing: saving
// is refused as for any empty date, not done with the date the box held before.
void FlowGuiTest::emptiedDateIsNoDate() {
    Messages messages;
    framework::OrderScreenWindow* w =
        gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料入库"));
    QVERIFY(w);
    chooseAndQuery(w);
    clickRow(w->leftGrid(), rowOf(w->leftGrid(), "材料编码", QStringLiteral("A001")));
    const std::string before = gui_.one("select count(*) from mflrk");
    bool shown = false;
    whenShown<framework::RecordDialogWindow>([&](framework::RecordDialogWindow* d) {
        shown = true;
        QVERIFY(activate(d));
        typeQuantity(d, QStringLiteral("5"));
        QDateEdit* date = d->dateBox();
        date->setFocus(Qt::TabFocusReason);
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(date, Qt::Key_Backspace);
        QCOMPARE(date->text().trimmed(), QString());
        QTest::mouseClick(d->saveButton(), Qt::LeftButton);
        QCOMPARE(messages.take(), QStringList{notice("请输入日期！")});
        // Still empty once the focus has left it.
        QCOMPARE(date->text().trimmed(), QString());
        QVERIFY(d->isVisible());
        d->reject();
    });
    w->action(QStringLiteral("入库"))->click();
    QVERIFY(shown);
    QCOMPARE(gui_.one("select count(*) from mflrk"), before);
    gui_.main()->closeScreen("TFmflrk");
}

// The fixture's destructor calls finish() as well; a second call finds nothing left to end.
void FlowGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(FlowGuiTest)
#include "flow_gui_test.moc"
