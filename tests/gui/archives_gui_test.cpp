// The two-dimensional table archive, the outsourced fabric reference and the process archive
// driven through their windows: log in as admin, open "二维表档案", "外协对照表" and "流程档案"
// from the navigation and press their buttons.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "masterdata/fabric_reference_window.h"
#include "masterdata/matrix_titles_window.h"
#include "masterdata/processes_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

namespace {

// The material picker's stand-in (the picker has a test of its own): it picks the yarn Y002 at
// once and remembers the filter it was opened with.
class PickerStandIn : public framework::TFBaseSel {
  public:
    using TFBaseSel::TFBaseSel;
    // Returns the same key that initTestCase() registers the class under, so the program still
    // finds its material picker by that name.
    std::string screenClass() const override { return "TFcldasel"; }
    // Runs in place of the user's choice: it notes the filter, puts the picked code into the
    // shared state and then closes with true. The result has to be set before Close(), as nothing
    // runs here afterwards to supply it.
    void FormShow() override {
        filter = state().MaterialFilter;
        state().PickResult = "Y002";
        Close(true);
    }
    // Static because the program creates the picker itself and the test never holds the instance;
    // fabricReference() reads the value through the class once the picker has closed.
    static inline std::string filter;
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() first and
// cleanupTestCase() last, and all of them share one logged-in fixture and its database. The three
// tests stay apart by changing different tables: ewbda, wxdzb and lcda. Each opens its list, adds,
// modifies and deletes through the buttons, compares grid and table, and leaves the list closed.
class ArchivesGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void matrixTitles();
    void fabricReference();
    void processes();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void ArchivesGuiTest::initTestCase() {
    // The material picker is replaced by a stand-in that answers at once (no window).
    gui_.standIn<PickerStandIn>("TFcldasel");
    QVERIFY(gui_.startLoggedIn({
        "insert into clda (clbm, clmc, clgg, dylx) values ('W001', '外协平纹', '180g', '外协面料')",
        "insert into clda (clbm, clmc, clgg, dylx) values ('Y001', '精梳棉纱', '32S', '棉纱')",
        "insert into clda (clbm, clmc, clgg, dylx) values ('Y002', '氨纶丝', '40D', '棉纱')",
        "insert into wxdzb (mlbm, msbm, msgs, msbl) values ('W001', 'Y001', 1.05, 95)",
        "insert into ewbda (ewbfl, ewbda, sfys) values ('尺码', 'XL', 0)",
        "insert into lcda (lcda) values ('裁剪')",
    }));
}

void ArchivesGuiTest::matrixTitles() {
    // Collects the texts of message boxes while the test runs. take() hands them over and empties
    // the collection, so each comparison covers just what appeared since the previous take().
    Messages messages;
    framework::ListWindow* list = gui_.open<framework::ListWindow>(QStringLiteral("二维表档案"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("FewbEditlb"));
    framework::DataGrid* grid = list->grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
    QVERIFY(!grid->isColumnHidden(grid->columnOf("二维表档案")));

    // 增加: tick 是否颜色, save two colours in a row; the second one again is refused and the
    // title box takes the focus, the category box being locked.
    bool edited = false;
    // The handler has to be registered before press() opens the dialog, because the dialog is
    // worked and closed from inside it. The flag proves that it ran; without it, a dialog that
    // never appeared would skip these checks silently.
    whenShown<masterdata::MatrixTitleEditWindow>([&](masterdata::MatrixTitleEditWindow* d) {
        edited = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("FewbEdit"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->categoryBox()));
        // isVisibleTo(d) asks whether the group would show inside the dialog, whatever the state
        // of the dialog itself.
        QVERIFY(!d->colourGroup()->isVisibleTo(d));
        // One click has three effects, checked next: the category becomes 颜色, its box is locked,
        // and the colour group appears.
        d->colourBox()->click();
        QCOMPARE(d->categoryBox()->text(), QStringLiteral("颜色"));
        QVERIFY(!d->categoryBox()->isEnabled());
        QVERIFY(d->colourGroup()->isVisibleTo(d));
        shot(d, QStringLiteral("FewbEdit"));
        // The first letter chooses the title: R01 goes with 大红, N02 with 藏青. The second pass does
        // not tick 是否颜色 again, which works because saving empties the title but keeps the tick and
        // the category.
        for (const char* number : {"R01", "N02"}) {
            d->titleBox()->insert(number[0] == 'R' ? QStringLiteral("大红")
                                                   : QStringLiteral("藏青"));
            QTest::keyClicks(d->colourNumberBox(), QString::fromLatin1(number));
            d->saveButton()->click();
            QCOMPARE(messages.take(), QStringList());
            QCOMPARE(d->titleBox()->text(), QString());
            QVERIFY(d->colourBox()->isChecked());
            QCOMPARE(d->categoryBox()->text(), QStringLiteral("颜色"));
        }
        d->titleBox()->insert(QStringLiteral("大红"));
        // The number differs from the stored R01 on purpose: 大红 is refused even so, which shows
        // that a new colour number does not make a repeated title acceptable.
        QTest::keyClicks(d->colourNumberBox(), QStringLiteral("R09"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("注意: 该记录已经存在！！")});
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->titleBox()));
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    // One title from the start plus two colours; the refused 大红 added nothing.
    QCOMPARE(grid->model()->rowCount(), 3);
    shot(gui_.main(), QStringLiteral("FewbEditlb"));
    // An exact N02, not R01N02, also shows that the number typed for the first colour was gone
    // before the second was typed.
    QCOMPARE(gui_.one("select sh from ewbda where ewbda='藏青' and ewbfl='颜色' and sfys=1"),
             std::string("N02"));

    // 修改 the first row (XL): the title changes, 保存 closes.
    focusRow(grid, 0);
    edited = false;
    whenShown<masterdata::MatrixTitleEditWindow>([&](masterdata::MatrixTitleEditWindow* d) {
        edited = true;
        QCOMPARE(d->titleBox()->text(), QStringLiteral("XL"));
        // XL was stored with sfys 0, so it is no colour and its category stays open to change,
        // unlike the locked box above.
        QVERIFY(d->categoryBox()->isEnabled());
        d->titleBox()->setText(QStringLiteral("XXL"));
        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);
    // 尺码 has this single row, so the query needs no further condition to find the changed title.
    QCOMPARE(gui_.one("select ewbda from ewbda where ewbfl='尺码'"), std::string("XXL"));

    // 删除 the focused row after the question.
    focusRow(grid, 0);
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否确认删除这条记录？")});
    QCOMPARE(grid->model()->rowCount(), 2);
    // The row count alone would not tell which row went; no 尺码 title left means it was XXL and not
    // one of the colours.
    QCOMPARE(gui_.one("select count(*) from ewbda where ewbfl='尺码'"), std::string("0"));

    press(list, framework::TFBaseEditlb::kRefresh);
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(gui_.exit(list));
}

void ArchivesGuiTest::fabricReference() {
    Messages messages;
    // open() is asked for the general list type, and the cast gives access to fabricGrid(). The
    // cast yields null for another kind of window, so the check below covers both a failed open
    // and a wrong type.
    auto* list = qobject_cast<masterdata::FabricReferenceListWindow*>(
        gui_.open<framework::ListWindow>(QStringLiteral("外协对照表")));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("FwxdzbEditlb"));
    framework::DataGrid* fabrics = list->fabricGrid();
    framework::DataGrid* lines = list->grid();
    // The click further down takes its position from the view's geometry, so the test waits until
    // the grid is on screen.
    QTRY_VERIFY(fabrics->isVisible());
    QCOMPARE(fabrics->model()->rowCount(), 1);
    QVERIFY(fabrics->columnOf("面料名称") >= 0);
    // wxdzb already holds a line for W001, but the lower grid stays empty until a fabric is
    // chosen.
    QCOMPARE(lines->model()->rowCount(), 0);

    // A click on the fabric shows its line, id hidden.
    const QRect cell = fabrics->view()->visualRect(fabrics->model()->index(0, 0));
    // The click goes to the viewport, since item views receive mouse events there and visualRect()
    // gives viewport coordinates.
    QTest::mouseClick(fabrics->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(lines->model()->rowCount(), 1);
    QVERIFY(lines->isColumnHidden(lines->columnOf("id")));
    QVERIFY(!lines->isColumnHidden(lines->columnOf("棉纱名称")));

    // 增加: the fabric typed, the yarn picked with the button; a share above 100 refused.
    bool edited = false;
    whenShown<masterdata::FabricReferenceEditWindow>([&](masterdata::FabricReferenceEditWindow* d) {
        edited = true;
        // Focus moves only inside the active window; on a busy machine it activates late.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("FwxdzbEdit"));
        QLineEdit* fabric = d->fabricBox()->lineEdit();
        QLineEdit* yarn = d->yarnBox()->lineEdit();
        QCOMPARE(d->coefficientBox()->text(), QStringLiteral("0.00"));
        fabric->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(fabric, QStringLiteral("W001"));
        yarn->setFocus(Qt::TabFocusReason);  // leaving shows code/name
        QCOMPARE(fabric->text(), QStringLiteral("W001/外协平纹"));
        d->yarnBox()->button()->click();
        QCOMPARE(PickerStandIn::filter, std::string("棉纱"));
        // Moving on from the yarn box is what turns the picked code into code/name, so the focus
        // changes before the text is compared.
        d->coefficientBox()->setFocus(Qt::TabFocusReason);
        QCOMPARE(yarn->text(), QStringLiteral("Y002/氨纶丝"));
        // The box already holds 0.00; selecting it first makes the typed figure replace that text
        // instead of joining it.
        d->coefficientBox()->selectAll();
        QTest::keyClicks(d->coefficientBox(), QStringLiteral("1.1"));
        d->shareBox()->selectAll();
        // Just over the limit: with two decimals, 100.01 is the smallest share above 100. The
        // refusal keeps the other entries, so correcting the share to 5 is enough for the second
        // save.
        QTest::keyClicks(d->shareBox(), QStringLiteral("100.01"));
        d->saveButton()->click();
        QCOMPARE(messages.take(),
                 QStringList{QStringLiteral("注意: 棉纱比例不能为0或大于100！！")});
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->shareBox()));
        d->shareBox()->selectAll();
        QTest::keyClicks(d->shareBox(), QStringLiteral("5"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList());
        // Emptied for the next line; the share stays.
        QCOMPARE(fabric->text(), QString());
        QCOMPARE(yarn->text(), QString());
        QCOMPARE(d->coefficientBox()->text(), QStringLiteral("0.00"));
        QCOMPARE(d->shareBox()->text(), QStringLiteral("5.00"));
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    QCOMPARE(lines->model()->rowCount(), 2);
    shot(gui_.main(), QStringLiteral("FwxdzbEditlb"));
    QCOMPARE(gui_.one("select msgs from wxdzb where msbm='Y002'"), std::string("1.1"));

    // 修改 the first line: loaded as code/name, the id in the status bar, 保存 closes.
    focusRow(lines, 0);
    // The line inserted at the start has the lowest id, and it is expected in the first row.
    // Reading the id from the table avoids relying on a fixed number.
    const std::string id = gui_.one("select min(id) from wxdzb");
    edited = false;
    whenShown<masterdata::FabricReferenceEditWindow>([&](masterdata::FabricReferenceEditWindow* d) {
        edited = true;
        QCOMPARE(d->statusPanel()->text(), QString::fromStdString(id));
        // section() keeps the part before the slash, so "Y001/精梳棉纱" gives "Y001".
        QCOMPARE(d->yarnBox()->lineEdit()->text().section('/', 0, 0), QStringLiteral("Y001"));
        QCOMPARE(d->fabricBox()->lineEdit()->text(), QStringLiteral("W001/外协平纹"));
        QCOMPARE(d->shareBox()->text(), QStringLiteral("95.00"));
        shot(d, QStringLiteral("FwxdzbEdit"));
        d->shareBox()->selectAll();
        QTest::keyClicks(d->shareBox(), QStringLiteral("94.5"));
        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);
    QCOMPARE(gui_.one("select msbl from wxdzb where msbm='Y001'"), std::string("94.5"));

    // 删除 the focused line after the question; the line grid follows.
    focusRow(lines, 1);
    // Row 1 is the Y002 line added above, as row 0 was just identified as the Y001 line.
    press(list, framework::TFBaseEditlb::kDelete);
    QCOMPARE(messages.take(), QStringList{QStringLiteral("友情提示: 您是否确认删除这条记录？")});
    QCOMPARE(lines->model()->rowCount(), 1);
    QCOMPARE(gui_.one("select count(*) from wxdzb"), std::string("1"));

    press(list, framework::TFBaseEditlb::kRefresh);
    QCOMPARE(lines->model()->rowCount(), 1);
    QVERIFY(gui_.exit(list));
}

void ArchivesGuiTest::processes() {
    Messages messages;
    framework::ListWindow* list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("FlcdaEditlb"));
    framework::DataGrid* grid = list->grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));

    // 增加: two names in a row; an existing one is refused.
    bool edited = false;
    whenShown<masterdata::ProcessEditWindow>([&](masterdata::ProcessEditWindow* d) {
        edited = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("FlcdaEdit"));
        shot(d, QStringLiteral("FlcdaEdit"));
        QCOMPARE(d->focusWidget(), static_cast<QWidget*>(d->nameBox()));
        // The second name holds an apostrophe and brackets, characters with a meaning in SQL, so
        // it shows that such a name is stored like any other. The emptied box after each save is
        // the sign that the name was accepted.
        for (const QString& name : {QStringLiteral("缝制"), QStringLiteral("O'Neil [整烫]")}) {
            d->nameBox()->insert(name);
            d->saveButton()->click();
            QCOMPARE(d->nameBox()->text(), QString());
        }
        d->nameBox()->insert(QStringLiteral("裁剪"));
        d->saveButton()->click();
        // Nothing was taken since the test began, so this single message also proves that the two
        // saves before it raised none.
        QCOMPARE(messages.take(), QStringList{QStringLiteral("注意: 流程名称已经存在！！")});
        d->cancelButton()->click();
    });
    press(list, framework::TFBaseEditlb::kAdd);
    QVERIFY(edited);
    QCOMPARE(grid->model()->rowCount(), 3);

    // 修改 the first row.
    focusRow(grid, 0);
    edited = false;
    whenShown<masterdata::ProcessEditWindow>([&](masterdata::ProcessEditWindow* d) {
        edited = true;
        QCOMPARE(d->nameBox()->text(), QStringLiteral("裁剪"));
        d->nameBox()->setText(QStringLiteral("裁床"));
        d->saveButton()->click();
    });
    press(list, framework::TFBaseEditlb::kModify);
    QVERIFY(edited);
    QCOMPARE(gui_.one("select count(*) from lcda where lcda='裁床'"), std::string("1"));

    // 删除 after the question, then "删除完成".
    focusRow(grid, 0);
    press(list, framework::TFBaseEditlb::kDelete);
    // Taken once into a list because a second take() would come back empty. The size is checked
    // before the entries are indexed.
    const QStringList shown = messages.take();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], QStringLiteral("友情提示: 您是否确认删除这个流程？"));
    QCOMPARE(shown[1], Messages::underProgramTitle(QStringLiteral("删除完成")));
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(gui_.exit(list));
}

void ArchivesGuiTest::cleanupTestCase() {
    gui_.finish();
}

// Supplies main() with a QApplication and runs the slots. The class is declared in this .cpp, so
// the moc output has to be included below it.
QTEST_MAIN(ArchivesGuiTest)
#include "archives_gui_test.moc"
