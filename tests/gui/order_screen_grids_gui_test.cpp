// The grids of the order screens (purchase plan, stock-in, issue, both process reports) at
// 1024 × 768: the columns a person reads fit the grid without scrolling and the columns that
// repeat the chosen order are hidden. Printing what a grid shows: the order picker's 打印 and an
// order screen's 打印 write PDFs (through the printer dialog's PDF printer) with their rows and
// the condition the rows were chosen by.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/order_screen_window.h"
#include "gui_fixture.h"
#include "orders/order_picker_window.h"

using namespace korvell;
using test::whenShown;

namespace {

constexpr const char* kOrder = "KZD2027010001";

// With KORVELL_GUI_SHOTS set, keeps a copy of the PDF there (beside the screenshots).
void keep(const QString& pdf, const QString& name) {
    const QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    const QString copy = QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".pdf"));
    QFile::remove(copy);
    QFile::copy(pdf, copy);
}

// Answers the next printer dialog with its PDF printer writing `path`.
void printNextTo(const QString& path) {
    whenShown<QPrintDialog>([path](QPrintDialog* d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(path);
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename"))) name->setText(path);
        d->accept();
    });
}

// Closes a child screen (its frame in the main window), so that the next open starts afresh.
bool closeScreen(QWidget* w) {
    QPointer<QWidget> guard(w);
    QWidget* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    (frame ? frame : w)->close();
    return QTest::qWaitFor([&guard] { return guard.isNull(); }, 5000);
}

// A click on a grid's row, as a person's.
void clickRow(framework::DataGrid* grid, int row) {
    int column = 0;
    while (grid->view()->isColumnHidden(column)) ++column;
    const QRect cell = grid->view()->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}

// The row of a grid whose column `field` shows `text`, or -1.
int rowWith(framework::DataGrid* grid, const char* field, const char* text) {
    const int column = grid->columnOf(field);
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->displayText(r, column) == QString::fromUtf8(text)) return r;
    return -1;
}

// The grid's columns of these fields that are shown and whose right edge is beyond the
// viewport (the person would have to scroll to read them), by caption; "<missing>" for a field
// the grid lacks or hides.
QStringList notInView(framework::DataGrid* grid, const std::vector<const char*>& fields) {
    QStringList out;
    QHeaderView* header = grid->view()->horizontalHeader();
    const int width = grid->view()->viewport()->width();
    for (const char* field : fields) {
        const int c = grid->columnOf(field);
        if (c < 0 || grid->view()->isColumnHidden(c)) {
            out << QStringLiteral("<missing> ") + QString::fromUtf8(field);
            continue;
        }
        const int right = header->sectionViewportPosition(c) + header->sectionSize(c);
        if (right > width)
            out << QString::fromUtf8(field) +
                       QStringLiteral(" ends at %1 of %2").arg(right).arg(width);
    }
    return out;
}

// The sums under the grid that do not fit their column (the footer would cut them off).
QStringList cutSums(framework::DataGrid* grid) {
    QStringList out;
    const QFontMetrics fm = grid->view()->fontMetrics();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString sum = grid->footerText(c);
        if (sum.isEmpty() || grid->view()->isColumnHidden(c)) continue;
        // The footer leaves 3 pixels on the left and 4 on the right of the text.
        if (grid->view()->columnWidth(c) < fm.horizontalAdvance(sum) + 7) out << sum;
    }
    return out;
}

// The fields of these that the grid shows.
QStringList shown(framework::DataGrid* grid, const std::vector<const char*>& fields) {
    QStringList out;
    for (const char* field : fields) {
        const int c = grid->columnOf(field);
        if (c >= 0 && !grid->view()->isColumnHidden(c)) out << QString::fromUtf8(field);
    }
    return out;
}

}  // namespace

class OrderScreenGridsGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void neededColumnsFitAt1024();
    void pickerPrintsItsRows();
    void orderScreenPrintsBothGrids();
    void cleanupTestCase() { gui_.finish(); }

  private:
    // Opens the screen, picks the order through the real picker (by Enter on its row) and
    // presses 查询.
    framework::OrderScreenWindow* openWithOrder(const QString& item);

    test::GuiFixture gui_;
};

void OrderScreenGridsGuiTest::initTestCase() {
    std::vector<std::string> seed = {
        "update xtsz set xmz='恒织服饰' where xmm='单位名称'",
        "insert into clda (clbm, clmc, clgg, dylx) values ('F001', '32支精梳棉单面汗布', "
        "'32S/1', '经销面料')",
        "insert into clda (clbm, clmc, dylx) values ('A001', '树脂四眼纽扣18L', '辅料')",
        "insert into clda (clbm, clmc, dylx) values ('W001', '40支棉氨纶罗纹', '外协面料')",
        "insert into clda (clbm, clmc, dylx) values ('Y001', '40支精梳棉纱', '棉纱')",
        "insert into gysda (gysbm, gysmc) values ('G01', '华纺织造有限公司')",
        "insert into xsdd (djh, rq, dhkh, pm) values ('KZD2027010001', '2027-01-05', "
        "'DH-2701-A', '女式圆领开衫')",
        "insert into xsdd (djh, rq, dhkh, pm) values ('KZD2027010002', '2027-01-06', "
        "'DH-2702', '男式V领套衫')",
        "insert into ddlc (ddh, px, lc) values ('KZD2027010001', 1, '裁剪')",
        "insert into ddlc (ddh, px, lc) values ('KZD2027010001', 2, '缝制')",
        "insert into boms (id, ddh, dylx, clbm, mf, kz, ys, bw, sl) values "
        "(1, 'KZD2027010001', '经销面料', 'F001', '180', '200', '藏青', '大身', 0.45)",
        "insert into boms (id, ddh, dylx, clbm, mf, kz, ys, bw, sl) values "
        "(2, 'KZD2027010001', '辅料', 'A001', '', '', '米白', '门襟', 6)",
        "insert into boms (id, ddh, dylx, clbm, mf, kz, ys, bw, sl) values "
        "(3, 'KZD2027010001', '外协面料', 'W001', '170', '260', '酒红', '领口', 0.2)",
        "insert into mfljh (id, ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, "
        "lrrq, lrr) values (1, 'KZD2027010001', '经销面料', 'F001', '180', '200', '藏青', "
        "1350, '订货', 'G01', '', '2027-02-01', '2027-01-08', 'admin')",
        "insert into mfljh (id, ddh, dylx, clbm, mf, kz, ys, sl, dyjd, gysbm, msbm, jhdhrq, "
        "lrrq, lrr) values (2, 'KZD2027010001', '外协面料', 'W001', '170', '260', '酒红', 600, "
        "'织造计划', 'G01', 'Y001', '2027-02-05', '2027-01-08', 'admin')",
        "insert into mflrk (jhbsid, ddh, dylx, sl, rkrq, lrrq, lrr) values ('1', "
        "'KZD2027010001', '经销面料', 800, '2027-02-02', '2027-02-02', 'admin')",
        "insert into mflrk (jhbsid, ddh, dylx, sl, rkrq, lrrq, lrr) values ('1', "
        "'KZD2027010001', '经销面料', 450, '2027-02-03', '2027-02-03', 'admin')",
        "insert into mflly (jhbsid, ddh, dylx, sl, rkrq, lrrq, lrr) values ('1', "
        "'KZD2027010001', '经销面料', 320, '2027-02-04', '2027-02-04', 'admin')",
        "insert into mflly (jhbsid, ddh, dylx, sl, rkrq, lrrq, lrr) values ('1', "
        "'KZD2027010001', '经销面料', 700, '2027-02-05', '2027-02-05', 'admin')",
        "insert into wxlc (ddh, dylx, clbm, mf, kz, ys, dyjd, gysbm, msbm, sl, hbrq, lrrq, lrr) "
        "values ('KZD2027010001', '外协面料', 'W001', '170', '260', '酒红', '织造计划', 'G01', "
        "'Y001', 450, '2027-02-06', '2027-02-06', 'admin')",
    };
    // Three colours × five sizes, as a knitwear order has them.
    const char* colours[] = {"藏青", "米白", "酒红"};
    const char* sizes[] = {"S", "M", "L", "XL", "XXL"};
    int n = 0;
    for (const char* colour : colours)
        for (const char* size : sizes)
            seed.push_back(std::string("insert into xsdds (djh, hbt, lbt, sl) values "
                                       "('KZD2027010001', '") +
                           size + "', '" + colour + "', " + std::to_string(100 + 20 * n++) + ")");
    seed.push_back(
        "insert into cylc (ddh, hbt, lbt, dyjd, sl, hbrq, lrrq, lrr) values ('KZD2027010001', "
        "'M', '藏青', '裁剪', 120, '2027-02-10', '2027-02-10', 'admin')");
    QVERIFY(gui_.startLoggedIn(seed));
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(gui_.main()));
}

framework::OrderScreenWindow* OrderScreenGridsGuiTest::openWithOrder(const QString& item) {
    auto* w = gui_.open<framework::OrderScreenWindow>(item);
    if (!w) return nullptr;
    w->orderBox()->setText(QString::fromUtf8(kOrder));
    whenShown<orders::OrderPickerWindow>([](orders::OrderPickerWindow* d) {
        framework::DataGrid* grid = d->grid();
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        test::focusRow(grid, 0);
        QTest::keyClick(grid->view(), Qt::Key_Return);
    });
    w->pickButton()->click();
    if (w->numberText()->text() != QString::fromUtf8(kOrder)) return nullptr;
    w->queryButton()->click();
    return w;
}

void OrderScreenGridsGuiTest::neededColumnsFitAt1024() {
    struct Case {
        const char* item;
        const char* leftRowField;  // the left row clicked is the one whose field reads…
        const char* leftRowText;
        std::vector<const char*> leftNeeded;
        std::vector<const char*> rightNeeded;
        const char* shot;
    };
    const std::vector<Case> cases = {
        {"面辅料计划",
         "材料名称",
         "32支精梳棉单面汗布",
         {"对应类型", "材料名称", "颜色", "门幅", "克重", "部位", "单耗", "数量"},
         {"材料名称", "颜色", "门幅", "克重", "数量", "已入库", "已领用"},
         "fit_fabric_plan"},
        {"面辅料入库",
         "材料名称",
         "32支精梳棉单面汗布",
         {"对应类型", "材料名称", "颜色", "门幅", "克重", "数量", "已入库", "已领用"},
         {"材料名称", "入库日期", "数量"},
         "fit_stock_in"},
        {"面辅料领用",
         "材料名称",
         "32支精梳棉单面汗布",
         {"对应类型", "材料名称", "颜色", "门幅", "克重", "数量", "已入库", "已领用"},
         {"材料名称", "出库日期", "数量"},
         "fit_issue"},
        {"成衣流程汇报",
         "行标题",
         "M",
         {"行标题", "列标题", "数量", "已入库", "已发货", "最近阶段"},
         {"行标题", "列标题", "对应阶段", "数量", "汇报日期"},
         "fit_garment_report"},
        {"外协面料流程汇报",
         "材料名称",
         "40支棉氨纶罗纹",
         {"对应类型", "材料名称", "颜色", "门幅", "克重", "对应阶段", "数量", "已入库"},
         {"颜色", "对应阶段", "数量", "汇报日期"},
         "fit_outsourced_report"},
    };
    const std::vector<const char*> repeating = {"订单号", "款号", "大货款号", "品名"};
    for (const Case& c : cases) {
        test::Messages messages;
        const QString item = QString::fromUtf8(c.item);
        framework::OrderScreenWindow* w = openWithOrder(item);
        QVERIFY2(w, c.item);
        framework::DataGrid* left = w->leftGrid();
        QVERIFY2(left->model()->rowCount() > 0, c.item);
        const int row = rowWith(left, c.leftRowField, c.leftRowText);
        QVERIFY2(row >= 0, c.item);
        clickRow(left, row);
        framework::DataGrid* right = w->rightGrid();
        QTRY_VERIFY2(right->model()->rowCount() > 0, c.item);
        test::shot(gui_.main(), QString::fromUtf8(c.shot));

        QCOMPARE(notInView(left, c.leftNeeded), QStringList{});
        QCOMPARE(notInView(right, c.rightNeeded), QStringList{});
        QCOMPARE(cutSums(right), QStringList{});
        QCOMPARE(shown(left, repeating), QStringList{});
        QCOMPARE(shown(right, repeating), QStringList{});
        // Hidden, not dropped: the order's number is still in the dataset the buttons read.
        QVERIFY2(left->columnOf("订单号") >= 0, c.item);
        QCOMPARE(messages.take(), QStringList{});
        QVERIFY(closeScreen(w));
    }
}

void OrderScreenGridsGuiTest::pickerPrintsItsRows() {
    test::Messages messages;
    auto* w = gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料入库"));
    QVERIFY(w);
    const QString pdf = gui_.folder() + QStringLiteral("/picker.pdf");
    const QString found = gui_.folder() + QStringLiteral("/picker-found.pdf");
    bool printed = false;
    whenShown<orders::OrderPickerWindow>([&](orders::OrderPickerWindow* d) {
        QTRY_COMPARE(d->grid()->model()->rowCount(), 2);
        QPushButton* print = d->printButton();
        QVERIFY(print && print->isVisible());
        QCOMPARE(print->accessibleName(), QStringLiteral("打印"));
        QVERIFY(print->toolTip().contains(QStringLiteral("Ctrl+P")));
        test::shot(d, QStringLiteral("order_picker"));
        // Ctrl+P in the picker's grid prints, as its button does.
        printNextTo(pdf);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->grid()->view()->setFocus(Qt::TabFocusReason);
        QTest::keySequence(d->grid()->view(), QKeySequence::Print);
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        // Narrowed by the 查找 box: only the rows shown print, under the words typed.
        d->searchBar()->edit()->setText(QStringLiteral("v领"));
        QTRY_COMPARE(d->grid()->model()->rowCount(), 1);
        printNextTo(found);
        d->printButton()->click();
        QTRY_VERIFY(QFileInfo(found).size() > 0);
        printed = true;
        d->reject();
    });
    w->orderBox()->setText(QStringLiteral("kzd2027"));
    w->pickButton()->click();
    QVERIFY(printed);
    keep(pdf, QStringLiteral("order_picker"));
    const QString text = test::PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("订单选择")), qPrintable(text));
    QVERIFY2(
        text.contains(QStringLiteral("条件")) && text.contains(QStringLiteral("关键字：kzd2027")),
        qPrintable(text));
    for (const char* cell : {"KZD2027010001", "KZD2027010002", "女式圆领开衫", "DH-2702"})
        QVERIFY2(text.contains(QString::fromUtf8(cell)), cell);
    const QString narrowed = test::PdfText(found);
    QVERIFY2(narrowed.contains(QStringLiteral("关键字：kzd2027；查找：v领")), qPrintable(narrowed));
    QVERIFY2(narrowed.contains(QStringLiteral("KZD2027010002")), qPrintable(narrowed));
    QVERIFY2(!narrowed.contains(QStringLiteral("KZD2027010001")), qPrintable(narrowed));
    QCOMPARE(messages.take(), QStringList{});
}

void OrderScreenGridsGuiTest::orderScreenPrintsBothGrids() {
    test::Messages messages;
    // The screen opens on the order the person last worked on; with none, nothing is listed.
    gui_.app().state().CurrentOrder.clear();
    auto* w = gui_.open<framework::OrderScreenWindow>(QStringLiteral("面辅料计划"));
    QVERIFY(w);
    QPushButton* print = w->printButton();
    QVERIFY(print && print->isVisible());
    QVERIFY(print->toolTip().contains(QStringLiteral("Ctrl+P")));
    // Before 查询 the grids are empty.
    print->click();
    QCOMPARE(messages.take(), QStringList{QStringLiteral("提示: 没有可打印的数据！")});
    QVERIFY(closeScreen(w));

    w = openWithOrder(QStringLiteral("面辅料计划"));
    QVERIFY(w);
    framework::DataGrid* left = w->leftGrid();
    const int row = rowWith(left, "材料名称", "32支精梳棉单面汗布");
    QVERIFY(row >= 0);
    clickRow(left, row);
    QTRY_VERIFY(w->rightGrid()->model()->rowCount() > 0);
    const QString pdf = gui_.folder() + QStringLiteral("/plan.pdf");
    printNextTo(pdf);
    w->printButton()->click();
    QTRY_VERIFY(QFileInfo(pdf).size() > 0);
    keep(pdf, QStringLiteral("fabric_plan"));
    const QString text = test::PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("面辅料计划")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("订单号：KZD2027010001")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("DH-2701-A")), qPrintable(text));
    // Every line of the order's bill of materials, with its quantity (单耗 × the order's 3,600)
    // as the grid shows it.
    for (const char* cell : {"32支精梳棉单面汗布", "树脂四眼纽扣18L", "40支棉氨纶罗纹", " 1,620.00",
                             " 21,600.00", " 720.00"})
        QVERIFY2(text.contains(QString::fromUtf8(cell)), cell);
    // The entries of the first line, under a heading that names it, with the receipts so far.
    QVERIFY2(text.contains(QStringLiteral("记录：32支精梳棉单面汗布 藏青 180 200")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("1,350.00")) && text.contains(QStringLiteral("1,250.00")),
             qPrintable(text));

    // Ctrl+P anywhere in the screen is the same command.
    bool asked = false;
    whenShown<QPrintDialog>([&](QPrintDialog* d) {
        asked = true;
        d->reject();
    });
    gui_.main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(gui_.main()));
    w->rightGrid()->view()->setFocus(Qt::TabFocusReason);
    QTest::keySequence(w->rightGrid()->view(), QKeySequence::Print);
    QTRY_VERIFY(asked);
    QCOMPARE(messages.take(), QStringList{});
    QVERIFY(closeScreen(w));
}

QTEST_MAIN(OrderScreenGridsGuiTest)
#include "order_screen_grids_gui_test.moc"
