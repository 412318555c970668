// The category and material screens driven through their windows: log in as admin, open
// "材料分类" (a modal dialog) and "材料档案" (a child window) from the navigation and press their
// buttons.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "framework/widgets/category_tree_window.h"
#include "framework/widgets/code_name_edit_window.h"
#include "masterdata/categories_window.h"
#include "masterdata/materials_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

namespace {

// The click goes to the viewport because visualItemRect() gives viewport coordinates. A failed
// QVERIFY returns from this helper alone: the test is marked failed, but the calling slot or
// handler carries on with its next line.
void clickNode(framework::CategoryTreeWindow* tree, int node) {
    QTreeWidgetItem* item = tree->itemForNode(node);
    QVERIFY(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Walks all levels of the tree and returns the first node whose text starts with the code and a
// slash. The slash keeps a code apart from its children: "01" matches "01/面料" but not "0101/针织布".
// The result is -1 when no node matches, which the delete check relies on.
int nodeWithKey(framework::CategoryTreeWindow* tree, const QString& prefix) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0).startsWith(prefix + "/")) return tree->nodeOf(*it);
    return -1;
}

}  // namespace

class MaterialsGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void categoriesThroughTheirButtons();
    void materialsThroughTheirButtons();
    void cleanupTestCase();

  private:
    // One login and one database serve all the slots. Qt Test runs them in declaration order, so a
    // row changed in one slot stays changed for the next.
    GuiFixture gui_;
};

void MaterialsGuiTest::initTestCase() {
    // ffl holds the parent's code and is empty at the top level, so 0101 hangs under 01. Each top
    // category gets one material through clddbm (F1 in 01, Y1 in 02, W1 in 03), and the row counts
    // below depend on that.
    QVERIFY(gui_.startLoggedIn({
        "insert into chfl (flbm, flmc, ffl, lx) values ('01', '面料', '', '经销面料')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('0101', '针织布', '01', '经销面料')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('02', '纱线', '', '棉纱')",
        "insert into chfl (flbm, flmc, ffl, lx) values ('03', '外协布', '', '外协面料')",
        "insert into clda (clbm, clmc, dw, clddbm, dylx, sfct, msgs) values ('F1', '平纹布', '米', "
        "'01', '经销面料', 0, 0)",
        "insert into clda (clbm, clmc, dw, clddbm, dylx, sfct, msgs) values ('Y1', '精梳棉纱', "
        "'公斤', '02', '棉纱', 0, 0)",
        "insert into clda (clbm, clmc, dw, clddbm, dylx, sfct, msgs) values ('W1', '外协汗布', "
        "'米', '03', '外协面料', 0, 0)",
    }));
}

void MaterialsGuiTest::categoriesThroughTheirButtons() {
    Messages messages;
    bool seen = false;
    // The handler must be registered before the menu click further down, since the dialog is modal
    // and that click returns only once it closes. `seen` proves the handler ran; without it, a
    // dialog that never opened would skip these checks unnoticed.
    whenShown<masterdata::CategoryWindow>([&](masterdata::CategoryWindow* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Fchfledit"));
        framework::CategoryTreeWindow* tree = d->tree();
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("01/面料"));
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("0101/针织布"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(!d->codeEdit()->isEnabled());
        QVERIFY(!d->saveButton()->isEnabled());
        shot(d, QStringLiteral("categories"));

        // 新增: type a code under 0101; its type follows 0101 while the code is typed.
        d->toolBar()->button("BtnAdd")->click();
        QVERIFY(d->codeEdit()->isEnabled());
        QVERIFY(d->saveButton()->isEnabled());
        // Real key events drive the per-key type lookup. The Chinese name goes in through insert()
        // because no single key press produces it.
        QTest::keyClicks(d->codeEdit(), QStringLiteral("010101"));
        QCOMPARE(d->typeBox()->currentText(), QStringLiteral("经销面料"));
        d->nameEdit()->insert(QStringLiteral("罗纹布"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList());
        // The expected parent is the code without its last two characters: 010101 gives 0101.
        QCOMPARE(gui_.one("select ffl from chfl where flbm='010101'"), std::string("0101"));
        QVERIFY(!d->codeEdit()->isEnabled());
        QVERIFY(nodeWithKey(tree, "010101") >= 0);

        // An odd code is refused.
        d->toolBar()->button("BtnAdd")->click();
        // Three characters, so the length is odd. The refusal leaves the boxes open for
        // correction, and the node click that follows replaces the abandoned entry.
        QTest::keyClicks(d->codeEdit(), QStringLiteral("045"));
        d->nameEdit()->insert(QStringLiteral("单数"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{Messages::underProgramTitle(
                                      QStringLiteral("产品分类编码的长度必须为2的倍数"))});
        QVERIFY(d->codeEdit()->isEnabled());

        // A node click fills the boxes; 修改 renames.
        clickNode(tree, nodeWithKey(tree, "02"));
        QCOMPARE(d->codeEdit()->text(), QStringLiteral("02"));
        QCOMPARE(d->nameEdit()->text(), QStringLiteral("纱线"));
        QCOMPARE(d->typeBox()->currentText(), QStringLiteral("棉纱"));
        d->toolBar()->button("BtnModify")->click();
        QVERIFY(!d->codeEdit()->isEnabled());
        QVERIFY(d->nameEdit()->isEnabled());
        // setText() replaces the old name, where insert() would add to it.
        d->nameEdit()->setText(QStringLiteral("棉纱类"));
        d->saveButton()->click();
        QCOMPARE(gui_.one("select flmc from chfl where flbm='02'"), std::string("棉纱类"));
        QVERIFY(nodeWithKey(tree, "02") >= 0);
        QCOMPARE(tree->itemForNode(nodeWithKey(tree, "02"))->text(0), QStringLiteral("02/棉纱类"));

        // 删除: refused for a category materials file under; asked and done for a leaf.
        d->toolBar()->button("BtnDelete")->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("提示: 该分类已经使用，不可删除!!")});
        clickNode(tree, nodeWithKey(tree, "010101"));
        d->toolBar()->button("BtnDelete")->click();
        QCOMPARE(
            messages.take(),
            QStringList{Messages::underProgramTitle(QStringLiteral("是否真要删除此条数据？"))});
        QCOMPARE(gui_.one("select count(*) from chfl where flbm='010101'"), std::string("0"));
        QCOMPARE(nodeWithKey(tree, "010101"), -1);

        d->toolBar()->button("BtnRefresh")->click();
        // Leaving the dialog ends its modal loop and lets the menu click return.
        d->toolBar()->button("BtnExit")->click();
    });
    QVERIFY(gui_.click(QStringLiteral("材料分类")));
    QVERIFY(seen);
    QCOMPARE(messages.take(), QStringList());
}

void MaterialsGuiTest::materialsThroughTheirButtons() {
    Messages messages;
    auto* w = gui_.open<masterdata::MaterialListWindow>(QStringLiteral("材料档案"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("FcldaEditlb"));
    framework::DataGrid* grid = w->grid();
    // With no node chosen the grid lists all the seeded materials: F1, Y1 and W1.
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
    shot(gui_.main(), QStringLiteral("materials"));

    // A node: its materials and those below it.
    clickNode(w->tree(), nodeWithKey(w->tree(), "01"));
    // Nothing is filed under 0101, so 01 and its subtree hold just F1.
    QCOMPARE(grid->model()->rowCount(), 1);

    // 增加 starts in that category; the dialog saves and stays open; 取消 closes it.
    bool seen = false;
    whenShown<masterdata::MaterialEditWindow>([&](masterdata::MaterialEditWindow* d) {
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("FcldaEdit"));
        QCOMPARE(d->categoryList()->currentText(), QStringLiteral("01/面料"));
        QCOMPARE(d->box("dylx")->text(), QStringLiteral("经销面料"));
        QVERIFY(!d->box("dylx")->isEnabled());
        QCOMPARE(d->pages()->tabText(d->pages()->currentIndex()), QStringLiteral("经销面料"));
        shot(d, QStringLiteral("material_edit"));
        // The apostrophe checks that a quote in a code survives the save; the SQL queries below
        // double it as 'F''2'.
        QTest::keyClicks(d->box("clbm"), QStringLiteral("F'2"));
        d->box("clmc")->insert(QStringLiteral("条纹布"));
        d->box("dw")->insert(QStringLiteral("米"));
        d->stripedBox()->setChecked(true);
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList());
        // After a save the code is cleared for the next entry while the unit is kept.
        QCOMPARE(d->box("clbm")->text(), QString());
        QCOMPARE(d->box("dw")->text(), QStringLiteral("米"));
        d->cancelButton()->click();
    });
    press(w, framework::TFBaseEditlb::kAdd);
    QVERIFY(seen);
    QCOMPARE(gui_.one("select clddbm from clda where clbm='F''2'"), std::string("01"));
    QCOMPARE(gui_.one("select sfct from clda where clbm='F''2'"), std::string("1"));
    // The grid is still limited to 01 and now shows F1 and F'2.
    QCOMPARE(grid->model()->rowCount(), 2);

    // 修改 an outsourced fabric: its yarn comes from the picker.
    clickNode(w->tree(), nodeWithKey(w->tree(), "03"));
    QCOMPARE(grid->model()->rowCount(), 1);
    // Reset, because the add step left it true and would hide a dialog that fails to open.
    seen = false;
    bool picked = false;
    whenShown<masterdata::MaterialEditWindow>([&](masterdata::MaterialEditWindow* d) {
        seen = true;
        QVERIFY(!d->box("clbm")->isEnabled());
        QCOMPARE(d->box("clbm")->text(), QStringLiteral("W1"));
        QCOMPARE(d->pages()->tabText(d->pages()->currentIndex()), QStringLiteral("外协面料"));
        // Registered from inside the outer handler, before the button that opens the picker is
        // pressed.
        whenShown<masterdata::MaterialPickerWindow>([&](masterdata::MaterialPickerWindow* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Fcldasel"));
            // Y1 is the one yarn among the four materials now stored.
            QCOMPARE(p->grid()->model()->rowCount(), 1);  // yarns only
            shot(p, QStringLiteral("material_picker"));
            p->filterButton()->click();
            QCOMPARE(p->grid()->model()->rowCount(), 1);
            QTableView* view = p->grid()->view();
            const QRect cell = view->visualRect(p->grid()->model()->index(0, 1));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            picked = true;
        });
        d->yarnEdit()->button()->click();
        QVERIFY(picked);
        // The box shows code and name, but dyms stores the code alone, as the query below
        // confirms.
        QCOMPARE(d->yarnEdit()->lineEdit()->text(), QStringLiteral("Y1/精梳棉纱"));
        d->box("msgs")->setText(QStringLiteral("1.25"));
        d->saveButton()->click();
    });
    press(w, framework::TFBaseEditlb::kModify);
    QVERIFY(seen);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(gui_.one("select dyms from clda where clbm='W1'"), std::string("Y1"));
    QCOMPARE(gui_.one("select msgs from clda where clbm='W1'"), std::string("1.25"));

    // 删除 asks, deletes and says so.
    press(w, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(),
             (QStringList{QStringLiteral("友情提示: 您是否确认删除这个产品？"),
                          Messages::underProgramTitle(QStringLiteral("删除完成"))}));
    QCOMPARE(gui_.one("select count(*) from clda where clbm='W1'"), std::string("0"));
    // Category 03 is still selected, so its grid is empty although F1, F'2 and Y1 remain in the
    // table.
    QCOMPARE(grid->model()->rowCount(), 0);

    // QPointer turns null when the window is destroyed. QTRY_VERIFY keeps processing events while
    // it waits, so a deferred deletion can happen; `w` must not be used after this.
    QPointer<QWidget> gone(w);
    gui_.main()->closeScreen("TFcldaEditlb");
    QTRY_VERIFY(gone.isNull());
}

// Qt Test calls this after the last slot even if an earlier one failed.
void MaterialsGuiTest::cleanupTestCase() {
    gui_.finish();
}

// Supplies main() with the QApplication that widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MaterialsGuiTest)
#include "materials_gui_test.moc"
