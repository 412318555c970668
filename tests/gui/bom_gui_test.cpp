// The bill of materials driven through its windows: log in as admin, open "新单记要", add the
// bill of an order with an outsourced fabric, tie one line to a colour and a part, save, reopen
// and delete it.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include "bom/bom_allocation_window.h"
#include "bom/bom_editor_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/order_picker_stand_in.h"

using namespace korvell;
using test::focusRow;
using test::press;
using test::shot;
using test::whenShown;

namespace {

// Gives the text as the grid displays it, formatting included, for a row counted from 0 and a
// column found by its field name. Looking the column up keeps the checks independent of column
// order.
QString cell(framework::DataGrid* grid, int row, const char* field) {
    return grid->model()->displayText(row, grid->columnOf(field));
}

}  // namespace

// A single test carries one bill through its whole life, each step building on the rows left by
// the one before: add and save, reopen and cancel, then delete. The order of the steps therefore
// matters.
class BomGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void addAllocateSaveReopenDelete();
    void cleanupTestCase();

  private:
    test::GuiFixture gui_;
};

void BomGuiTest::initTestCase() {
    // The answer is static, so it can be set before the program creates the picker. It must name
    // an order inserted below, as the editor goes on to look up that order's route.
    test::OrderPickerStandIn::answer = "D2401-001";
    gui_.standIn<test::OrderPickerStandIn>("TFddSel");
    // F001 consists of two yarns, with coefficient 1.2 and share 60 for Y001, and 1.1 and 40 for
    // Y002. The route steps are inserted in reverse of their px, so only sorting by px gives 裁剪
    // before 缝制.
    QVERIFY(gui_.startLoggedIn({
        "insert into clda (clbm, clmc, clgg, dylx, dw) values ('F001', '罗纹布', '1x1', "
        "'外协面料', '米')",
        "insert into clda (clbm, clmc, clgg, dylx, dw) values ('Y001', '精梳棉纱', '32S', "
        "'棉纱', '公斤')",
        "insert into clda (clbm, clmc, clgg, dylx, dw) values ('Y002', '氨纶丝', '40D', '棉纱', "
        "'公斤')",
        "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('F001', 'Y001', 1.2, 60)",
        "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('F001', 'Y002', 1.1, 40)",
        "insert into xsdd (djh, dhkh, pm, hbtbt, hbt, lbt) values ('D2401-001', 'DH-2401', "
        "'男式T恤', '尺码', 'S,M,XL', '红色,藏青')",
        "insert into ddlc (ddh, px, lc) values ('D2401-001', 1, '缝制')",
        "insert into ddlc (ddh, px, lc) values ('D2401-001', 0, '裁剪')",
    }));
    // The smallest screen the office uses.
    gui_.main()->showNormal();
    gui_.main()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(gui_.main()));
}

void BomGuiTest::addAllocateSaveReopenDelete() {
    test::Messages messages;
    auto* list = gui_.open<framework::ListWindow>(QStringLiteral("新单记要"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Fbomlr"));
    framework::DataGrid* rows = list->grid();
    QCOMPARE(rows->model()->rowCount(), 0);
    QVERIFY(rows->columnOf("订单号") >= 0);

    // 增加: the order picked, 负次 typed, the outsourced fabric split into its two yarns, the
    // first line tied to a colour and a part.
    bool edited = false;
    whenShown<bom::BomEditorWindow>([&](bom::BomEditorWindow* d) {
        edited = true;
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Fbomlredit"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->orderBox()));
        QCOMPARE(d->legend()->text(), QStringLiteral("绿色代表已经确认对应颜色、尺寸、部位"));
        QCOMPARE(d->addLineButton()->accessibleName(), QStringLiteral("增行"));
        QCOMPARE(d->quantityBox()->accessibleName(), QStringLiteral("标准数量"));
        d->orderButton()->click();
        QCOMPARE(d->orderBox()->text(), QStringLiteral("D2401-001"));
        QCOMPARE(d->routeLabel()->text(), QStringLiteral("裁剪,缝制"));
        // A new bill's allowances show 0.00; the typed figure replaces it.
        QCOMPARE(d->allowance(0)->text(), QStringLiteral("0.00"));
        d->allowance(0)->selectAll();
        QTest::keyClicks(d->allowance(0), QStringLiteral("5"));

        QLineEdit* material = d->materialBox()->lineEdit();
        // Focus moves only inside the active window.
        QTRY_VERIFY(d->isActiveWindow());
        material->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(material->hasFocus());
        QTest::keyClicks(material, QStringLiteral("F001"));
        d->widthBox()->setFocus(Qt::TabFocusReason);  // leaving shows code/name
        QCOMPARE(material->text(), QStringLiteral("F001/罗纹布"));
        QTest::keyClicks(d->widthBox(), QStringLiteral("150"));
        QTest::keyClicks(d->weightBox(), QStringLiteral("180"));
        d->tubularBox()->setCurrentIndex(d->tubularBox()->findText(QStringLiteral("否")));
        d->quantityBox()->selectAll();
        QTest::keyClicks(d->quantityBox(), QStringLiteral("2"));
        d->addLineButton()->click();
        QCOMPARE(messages.take(), QStringList());
        framework::DataGrid* grid = d->grid();
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cell(grid, 0, "棉纱名称"), QStringLiteral("精梳棉纱"));
        QCOMPARE(cell(grid, 0, "棉纱数量"), QStringLiteral("1.44"));
        QCOMPARE(cell(grid, 1, "棉纱数量"), QStringLiteral("0.88"));
        QCOMPARE(material->text(), QString());
        QCOMPARE(d->quantityBox()->text(), QStringLiteral("0.000"));

        focusRow(grid, 0);
        bool allocated = false;
        whenShown<bom::BomAllocationWindow>([&](bom::BomAllocationWindow* a) {
            allocated = true;
            QCOMPARE(a->windowTitle(), QStringLiteral("Fbommxedit"));
            QVERIFY(a->colourGroup().ticked->isChecked());
            // The order's colours and sizes are offered at once, each from its own axis.
            auto texts = [](QListWidget* list) {
                QStringList out;
                for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
                return out;
            };
            QCOMPARE(a->colourGroup().source->currentText(), QStringLiteral("列"));
            QCOMPARE(texts(a->colourGroup().candidates),
                     (QStringList{QStringLiteral("红色"), QStringLiteral("藏青")}));
            QCOMPARE(a->sizeGroup().source->currentText(), QStringLiteral("行"));
            QCOMPARE(texts(a->sizeGroup().candidates), (QStringList{"S", "M", "XL"}));
            // 全选 chooses every size; the colour group keeps its own lists.
            QCOMPARE(a->sizeGroup().all->accessibleName(), QStringLiteral("全选"));
            a->sizeGroup().all->click();
            QCOMPARE(texts(a->sizeGroup().chosen), (QStringList{"S", "M", "XL"}));
            QCOMPARE(a->sizeGroup().candidates->count(), 0);
            QCOMPARE(a->colourGroup().chosen->count(), 0);
            QComboBox* source = a->colourGroup().source;
            source->setCurrentIndex(1);
            emit source->activated(1);  // "列"
            QCOMPARE(a->colourGroup().candidates->count(), 2);
            a->colourGroup().candidates->setCurrentRow(0);
            a->colourGroup().right->click();
            QCOMPARE(a->colourGroup().chosen->item(0)->text(), QStringLiteral("红色"));
            a->sizeGroup().ticked->setChecked(false);
            a->partEdit()->setText(QStringLiteral("大身"));
            shot(a, QStringLiteral("Fbommxedit"));
            a->okButton()->click();
        });
        d->allocateButton()->click();
        QVERIFY(allocated);
        QCOMPARE(cell(grid, 0, "颜色"), QStringLiteral("红色"));
        QCOMPARE(cell(grid, 0, "部位"), QStringLiteral("大身"));
        const QModelIndex first = grid->model()->index(0, 0);
        const QModelIndex second = grid->model()->index(1, 0);
        QCOMPARE(first.data(Qt::BackgroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
        QVERIFY(!second.data(Qt::BackgroundRole).isValid());
        // The focused green line is drawn in the selection colour, not lost in the green;
        // once the focus moves on, it is green again.
        auto shade = [grid](const QModelIndex& at) {
            const QRect cell = grid->view()->visualRect(at);
            const QImage image = grid->view()->viewport()->grab().toImage();
            return image.pixelColor(cell.right() - 3, cell.center().y());
        };
        focusRow(grid, 0);
        const QColor focused = shade(first);
        const QColor highlight =
            grid->view()->palette().color(QPalette::Active, QPalette::Highlight);
        focusRow(grid, 1);
        const QColor unfocused = shade(first);
        QCOMPARE(unfocused, QColor(0x00, 0x80, 0x00));
        shot(d, QStringLiteral("Fbomlredit-green"));
        QVERIFY2(focused != unfocused, qPrintable(focused.name()));
        QVERIFY2(std::abs(focused.hue() - highlight.hue()) < 20 ||
                     std::abs(focused.lightness() - unfocused.lightness()) > 60,
                 qPrintable(focused.name() + QStringLiteral(" / ") + highlight.name()));
        focusRow(grid, 0);
        shot(d, QStringLiteral("Fbomlredit"));

        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    const QStringList saved = messages.take();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved[0], test::Messages::underProgramTitle(QStringLiteral("保存完成")));
    QCOMPARE(rows->model()->rowCount(), 1);
    QCOMPARE(gui_.one("select count(*) from boms where ddh='D2401-001'"), std::string("2"));
    QCOMPARE(gui_.one("select ys || '/' || bw from boms where id=1"), std::string("红色/大身"));
    QCOMPARE(gui_.one("select lc from bom"), std::string("裁剪,缝制"));
    QCOMPARE(gui_.one("select fc from xsdd where djh='D2401-001'"), std::string("5"));
    shot(gui_.main(), QStringLiteral("Fbomlr"));

    // 修改: the bill comes back with its lines and allowances; 取消 leaves it.
    focusRow(rows, 0);
    edited = false;
    whenShown<bom::BomEditorWindow>([&](bom::BomEditorWindow* d) {
        edited = true;
        QVERIFY(!d->orderBox()->isEnabled());
        QCOMPARE(d->grid()->model()->rowCount(), 2);
        QCOMPARE(d->allowance(0)->text(), QStringLiteral("5.00"));
        QCOMPARE(d->allowance(1)->text(), QStringLiteral("0.00"));
        d->reject();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);

    // 删除 after the question.
    focusRow(rows, 0);
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否真的要删除？")});
    QCOMPARE(rows->model()->rowCount(), 0);
    QCOMPARE(gui_.one("select count(*) from boms"), std::string("0"));
    QVERIFY(gui_.exit(list));
}

void BomGuiTest::cleanupTestCase() {
    gui_.finish();
}

QTEST_MAIN(BomGuiTest)
#include "bom_gui_test.moc"
