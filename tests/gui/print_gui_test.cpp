// Printing from the order screen through its window: 预览 shows the order sheet in the preview,
// whose 输出PDF writes it through the shared save dialog; 打印 and Ctrl+P go to the printer
// dialog (here its PDF printer); a list with no rows says there is nothing to print.

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolButton>
#include <QtTest>
#include <cstdio>
#include <string>

#include "framework/widgets/base_windows_window.h"
#include "gui_fixture.h"
#include "orders/order_entry_window.h"

using namespace korvell;
using test::whenShown;

namespace {}  // namespace

class PrintGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void orderScreenPreviewsPrintsAndWritesPdf();
    void emptyListSaysSo();
    void cleanupTestCase() { gui_.finish(); }

  private:
    test::GuiFixture gui_;
};

void PrintGuiTest::initTestCase() {
    QVERIFY(gui_.startLoggedIn({
        "update xtsz set xmz='恒织服饰' where xmm='单位名称'",
        "insert into khda (khbm, khmc) values ('C001', '远东服饰')",
        "insert into xsdd (djh, rq, kh, dhkh, pm, hbtbt, hbt, lbt) values ('KZD202601001', "
        "'2026-01-05', 'C001', 'DH-100', '针织T恤', '尺码', 'S,M', '红')",
        "insert into xsdds (djh, hbt, lbt, sl) values ('KZD202601001', 'S', '红', 12)",
        "insert into xsdds (djh, hbt, lbt, sl) values ('KZD202601001', 'M', '红', 30)",
        "insert into spxx (djlx, djh, dsrbm, dsr) values ('订单审核', 'KZD202601001', 'admin', "
        "'系统管理员')",
    }));
    // Leave any maximized state first, so that the size set next is the one the window has.
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(gui_.main()));
}

void PrintGuiTest::orderScreenPreviewsPrintsAndWritesPdf() {
    test::Messages messages;
    auto* w = gui_.open<orders::OrderEntryWindow>(QStringLiteral("订单录入"));
    QVERIFY(w);
    QCOMPARE(w->numberEdit()->text(), QStringLiteral("KZD202601001"));
    for (const char* name : {"BtnPrint", "BtnPrintPreview"}) {
        QToolButton* b = w->toolBar()->button(name);
        QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
        QCOMPARE(b->accessibleName(), b->text());
    }
    QVERIFY(w->toolBar()->button("BtnPrint")->toolTip().contains(QStringLiteral("Ctrl+P")));

    // 预览: the sheet in the preview, one page.
    int previewPages = -1;
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* d) {
        auto* view = d->findChild<QPrintPreviewWidget*>();
        QTRY_VERIFY(view && view->pageCount() > 0);
        previewPages = view->pageCount();
        test::shot(d, QStringLiteral("print_preview"));
        d->reject();
    });
    w->toolBar()->button("BtnPrintPreview")->click();
    QCOMPARE(previewPages, 1);

    // 打印: the printer dialog; its PDF printer writes the sheet.
    const QString printed = gui_.folder() + QStringLiteral("/printed.pdf");
    whenShown<QPrintDialog>([&](QPrintDialog* d) {
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(printed);
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("filename")))
            name->setText(printed);
        d->accept();
    });
    w->toolBar()->button("BtnPrint")->click();
    QTRY_VERIFY(QFileInfo(printed).size() > 0);
    QString text = test::PdfText(printed);
    QVERIFY2(text.contains(QStringLiteral("KZD202601001")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("恒织服饰")));
    QVERIFY(text.contains(QStringLiteral("42.00")));

    // Ctrl+P in the window is the same command.
    bool asked = false;
    whenShown<QPrintDialog>([&](QPrintDialog* d) {
        asked = true;
        d->reject();
    });
    gui_.main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(gui_.main()));
    w->searchBox()->setFocus(Qt::TabFocusReason);
    QTest::keySequence(w->searchBox(), QKeySequence::Print);
    QTRY_VERIFY(asked);

    // 输出PDF in the preview: the shared save dialog names the file; ".pdf" is added.
    const QString saved = gui_.folder() + QStringLiteral("/订单");
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* d) {
        auto* pdf = d->findChild<QAction*>(QStringLiteral("BtnPrintPdf"));
        QVERIFY(pdf);
        whenShown<QFileDialog>([&](QFileDialog* f) { test::saveAs(f, saved); });
        pdf->trigger();
        d->reject();
    });
    w->toolBar()->button("BtnPrintPreview")->click();
    QTRY_VERIFY(QFileInfo(saved + QStringLiteral(".pdf")).size() > 0);
    text = test::PdfText(saved + QStringLiteral(".pdf"));
    QVERIFY2(text.contains(QStringLiteral("针织T恤")), qPrintable(text));
    QCOMPARE(messages.take(), QStringList{});
}

void PrintGuiTest::emptyListSaysSo() {
    test::Messages messages;
    // The test rests on this table being empty, so check that before opening its list.
    QCOMPARE(gui_.one("select count(*) from wxdzb"), std::string("0"));
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("外协对照表"));
    QVERIFY(list);
    QToolButton* print = list->toolBar()->button(framework::TFBaseEditlb::kPrint);
    QVERIFY(print && print->isVisible());
    QCOMPARE(print->text(), QStringLiteral("打印"));
    test::press(list, framework::TFBaseEditlb::kPrint);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("提示: 没有可打印的数据！")});
}

QTEST_MAIN(PrintGuiTest)
#include "print_gui_test.moc"
