// Order entry driven through its window: log in as admin, open "订单录入", press 新单, fill the
// header, lay out a colour × size matrix with the axis picker, type and paste quantities and
// watch the totals, save, review with a technician, set the route, withdraw and delete.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "db/query.h"
#include "db/quoting.h"
#include "framework/widgets/code_name_edit_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "gui_fixture.h"
#include "orders/order_entry.h"
#include "orders/order_entry_window.h"
#include "orders/order_picker_window.h"
#include "orders/order_review_window.h"
#include "orders/size_ratio_window.h"
#include "shell/main_frame_window.h"
#include "state/comma_list.h"

using namespace korvell;
using test::shot;
using test::whenShown;

namespace {

// Picks an item of a drop-down list as a person does: open it (the owner refills it), choose.
void choose(QComboBox* box, const QString& text) {
    // Opening comes first because the refill replaces the items, so an index found earlier could
    // point at another text. A missing text fails the test but returns only from this helper, not
    // from the test that called it.
    box->showPopup();
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is sent by hand for the slots that listen to it.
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
    void closingWithUnsavedEditsAsks();
    void copyAnOrderWithALongColourMatrix();
    void sizeRatio();
    void cleanupTestCase();

  private:
    std::string one(const std::string& sql) { return gui_.one(sql); }
    // Clicks a toolbar button by its name. The enabled check matters because click() on a disabled
    // button does nothing, and the test would go on and fail somewhere less telling.
    static void press(orders::OrderEntryWindow* w, const char* button) {
        QToolButton* b = w->toolBar()->button(button);
        QVERIFY2(b && b->isEnabled(), button);
        b->click();
    }
    // Types into a grid cell and commits with Enter, as a person does.
    static void typeCell(framework::DataGrid* grid, int row, int column, const QString& text) {
        // The window is activated first because QApplication::focusWidget(), used below to find
        // the editor, only knows a widget in the active window.
        QTableView* v = grid->view();
        v->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v->window()));
        v->setFocus(Qt::TabFocusReason);
        v->setCurrentIndex(grid->model()->index(row, column));
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClicks(v, text.left(1));
        // In a read-only cell no editor opens and the focus stays on the view. The check stops
        // there, before the remaining keys go to the wrong widget.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != v);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Reads the text on display, not the raw number, so a typed 12 comes back from the total
    // column as 12.00.
    static QString cell(framework::DataGrid* grid, int row, int column) {
        return grid->model()->data(grid->model()->index(row, column)).toString();
    }

    test::GuiFixture gui_;
    // Borrowed from gui_ in initTestCase and valid until gui_.finish().
    shell::MainFrameWindow* main_ = nullptr;
};

void OrdersGuiTest::initTestCase() {
    // The colours carry a code in sh and the sizes do not. Code and name together form the column
    // titles the matrix is searched by later: R01 and 红 give R01红.
    QVERIFY(gui_.startLoggedIn({
        "insert into yhb (yhbm, yhxm, yhmm) values ('li', '李四', '')",
        "insert into khda (khbm, khmc) values ('C001', '远东服饰')",
        "insert into ewbda (ewbfl, ewbda, sfys, sh) values ('颜色', '红', 1, 'R01')",
        "insert into ewbda (ewbfl, ewbda, sfys, sh) values ('颜色', '藏青', 1, 'N02')",
        "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'S', 0)",
        "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'M', 0)",
        "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'L', 0)",
        "insert into lcda (lcda) values ('裁剪')",
        "insert into lcda (lcda) values ('缝制')",
    }));
    main_ = gui_.main();
    // The smallest screen the office has.
    main_->showNormal();
    main_->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(main_));
}

void OrdersGuiTest::enterReviewRouteAndDelete() {
    test::Messages messages;
    auto notice = [](const char* text) {
        return test::Messages::underProgramTitle(QString::fromUtf8(text));
    };
    auto* w = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Fddlr"));
    QCOMPARE(messages.take(), QStringList{notice("未找到对应的单据！")});
    QCOMPARE(w->searchBox()->accessibleName(), QStringLiteral("单据号查找"));
    QCOMPARE(w->numberEdit()->accessibleName(), QStringLiteral("单 据 号"));
    QCOMPARE(w->toolBar()->button(orders::TFddlr::kReview)->text(), QStringLiteral("审核"));
    QVERIFY(w->toolBar()->button("BtnPrint")->isVisible());

    // 新单: today's first number, the fields open, an empty matrix.
    press(w, "BtnInsertRecord");
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    QCOMPARE(w->numberEdit()->text(), QStringLiteral("KZD") + month + QStringLiteral("001"));
    QVERIFY(w->numberEdit()->isEnabled() && !w->numberEdit()->isReadOnly());
    QVERIFY(w->bulkStyleBox()->isEnabled() && !w->bulkStyleBox()->isReadOnly());
    QVERIFY(w->technicianBox()->isReadOnly());
    QCOMPARE(w->grid()->model()->rowCount(), 0);
    w->bulkStyleBox()->setText(QStringLiteral("DH-100"));
    w->productNameBox()->setText(QStringLiteral("针织T恤"));
    // Focus moves only inside the active window.
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_));
    QLineEdit* customer = w->customerBox()->lineEdit();
    customer->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(customer, QStringLiteral("C001"));
    w->bulkStyleBox()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(customer->text(), QStringLiteral("C001/远东服饰"));
    choose(w->reviewerBox(), QStringLiteral("admin/系统管理员"));

    // 保存 before the matrix is laid out is refused.
    press(w, "BtnSave");
    QCOMPARE(messages.take(), QStringList{notice("请先展开二维表！")});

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
    // A number no box admits never reaches the cell, whatever editor hands it over.
    for (const char* typed : {"1e308", "-1e308", "inf", "nan", "1000000000001"}) {
        QVERIFY2(!grid->model()->setData(grid->model()->index(0, red), QString::fromLatin1(typed),
                                         Qt::EditRole),
                 typed);
        QCOMPARE(cell(grid, 0, red), QStringLiteral("12.00"));
    }
    // 数量 is the matrix total; 金额 follows a typed 单价 once its box is left.
    auto* quantityBox = w->findChild<QAbstractSpinBox*>(orders::TFddlr::kQuantity);
    auto* priceBox = w->findChild<QLineEdit*>(orders::TFddlr::kPrice);
    auto* amountBox = w->findChild<QLineEdit*>(orders::TFddlr::kAmount);
    QVERIFY(quantityBox && priceBox && amountBox);
    QCOMPARE(quantityBox->text(), QStringLiteral("12.00"));
    QCOMPARE(amountBox->text(), QString());
    priceBox->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(priceBox, QStringLiteral("2.5"));
    QTest::keyClick(priceBox, Qt::Key_Tab);
    QTRY_COMPARE(amountBox->text(), QStringLiteral("30.00"));
    QCOMPARE(priceBox->text(), QStringLiteral("2.50"));
    QVERIFY(amountBox->isReadOnly());

    // Esc in a cell being typed into drops that typing; the new order (its 放弃 is Esc) stays.
    const QString untyped = cell(grid, 2, red);
    grid->view()->setFocus(Qt::TabFocusReason);
    grid->view()->setCurrentIndex(grid->model()->index(2, red));
    QTest::keyClicks(grid->view(), QStringLiteral("9"));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid->view());
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(w->toolBar()->button("BtnSave")->isEnabled());
    QCOMPARE(cell(grid, 2, red), untyped);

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
             QStringList{notice("粘贴的内容有1行3列，从“L”行“N02藏青”列起超出了二维表，未粘贴！")});
    shot(main_, QStringLiteral("Fddlr-new"));

    press(w, "BtnSave");
    QCOMPARE(messages.take(), QStringList{notice("保存成功！")});
    const std::string number = w->numberEdit()->text().toStdString();
    QCOMPARE(one("select count(*) from xsdds where djh='" + number + "'"), std::string("6"));
    QCOMPARE(one("select sum(sl) from xsdds"), std::string("22"));
    QVERIFY(w->numberEdit()->isReadOnly());
    QVERIFY(w->bulkStyleBox()->isReadOnly());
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
    shot(main_, QStringLiteral("Fddlr-reviewed"));

    whenShown<orders::RouteEditorWindow>([&](orders::RouteEditorWindow* r) {
        QCOMPARE(r->windowTitle(), QStringLiteral("Flcsz"));
        choose(r->processBox(), QStringLiteral("缝制"));
        r->addButton()->click();
        choose(r->processBox(), QStringLiteral("裁剪"));
        r->addButton()->click();
        // Two mis-picks: one taken out by "<<", the other by Del in the route.
        r->addButton()->click();
        QCOMPARE(r->routeList()->count(), 3);
        QCOMPARE(r->removeButton()->accessibleName(), QStringLiteral("<<"));
        r->routeList()->setCurrentRow(2);
        r->removeButton()->click();
        QCOMPARE(r->routeList()->count(), 2);
        choose(r->processBox(), QStringLiteral("缝制"));
        r->addButton()->click();
        r->routeList()->setCurrentRow(2);
        QTest::keyClick(r->routeList(), Qt::Key_Delete);
        QCOMPARE(r->routeList()->count(), 2);
        QCOMPARE(r->routeList()->item(1)->text(), QStringLiteral("裁剪"));
        QCOMPARE(r->routeList()->currentRow(), 1);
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
    QCOMPARE(messages.take(), (QStringList{QStringLiteral("友情提示: 您是否确认删除这个订单？"),
                                           notice("删除完成"), notice("未找到对应的单据！")}));
    QCOMPARE(one("select count(*) from xsdd"), std::string("0"));
    QCOMPARE(one("select count(*) from ddlc"), std::string("0"));
}

void OrdersGuiTest::orderPicker() {
    for (const char* sql :
         {"insert into xsdd (djh, dhkh, pm) values ('KZD202403001', 'DH-1', 'T恤')",
          "insert into xsdd (djh, dhkh, pm) values ('KZD202403002', 'DH-2', '卫衣')"})
        gui_.app().dm().conn().exec(sql);
    framework::AppContext& ctx = gui_.app().context();
    // PickResult works in both directions: on the way in it is the search text, here matching only
    // the product 卫衣, and on the way out it holds the number of the picked order.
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
    // Blocks until the double click in the handler closes the picker, so PickResult can be read
    // right after it.
    ctx.dialogs.runModal(*picker);
    QCOMPARE(ctx.state.PickResult, std::string("KZD202403002"));
}

// Unsaved edits are not lost without a word: 退出, the close box, 重注册 and a modal dialog's Esc
// ask "数据已修改，是否保存？"; 取消 keeps the screen, 否 closes it without saving.
void OrdersGuiTest::closingWithUnsavedEditsAsks() {
    gui_.app().dm().conn().exec(
        "insert into spxx (djlx, djh, dsrbm, dsr, shr) values ('订单审核', 'KZD202403001', "
        "'admin', '系统管理员', '系统管理员')");
    // Sets up the answer to the next question only, so it is called again before each one. Button
    // and pointer are captured by value because the handler runs after this call has returned; the
    // string pointed to must still exist then. No Messages object is used in this test, since the
    // answers differ from question to question.
    auto answer = [](QMessageBox::StandardButton button, QString* text) {
        whenShown<QMessageBox>([button, text](QMessageBox* box) {
            *text = box->text();
            box->button(button)->click();
        });
    };
    auto* w = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(w);
    // Moves to KZD202403002, the order whose style number is read back from the database at the
    // end of this part.
    press(w, "BtnLastRecord");
    press(w, "BtnEdit");
    w->bulkStyleBox()->setText(QStringLiteral("改过"));
    const QString question = QStringLiteral("数据已修改，是否保存？");

    QString asked;
    answer(QMessageBox::Cancel, &asked);
    w->toolBar()->button("BtnExit")->click();
    QTRY_COMPARE(asked, question);
    QCOMPARE(main_->screenWindow("TFddlr"), static_cast<QWidget*>(w));
    QVERIFY(w->isVisible());
    // Cancelling must keep the typed text as well as the window.
    QCOMPARE(w->bulkStyleBox()->text(), QStringLiteral("改过"));

    // Emptied before each round, or the text of the previous question would satisfy the comparison
    // even if no new one appeared.
    asked.clear();
    answer(QMessageBox::Cancel, &asked);
    // The action is found by its caption in the first menu. If it were missing nothing would be
    // triggered, and the comparison below would fail on the empty text.
    for (QAction* a : main_->menuBar()->actions().front()->menu()->actions())
        if (a->text() == QStringLiteral("重注册")) a->trigger();
    QTRY_COMPARE(asked, question);
    QCOMPARE(main_->screenWindow("TFddlr"), static_cast<QWidget*>(w));

    asked.clear();
    answer(QMessageBox::No, &asked);
    w->parentWidget()->close();  // the child window's close box
    QTRY_COMPARE(asked, question);
    // The window is freed on closing, so from here on it is looked up by class name and w is no
    // longer used.
    QTRY_VERIFY(!main_->screenWindow("TFddlr"));
    // 否 throws the edit away: the stored style number is still DH-2 and not 改过.
    QCOMPARE(one("select dhkh from xsdd where djh='KZD202403002'"), std::string("DH-2"));

    // A modal dialog: the route editor with a step added, closed with Esc.
    framework::AppContext& ctx = gui_.app().context();
    ctx.state.PickResult = "KZD202403001";
    // Starts as false and is set only after the first Esc was cancelled, so a handler that breaks
    // off early also fails the test.
    bool stayed = false;
    whenShown<orders::RouteEditorWindow>([&](orders::RouteEditorWindow* r) {
        choose(r->processBox(), QStringLiteral("裁剪"));
        r->addButton()->click();
        QString first, second;
        answer(QMessageBox::Cancel, &first);
        QTest::keyClick(r, Qt::Key_Escape);
        QTRY_COMPARE(first, question);
        // Has to be read between the two Esc keys, because the second one really closes the
        // dialog.
        stayed = r->isVisible();
        answer(QMessageBox::No, &second);
        QTest::keyClick(r, Qt::Key_Escape);
        QTRY_COMPARE(second, question);
    });
    auto editor = framework::CreateScreen("TFlcsz", ctx);
    QVERIFY(editor);
    // Leaving with 否 counts as not confirmed, so runModal returns false and the added step is not
    // stored.
    QVERIFY(!ctx.dialogs.runModal(*editor));
    QVERIFY(stayed);
    QCOMPARE(one("select count(*) from ddlc"), std::string("0"));
}

// A stored 5 × 6 order whose colours carry long names, at 1024 × 768: every command on the
// bar in view, the view-mode boxes read-only (not greyed), the colour titles whole in the
// header; 复制新单 gives a new order with the same cells, saved under a number of its own.
void OrdersGuiTest::copyAnOrderWithALongColourMatrix() {
    test::Messages messages;
    const QStringList colours = {
        QStringLiteral("C101深海军蓝Navy Blue紺"), QStringLiteral("C102酒红色Wine Redワイン"),
        QStringLiteral("C103燕麦米白Oatmealオートミール"), QStringLiteral("C104雾霾蓝Dusty Blue"),
        QStringLiteral("C105墨绿色Forest Greenフォレスト")};
    const QStringList sizes = {"XS", "S", "M", "L", "XL", "XXL"};
    const std::string number = "KZD202402001";
    db::Connection& conn = gui_.app().dm().conn();
    conn.exec("insert into khda (khbm, khmc) values ('C020', '浙江远东针织服饰进出口有限公司')");
    auto list = [](const QStringList& titles) {
        std::vector<std::string> items;
        for (const QString& t : titles) items.push_back(t.toStdString());
        return db::quoteLiteral(state::writeCommaList(items));
    };
    conn.exec("insert into xsdd (djh, rq, ypkh, kh, dhkh, pm, jp, hbtbt, hbt, lbt) values ('" +
              number + "', '2024-02-10', 'YP-88', 'C020', 'DH-8801', '女式针织开衫', 1, '尺码', " +
              list(sizes) + ", " + list(colours) + ")");
    conn.exec("insert into spxx (djlx, djh, dsrbm, dsr) values ('订单审核', '" + number +
              "', 'li', '李四')");
    int n = 0;
    for (const QString& size : sizes)
        for (const QString& colour : colours)
            conn.exec("insert into xsdds (djh, hbt, lbt, sl) values ('" + number + "', '" +
                      size.toStdString() + "', '" + colour.toStdString() + "', " +
                      std::to_string(++n * 10) + ")");

    auto* w = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(w);
    w->searchBox()->setText(QString::fromStdString(number));
    w->searchButton()->click();
    QCOMPARE(w->numberEdit()->text(), QString::fromStdString(number));
    QCOMPARE(w->statusLabel()->text(), QStringLiteral("未审核"));
    framework::DataGrid* grid = w->grid();
    QCOMPARE(grid->model()->rowCount(), 6);

    // Every command of the bar is on screen, 打印 and 预览 included; 复制新单 beside 新单 with
    // its key.
    framework::ToolButtonBar* bar = w->toolBar();
    for (const framework::ToolButton& b : w->entryModel()->toolButtons) {
        if (b.separator() || !b.visible) continue;
        QToolButton* button = bar->button(b.name);
        QVERIFY2(button && button->isVisible(), b.caption.c_str());
        const QRect inBar(button->mapTo(w, QPoint(0, 0)), button->size());
        QVERIFY2(w->rect().contains(inBar), b.caption.c_str());
    }
    QToolButton* copy = bar->button(orders::TFddlr::kCopy);
    QCOMPARE(copy->text(), QStringLiteral("复制新单"));
    QVERIFY(copy->toolTip().contains(QStringLiteral("Ctrl+Shift+N")));
    QCOMPARE(copy->parentWidget(), bar->button("BtnInsertRecord")->parentWidget());
    QVERIFY(copy->isEnabled());

    // View mode: the boxes hold their values read-only, in the normal text colour.
    for (QLineEdit* box :
         {w->numberEdit(), w->bulkStyleBox(), w->productNameBox(), w->customerBox()->lineEdit()}) {
        QVERIFY2(box->isEnabled() && box->isReadOnly(), qPrintable(box->accessibleName()));
        QCOMPARE(box->palette().color(QPalette::Text),
                 QApplication::palette(box).color(QPalette::Active, QPalette::Text));
    }
    QVERIFY(!w->customerBox()->button()->isEnabled());
    // The date's calendar does not open on a read-only date.
    QDateEdit* date = w->dateEdit();
    QVERIFY(date->isReadOnly());
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 8, date->height() / 2));
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(date->date(), QDate(2024, 2, 10));
    QCOMPARE(w->reviewerBox()->palette().color(QPalette::Disabled, QPalette::ButtonText),
             w->reviewerBox()->palette().color(QPalette::Active, QPalette::ButtonText));
    // 客户 shows code and name whole.
    QLineEdit* customer = w->customerBox()->lineEdit();
    QCOMPARE(customer->text(), QStringLiteral("C020/浙江远东针织服饰进出口有限公司"));
    QVERIFY2(customer->fontMetrics().horizontalAdvance(customer->text()) <
                 customer->contentsRect().width() - 4,
             qPrintable(QString::number(customer->width())));
    shot(main_, QStringLiteral("Fddlr-view-5x6"));
    // Each colour title is shown whole: the column, at most two header lines high, holds it.
    QHeaderView* header = grid->view()->horizontalHeader();
    const QFontMetrics fm = header->fontMetrics();
    for (const QString& colour : colours) {
        const int c = grid->columnOf(colour.toStdString());
        QVERIFY2(c > 0, qPrintable(colour));
        const QRect room(0, 0, grid->columnWidth(c) - 8, header->height());
        const QRect needed = fm.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, colour);
        QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                 qPrintable(colour + QStringLiteral(" %1x%2 in %3x%4")
                                         .arg(needed.width())
                                         .arg(needed.height())
                                         .arg(room.width())
                                         .arg(room.height())));
    }
    shot(main_, QStringLiteral("Fddlr-view-5x6"));

    // 复制新单: a new order prefilled, no review label, quantities editable.
    copy->click();
    QCOMPARE(messages.take(), QStringList());
    QVERIFY(w->toolBar()->button("BtnSave")->isEnabled());
    QVERIFY(!copy->isEnabled());
    QVERIFY(!w->numberEdit()->isReadOnly());
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    QVERIFY2(w->numberEdit()->text().startsWith(QStringLiteral("KZD") + month),
             qPrintable(w->numberEdit()->text()));
    QCOMPARE(w->statusLabel()->text(), QString());
    QCOMPARE(w->bulkStyleBox()->text(), QStringLiteral("DH-8801"));
    QCOMPARE(customer->text(), QStringLiteral("C020/浙江远东针织服饰进出口有限公司"));
    QCOMPARE(w->reviewerBox()->currentText(), QStringLiteral("li/李四"));
    QCOMPARE(grid->model()->rowCount(), 6);
    const int last = grid->columnOf(colours.last().toStdString());
    QVERIFY(grid->model()->flags(grid->model()->index(0, last)) & Qt::ItemIsEditable);
    shot(main_, QStringLiteral("Fddlr-copy-5x6"));
    press(w, "BtnSave");
    QCOMPARE(messages.take(),
             QStringList{test::Messages::underProgramTitle(QStringLiteral("保存成功！"))});
    const std::string copied = w->numberEdit()->text().toStdString();
    QVERIFY(copied != number);
    auto cells = [&](const std::string& djh) {
        return one(
            "select group_concat(hbt || ':' || lbt || '=' || sl, ';') from (select * "
            "from xsdds where djh='" +
            djh + "' order by id)");
    };
    QCOMPARE(cells(copied), cells(number));
    QCOMPARE(one("select count(*) from xsdds where djh='" + copied + "'"), std::string("30"));
    QCOMPARE(one("select count(*) from spxx where djh='" + copied + "'"), std::string("1"));
    QCOMPARE(w->statusLabel()->text(), QStringLiteral("未审核"));

    // 修改: the boxes open again for typing.
    press(w, "BtnEdit");
    QVERIFY(!w->bulkStyleBox()->isReadOnly());
    QCOMPARE(w->bulkStyleBox()->palette().color(QPalette::Base),
             QApplication::palette(w->bulkStyleBox()).color(QPalette::Base));
    shot(main_, QStringLiteral("Fddlr-edit-5x6"));
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 8, date->height() / 2));
    QTRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();
    press(w, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));
    QCOMPARE(messages.take(), QStringList());
}

// 配码 in edit mode: one total for every colour over the ratio of the six sizes; 放弃 keeps the
// stored order as it was.
void OrdersGuiTest::sizeRatio() {
    test::Messages messages;
    const std::string number = "KZD202402001";
    const std::string stored = one("select sum(sl) from xsdds where djh='" + number + "'");
    auto* w = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(w);
    w->searchBox()->setText(QString::fromStdString(number));
    w->searchButton()->click();
    QVERIFY(!w->ratioButton()->isEnabled());
    QVERIFY(w->ratioButton()->toolTip().contains(QStringLiteral("Ctrl+M")));
    press(w, "BtnEdit");
    QVERIFY(w->ratioButton()->isEnabled());
    bool shown = false;
    whenShown<orders::SizeRatioWindow>([&](orders::SizeRatioWindow* d) {
        shown = true;
        QCOMPARE(static_cast<int>(d->totalBoxes().size()), 5);
        QCOMPARE(d->totalBoxes()[0]->value(), 10 + 60 + 110 + 160 + 210 + 260);
        d->sameForAllBox()->setChecked(true);
        d->allTotalBox()->setValue(100);
        d->ratioBox()->setText(QStringLiteral("1:2:3:3:2:1"));
        shot(d, QStringLiteral("Fpm"));
        d->okButton()->click();
    });
    w->ratioButton()->click();
    QVERIFY(shown);
    framework::DataGrid* grid = w->grid();
    const int first = grid->columnOf("C101深海军蓝Navy Blue紺");
    QVERIFY(first > 0);
    QStringList column;
    for (int r = 0; r < 6; ++r) column << cell(grid, r, first);
    // 100 over 12 parts: 8.33, 16.67, 25 ...; the largest remainders take the two units left.
    QCOMPARE(column, (QStringList{"8.00", "17.00", "25.00", "25.00", "17.00", "8.00"}));
    QCOMPARE(grid->footerText(grid->columnOf("合计")), QStringLiteral("500.00"));
    press(w, "BtnUndo");
    gui_.main()->closeScreen("TFddlr");
    QTRY_VERIFY(!gui_.main()->screenWindow("TFddlr"));
    messages.take();
    QCOMPARE(one("select sum(sl) from xsdds where djh='" + number + "'"), stored);
}

void OrdersGuiTest::cleanupTestCase() {
    gui_.finish();
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(OrdersGuiTest)
#include "orders_gui_test.moc"
