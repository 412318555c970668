// Sorting and searching in the grids of list screens and pickers: a header click (or F7) sorts
// numbers as numbers and dates as dates, the "查找" box filters as the person types, and the
// commands (修改, 删除, a pick, 打印) act on the row shown focused, whatever the order.

#include <algorithm>

#include <QCollator>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "db/query.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "masterdata/processes_window.h"
#include "orders/order_picker_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

namespace {

// The texts of grid column `column` top to bottom, as shown.
QStringList columnTexts(framework::DataGrid* grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, column).data().toString();
    return texts;
}

void clickHeader(framework::DataGrid* grid, int column) {
    QHeaderView* h = grid->view()->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                    h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class GridSearchSortGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void numberColumnSortsAsNumbers();
    void filterKeepsCommandsOnTheRowShown();
    void pickerSortsDatesAndPicksTheRowShown();
    void gridFollowsItsDatasetWhileSortedAndFiltered();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void GridSearchSortGuiTest::initTestCase() {
    QVERIFY(gui_.startLoggedIn({
        "insert into lcda (lcda) values ('裁剪')",
        "insert into lcda (lcda) values ('缝制')",
        "insert into lcda (lcda) values ('整烫')",
        "insert into lcda (lcda) values ('Packing 包装')",
        "insert into xsdd (djh, rq, dhkh, pm) values ('D001', '2026-03-09', 'DH-1', 'T恤')",
        "insert into xsdd (djh, rq, dhkh, pm) values ('D002', '2025-12-31', 'dh-2', '卫衣')",
        "insert into xsdd (djh, rq, dhkh, pm) values ('D003', '2026-01-15', 'DH-3', '背心')",
        "insert into xsdd (djh, dhkh, pm) values ('D004', 'DH-4', '外套')",
        "insert into bom (ddh, fc) values ('D001', 10)",
        "insert into bom (ddh, fc) values ('D002', -2.5)",
        "insert into bom (ddh, fc) values ('D003', 1200)",
        "insert into bom (ddh) values ('D004')",
        "insert into bom (ddh, fc) values ('D005', 9)",
    }));
}

// 新单记要's 负次 by a header click: as numbers (9 before 10, -2.5 first, the empty cell before
// all), again the other way; F7 in the 订单号 column sorts by it. 刷新 keeps the order.
void GridSearchSortGuiTest::numberColumnSortsAsNumbers() {
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("新单记要"));
    QVERIFY(list);
    framework::DataGrid* grid = list->grid();
    const int loss = grid->columnOf("负次");
    const int order = grid->columnOf("订单号");
    QVERIFY(loss >= 0 && order >= 0);
    QVERIFY(grid->view()->horizontalHeader()->accessibleDescription().contains("F7"));

    clickHeader(grid, loss);
    QCOMPARE(grid->sortColumn(), loss);
    QCOMPARE(columnTexts(grid, order), (QStringList{"D004", "D002", "D005", "D001", "D003"}));
    clickHeader(grid, loss);
    QVERIFY(!grid->sortAscending());
    QCOMPARE(columnTexts(grid, order), (QStringList{"D003", "D001", "D005", "D002", "D004"}));
    QCOMPARE(grid->view()->horizontalHeader()->sortIndicatorSection(), loss);
    QCOMPARE(grid->view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(grid->model()->headerData(loss, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QStringLiteral("已按此列降序排列，单击改为升序"));

    // The focused row is the dataset's row, through a refresh too.
    focusRow(grid, 1);
    QCOMPARE(list->listModel().QEdit().field("订单号").asString(), std::string("D001"));
    press(list, framework::TFBaseEditlb::kRefresh);
    QCOMPARE(columnTexts(grid, order), (QStringList{"D003", "D001", "D005", "D002", "D004"}));
    QCOMPARE(grid->currentRow(), list->listModel().QEdit().recNo());
    QCOMPARE(grid->model()->index(grid->view()->currentIndex().row(), order).data().toString(),
             QStringLiteral("D001"));

    // F7 sorts by the focused column.
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->model()->index(0, order));
    QTest::keyClick(grid->view(), Qt::Key_F7);
    QCOMPARE(grid->sortColumn(), order);
    QCOMPARE(columnTexts(grid, order), (QStringList{"D001", "D002", "D003", "D004", "D005"}));
    QVERIFY(gui_.exit(list));
}

// 流程档案 filtered by typing: 修改 and 删除 act on the row shown focused, not on the row the
// dataset was on before; 打印 prints the rows shown; a filter showing nothing refuses 删除.
void GridSearchSortGuiTest::filterKeepsCommandsOnTheRowShown() {
    Messages messages;
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
    QVERIFY(list);
    framework::DataGrid* grid = list->grid();
    QVERIFY(list->searchBar());
    QLineEdit* box = list->searchBar()->edit();
    QCOMPARE(box->accessibleName(), QStringLiteral("查找"));
    QCOMPARE(grid->model()->rowCount(), 4);
    focusRow(grid, 0);  // 裁剪

    // Names in pinyin order where the system's collation has it (Chinese names before Latin
    // ones there), else by code point; the focused row stays the focused row.
    QCollator probe(QLocale(QLocale::Chinese, QLocale::China));
    const bool pinyin = probe.compare(QStringLiteral("安"), QStringLiteral("北")) < 0;
    clickHeader(grid, 1);
    QCOMPARE(columnTexts(grid, 1), pinyin ? (QStringList{"裁剪", "缝制", "整烫", "Packing 包装"})
                                          : (QStringList{"Packing 包装", "整烫", "缝制", "裁剪"}));
    QCOMPARE(grid->model()->index(grid->view()->currentIndex().row(), 1).data().toString(),
             QStringLiteral("裁剪"));
    QCOMPARE(list->listModel().QEdit().field("流程名称").asString(), std::string("裁剪"));

    // Ctrl+F reaches the box from the grid; the words match in any letter case.
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
    QTest::keyClicks(box, QStringLiteral("pACK"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(list->searchBar()->countLabel()->text(), QStringLiteral("显示 1 行，共 4 行"));
    shot(gui_.main(), QStringLiteral("FlcdaEditlb-search"));
    // The row the dataset was on is hidden: the row shown became current.
    QCOMPARE(list->listModel().QEdit().field("流程名称").asString(), std::string("Packing 包装"));
    QCOMPARE(grid->view()->currentIndex().row(), 0);

    bool edited = false;
    whenShown<masterdata::ProcessEditWindow>([&](masterdata::ProcessEditWindow* d) {
        edited = true;
        QCOMPARE(d->nameBox()->text(), QStringLiteral("Packing 包装"));
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);

    // Two words, both must match; Esc clears the box and every row shows again.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->text(), QString());
    QCOMPARE(grid->model()->rowCount(), 4);
    box->setText(QStringLiteral("烫 整"));
    QCOMPARE(columnTexts(grid, 1), QStringList{QStringLiteral("整烫")});

    // 打印 prints what is shown.
    const framework::PrintDocument doc = list->listModel().GridPrintDocument();
    QCOMPARE(doc.tables.front().rows.size(), std::size_t{1});
    QCOMPARE(doc.tables.front().rows.front().front(), std::string("整烫"));
    // …under the words the rows were found by.
    const auto condition =
        std::find_if(doc.fields.begin(), doc.fields.end(),
                     [](const framework::PrintField& f) { return f.label == "条件"; });
    QVERIFY(condition != doc.fields.end());
    QCOMPARE(condition->value, std::string("查找：烫 整"));

    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(),
             (QStringList{QStringLiteral("友情提示: 您是否确认删除这个流程？"),
                          Messages::underProgramTitle(QStringLiteral("删除完成"))}));
    QCOMPARE(gui_.one("select count(*) from lcda where lcda='整烫'"), std::string("0"));
    QCOMPARE(gui_.one("select count(*) from lcda"), std::string("3"));
    // The refresh after the delete keeps the words: nothing matches now, and 删除 says so
    // instead of deleting the row nobody sees.
    QCOMPARE(box->text(), QStringLiteral("烫 整"));
    QCOMPARE(grid->model()->rowCount(), 0);
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{Messages::underProgramTitle(
                                  QString::fromUtf8(framework::ListWindow::kNoRowShown))});
    QCOMPARE(gui_.one("select count(*) from lcda"), std::string("3"));

    // A screen with a search of its own takes the box away: its words go with it.
    list->setSearchBoxShown(false);
    QVERIFY(!list->searchBar());
    QCOMPARE(grid->model()->rowCount(), 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!list->findChild<QLineEdit*>(QStringLiteral("SearchBox")));
    QTest::keyClick(grid->view(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(gui_.exit(list));
}

// The order picker: 日期 sorts as dates (the order without a date first); typing filters; Enter
// on the row shown picks that order.
void GridSearchSortGuiTest::pickerSortsDatesAndPicksTheRowShown() {
    framework::AppContext& ctx = gui_.app().context();
    ctx.state.PickResult.clear();
    bool shown = false;
    whenShown<orders::OrderPickerWindow>([&](orders::OrderPickerWindow* p) {
        shown = true;
        framework::DataGrid* g = p->grid();
        QVERIFY(p->searchBar());
        const int date = g->columnOf("日期");
        const int number = g->columnOf("单据号");
        clickHeader(g, date);
        QCOMPARE(columnTexts(g, number), (QStringList{"D004", "D002", "D003", "D001"}));
        clickHeader(g, date);
        QCOMPARE(columnTexts(g, number), (QStringList{"D001", "D003", "D002", "D004"}));
        shot(p, QStringLiteral("FddSel-sorted"));

        // DH-2 is stored as "dh-2": letter case does not matter.
        QTest::keyClicks(p->searchBar()->edit(), QStringLiteral("DH-"));
        QCOMPARE(g->model()->rowCount(), 4);
        QTest::keyClicks(p->searchBar()->edit(), QStringLiteral("2"));
        QCOMPARE(columnTexts(g, number), QStringList{"D002"});
        // Enter goes to the grid, Enter there picks.
        QTest::keyClick(p->searchBar()->edit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g->view()));
        QTest::keyClick(g->view(), Qt::Key_Return);
    });
    auto picker = framework::CreateScreen("TFddSel", ctx);
    QVERIFY(picker);
    ctx.dialogs.runModal(*picker);
    QVERIFY(shown);
    QCOMPARE(ctx.state.PickResult, std::string("D002"));
}

// A grid on its own over a dataset that changes: sums, selection and the dataset's cursor follow
// the rows shown; new rows take their sorted place and the filter stays.
void GridSearchSortGuiTest::gridFollowsItsDatasetWhileSortedAndFiltered() {
    db::Connection& conn = gui_.app().dm().conn();
    conn.execNative("CREATE TABLE grid_v (id INTEGER PRIMARY KEY, name TEXT, qty REAL)");
    conn.execNative(
        "INSERT INTO grid_v (name, qty) VALUES ('red A', 5), ('blue B', 30), ('red C', 12), "
        "('green D', 7)");
    db::Query q(conn);
    q.setSql("select * from grid_v order by id");
    q.open();
    framework::GridSpec gridSpec;
    gridSpec.multiSelect = true;
    gridSpec.columns.resize(3);
    gridSpec.columns[0].field = gridSpec.columns[0].caption = "id";
    gridSpec.columns[0].hidden = true;
    gridSpec.columns[1].field = "name";
    gridSpec.columns[1].caption = "名称";
    gridSpec.columns[2].field = "qty";
    gridSpec.columns[2].caption = "数量";
    gridSpec.columns[2].displayFormat = "#,##0.00";
    gridSpec.columns[2].footerSum = true;
    framework::DataGrid grid;
    grid.setDialogs(&gui_.dialogs());
    grid.setQuery(&q);
    grid.rebuild(gridSpec);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy chosen(&grid, &framework::DataGrid::rowChosen);

    grid.sortBy(2, false);
    grid.setFilterText(QStringLiteral("RED"));
    QCOMPARE(columnTexts(&grid, 1), (QStringList{"red C", "red A"}));
    // The sums are of the rows shown.
    QCOMPARE(grid.footerText(2), QStringLiteral("17.00"));
    // The dataset was on 'red A' (row 0), which is shown: it stays current.
    QCOMPARE(q.recNo(), 0);
    QCOMPARE(grid.view()->currentIndex().row(), 1);
    grid.view()->selectAll();
    QCOMPARE(grid.selectedRows(), (std::vector<int>{0, 2}));

    // The dataset's cursor put on a hidden row: the first row shown becomes current, and the
    // screen is told.
    chosen.clear();
    q.moveTo(1);
    grid.syncFromDataset();
    QCOMPARE(q.recNo(), 2);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.front().front().toInt(), 2);

    // A reopened dataset with a new row: in its sorted place, the filter still on.
    conn.execNative("INSERT INTO grid_v (name, qty) VALUES ('red E', 20)");
    q.close();
    q.open();
    grid.refresh();
    QCOMPARE(columnTexts(&grid, 1), (QStringList{"red E", "red C", "red A"}));
    QCOMPARE(grid.footerText(2), QStringLiteral("37.00"));

    grid.setFilterText({});
    QCOMPARE(columnTexts(&grid, 1), (QStringList{"blue B", "red E", "red C", "green D", "red A"}));
    QCOMPARE(grid.footerText(2), QStringLiteral("74.00"));
    grid.sortBy(-1);
    QCOMPARE(columnTexts(&grid, 1), (QStringList{"red A", "blue B", "red C", "green D", "red E"}));
    grid.setQuery(nullptr);
}

void GridSearchSortGuiTest::cleanupTestCase() {
    gui_.finish();
}

// A 1024 × 768 screen: what fits an office's screen is checked here.
int main(int argc, char** argv) {
    QTemporaryDir config;
    test::UseOfficeScreen(config);
    QApplication app(argc, argv);
    GridSearchSortGuiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "grid_search_sort_gui_test.moc"
