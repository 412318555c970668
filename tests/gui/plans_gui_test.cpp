// Production planning driven through its windows: log in as admin, open "面料计划" from the
// navigation, generate a plan with "增加", change one quantity, save it; then report a quantity
// against a plan line from "面料计划汇报".

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "framework/base_screens.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "gui_fixture.h"
#include "plans/plans_windows_window.h"
#include "tests/support/order_picker_stand_in.h"

using namespace korvell;
using test::press;
using test::shot;
using test::whenShown;

namespace {

// Gives the text in the form the Messages object records it, so that it can be compared with
// take() directly.
QString notice(const char* text) {
    return test::Messages::underProgramTitle(QString::fromUtf8(text));
}

// The rectangle is in viewport coordinates, so the click goes to the viewport. The cell must be
// scrolled into view, or its centre lies outside and the click meets no row.
void clickCell(framework::DataGrid* grid, int row, int column) {
    const QRect cell = grid->view()->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

// The second test depends on the first: the plan lines it reports against are the eight that were
// generated and saved there.
class PlansGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void generateChangeAndSave();
    void reportAgainstAPlanLine();
    void cleanupTestCase();

  private:
    test::GuiFixture gui_;
};

void PlansGuiTest::initTestCase() {
    test::OrderPickerStandIn::answer = "K1";
    gui_.standIn<test::OrderPickerStandIn>("TFddSel");
    // Order K1 has four quantities, two sizes by two colours, and two fabrics that each apply to
    // both colours and both sizes. That makes 4 × 2 = 8 plan lines. The 5, 3 and 2 of the order
    // are percentages added one after the other to the needed quantity.
    QVERIFY(gui_.startLoggedIn({
        "insert into xsdd (djh, dhkh, pm, fc, rs, zs) values "
        "('K1', 'DH-2026-01', '女式T恤', 5, 3, 2)",
        "insert into xsdds (djh, hbt, lbt, sl) values ('K1', 'S', '红', 100), "
        "('K1', 'M', '红', 200), ('K1', 'S', '藏青', 50), ('K1', 'M', '藏青', 80)",
        "insert into clda (clbm, clmc) values ('F1', '全棉汗布'), ('F2', '罗纹')",
        "insert into boms (id, ddh, dylx, clbm, mc, bw, ys, cm, sl, mssl) values "
        "(1, 'K1', '经销面料', 'F1', '全棉汗布 有效门幅180 克重200G/M2', '大身', "
        "'红,藏青', 'S,M', 1.2, 0), "
        "(2, 'K1', '经销面料', 'F2', '罗纹 有效门幅160', '领口', '红,藏青', 'S,M', 0.3, 0)",
    }));
    // The screens as they look on a 1024 × 768 display.
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(gui_.main()));
}

void PlansGuiTest::generateChangeAndSave() {
    test::Messages messages;
    // The navigation caption decides which kind of plan the window handles; the panel text checked
    // below shows that 面料 arrived.
    auto* list = gui_.open<plans::PlanListWindow>(QStringLiteral("面料计划"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Fjhsclb"));
    QCOMPARE(list->kindPanel()->text(), QStringLiteral("面料"));
    QCOMPARE(list->grid()->model()->rowCount(), 0);
    // 删除 does nothing here.
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList());

    bool generated = false;
    // Set up before 增加, since the press below does not return while the dialog is open. For the
    // same reason the handler has to end with the dialog closed, here through the successful save.
    whenShown<plans::PlanGenerationWindow>([&](plans::PlanGenerationWindow* d) {
        generated = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fjhsc"));
        QCOMPARE(d->kindPanel()->text(), QStringLiteral("面料"));
        QCOMPARE(d->orderBox()->accessibleName(), QStringLiteral("订 单 号"));
        QCOMPARE(d->confirmButton()->accessibleName(), QStringLiteral("确认"));
        QVERIFY(d->orderBox()->isEnabled());

        // Saving before an order is picked is refused.
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("请选择订单号")});

        d->orderButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("K1"));
        // The plan takes over the number of its order.
        QCOMPARE(d->numberBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->styleBox()->text(), QStringLiteral("DH-2026-01"));
        QCOMPARE(d->productBox()->text(), QStringLiteral("女式T恤"));
        framework::DataGrid* grid = d->grid();
        QCOMPARE(grid->model()->rowCount(), 8);
        const int colour = grid->columnOf("颜色");
        const int size = grid->columnOf("尺码");
        const int quantity = grid->columnOf("数量");
        // columnOf gives a negative number for an unknown title, so this is checked before the
        // columns are used to read cells.
        QVERIFY(colour >= 0 && size >= 0 && quantity >= 0);
        QCOMPARE(grid->model()->displayText(1, colour), QStringLiteral("红"));
        QCOMPARE(grid->model()->displayText(1, size), QStringLiteral("M"));
        shot(d, QStringLiteral("Fjhsc"));

        // The second line (红/M): its quantity comes into the box, is changed and confirmed.
        clickCell(grid, 1, 0);
        // 1.2 × 200 is 240; with 5, 3 and 2 percent added in turn it becomes 252, 259.56 and
        // 264.7512, shown with two decimals.
        QCOMPARE(d->quantityBox()->text(),
                 QStringLiteral("264.75"));  // 1.2 × 200 × 1.05 × 1.03 × 1.02
        // The old quantity is selected so that the typed one replaces it and is not appended to
        // it.
        d->quantityBox()->selectAll();
        QTest::keyClicks(d->quantityBox(), QStringLiteral("300.5"));
        // 确认 carries the box into the grid line. Saving stores the grid, so this has to come
        // first.
        d->confirmButton()->click();
        QCOMPARE(grid->model()->displayText(1, quantity), QStringLiteral("300.50"));
        QCOMPARE(messages.take(), QStringList());

        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("保存完成")});
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(generated);
    // The list has one row for each plan, while the table below holds the eight lines of it.
    QTRY_COMPARE(list->grid()->model()->rowCount(), 1);
    QCOMPARE(gui_.one("select count(*) from jhbs where ddh='K1' and jhlx='面料'"),
             std::string("8"));
    // bomsid is needed because both fabrics have a line for 红 in M; only the first one was
    // changed.
    QCOMPARE(
        gui_.one("select sl from jhbs where ddh='K1' and jhlx='面料' and ys='红' and cm='M' and "
                 "bomsid=1"),
        std::string("300.5"));
    shot(gui_.main(), QStringLiteral("Fjhsclb"));

    // 修改 opens the saved plan with the order box locked.
    bool modified = false;
    whenShown<plans::PlanGenerationWindow>([&](plans::PlanGenerationWindow* d) {
        modified = true;
        QVERIFY(!d->orderBox()->isEnabled());
        QVERIFY(!d->orderButton()->isEnabled());
        QCOMPARE(d->numberBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->grid()->model()->rowCount(), 8);
        // Nothing was changed, so the dialog closes without a question, as the empty message list
        // at the end confirms.
        d->reject();
    });
    // 修改 works on the current row, so one is set first.
    list->grid()->view()->setCurrentIndex(list->grid()->model()->index(0, 0));
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(modified);
    QCOMPARE(messages.take(), QStringList());
}

void PlansGuiTest::reportAgainstAPlanLine() {
    test::Messages messages;
    auto* list = gui_.open<plans::PlanListWindow>(QStringLiteral("面料计划汇报"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Fjhhblb"));
    QCOMPARE(list->kindPanel()->text(), QStringLiteral("面料"));
    // isHidden is true only for a button hidden on purpose, whereas a missing visibility could
    // also come from a parent window that is not shown.
    QVERIFY(list->toolBar()->button(framework::TFBaseEditlb::kModify)->isHidden());

    bool reported = false;
    whenShown<plans::PlanReportWindow>([&](plans::PlanReportWindow* d) {
        reported = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fjhhbedit"));
        QCOMPARE(d->dateBox()->date(), QDate::currentDate());
        QCOMPARE(d->styleBox()->accessibleName(), QStringLiteral("款    号"));
        d->saveButton()->click();
        // The missing plan is reported before the missing quantity, which gets its own notice once
        // a plan is picked.
        QCOMPARE(messages.take(), QStringList{notice("请选择计划！")});

        // The plan picker: the fabric plan's lines; a double click picks the one of 藏青/S.
        whenShown<plans::PlanPickerWindow>([&](plans::PlanPickerWindow* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Fjhsel"));
            framework::DataGrid* grid = p->grid();
            QCOMPARE(grid->model()->rowCount(), 8);
            shot(p, QStringLiteral("Fjhsel"));
            const int colour = grid->columnOf("颜色");
            const int size = grid->columnOf("尺码");
            // Each colour and size appears twice, once for each fabric. The search stops at the
            // first match, and the query at the end confirms that this was the line of fabric 1.
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                if (grid->model()->displayText(row, colour) == QStringLiteral("藏青") &&
                    grid->model()->displayText(row, size) == QStringLiteral("S")) {
                    const QRect cell = grid->view()->visualRect(grid->model()->index(row, 0));
                    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
                    // A picker left open would keep its modal loop running and hang the test, so
                    // it is closed before the failure is reported.
                    if (p->isVisible()) {
                        p->reject();
                        QFAIL("the double click did not pick");
                    }
                    // The double click has closed the picker, so its grid is not read any further.
                    return;
                }
            }
            p->reject();
            QFAIL("no line 藏青/S");
        });
        // Returns only after the nested handler above has picked a line, so the boxes can be
        // checked at once.
        d->planButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("K1"));
        QCOMPARE(d->styleBox()->text(), QStringLiteral("DH-2026-01"));
        // The colour of the picked line arrives in the row title box and its size in the column
        // title box.
        QCOMPARE(d->rowTitleBox()->text(), QStringLiteral("藏青"));
        QCOMPARE(d->columnTitleBox()->text(), QStringLiteral("S"));
        shot(d, QStringLiteral("Fjhhbedit"));

        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("请输入数量！")});
        d->quantityBox()->selectAll();
        QTest::keyClicks(d->quantityBox(), QStringLiteral("12"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{notice("保存完成")});
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(reported);
    QTRY_COMPARE(list->grid()->model()->rowCount(), 1);
    // jhid links the report to its plan line, so the join proves that the quantity went to the
    // line picked by the double click.
    QCOMPARE(
        gui_.one("select h.sl from jhbhb h join jhbs s on h.jhid = s.id where s.ys = '藏青' and "
                 "s.cm = 'S' and s.bomsid = 1"),
        std::string("12"));
    // The report records who entered it. The name is compared with the one in yhb, so the test
    // does not depend on how the admin user is called.
    QCOMPARE(gui_.one("select lrr from jhbhb"),
             gui_.one("select yhxm from yhb where yhbm='admin'"));
    shot(gui_.main(), QStringLiteral("Fjhhblb"));
}

void PlansGuiTest::cleanupTestCase() {
    gui_.finish();
}

// Provides main() with a QApplication; the moc output is included afterwards because the test
// class lives in this source file.
QTEST_MAIN(PlansGuiTest)
#include "plans_gui_test.moc"
