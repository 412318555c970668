// The customer and supplier archives driven through their windows: log in as admin, open
// "客户档案" and "供应商档案" from the navigation, add through the edit dialog, change, delete,
// refresh, pick with a double click, and leave with 退出.

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "db/error.h"
#include "framework/widgets/handler_window.h"
#include "masterdata/parties.h"
#include "masterdata/parties_window.h"
#include "tests/gui/gui_fixture.h"

using namespace korvell;
using namespace korvell::test;

namespace {

// What differs between the two archives. Both use the same window classes, so one test body runs
// over each entry in turn.
struct Archive {
    QString item;  // navigation caption
    std::string listClass, pickerClass;
    QString listTitle, editTitle, pickerTitle;
    // The first four are database names and go into the SQL; viewCode is the title under which the
    // grid knows the code column. The two are not interchangeable: khbm in a query, 客户编码 in
    // columnOf.
    std::string table, codeColumn, nameColumn, addressColumn, viewCode;
    QString deleteQuestion;
};

// Built on the first call and kept, so the reference stays valid. The values are matched to the
// fields by position alone, and two swapped strings would still compile.
const std::vector<Archive>& archives() {
    static const std::vector<Archive> list = {
        {QStringLiteral("客户档案"), "TFkhEditlb", "TFkhdasel", QStringLiteral("FkhEditlb"),
         QStringLiteral("FkhEdit"), QStringLiteral("Fkhdasel"), "khda", "khbm", "khmc", "khdz",
         "客户编码", QStringLiteral("您是否确认删除这个客户？")},
        {QStringLiteral("供应商档案"), "TFgysEditlb", "TFgysdasel", QStringLiteral("FgysEditlb"),
         QStringLiteral("FgysEdit"), QStringLiteral("Fgysdasel"), "gysda", "gysbm", "gysmc",
         "gysdz", "供应商编码", QStringLiteral("您是否确认删除这个供应商？")},
    };
    return list;
}

}  // namespace

class PartiesGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void listsThroughTheirButtons();
    void pickerPicksTheDoubleClickedRow();
    void aHugeNameOpensTheListCutShort();
    void aRefusedRightNamesTheScreenAndKeepsTheServersText();
    void cleanupTestCase();

  private:
    GuiFixture gui_;
};

void PartiesGuiTest::initTestCase() {
    // Starts without rows of its own, which is why each list is expected to be empty when first
    // opened.
    QVERIFY(gui_.startLoggedIn());
}

void PartiesGuiTest::listsThroughTheirButtons() {
    Messages messages;
    for (const Archive& a : archives()) {
        auto* list = gui_.open<framework::ListWindow>(a.item);
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), a.listTitle);
        framework::DataGrid* grid = list->grid();
        QCOMPARE(grid->model()->rowCount(), 0);
        // The list hides the id column, while the picker in the second test shows it.
        QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
        QVERIFY(!grid->isColumnHidden(grid->columnOf(a.viewCode)));

        // 增加: the code box has the focus; two partners saved in a row, then 取消.
        bool edited = false;
        // Set up before 增加 is pressed, because that call returns only once the dialog is closed.
        // The dialog stays open after a successful save, so a single handler can enter both
        // partners.
        whenShown<masterdata::PartyEditWindow>([&](masterdata::PartyEditWindow* d) {
            edited = true;
            shot(d, a.editTitle);
            QCOMPARE(d->windowTitle(), a.editTitle);
            QLineEdit* code = d->box(a.codeColumn);
            QLineEdit* name = d->box(a.nameColumn);
            QVERIFY(code && name);
            QVERIFY(code->isEnabled());
            QCOMPARE(d->focusWidget(), static_cast<QWidget*>(code));
            // 保存 with an empty name is refused and keeps the code.
            QTest::keyClicks(code, QStringLiteral("P'1"));
            d->saveButton()->click();
            // One refusal and no more; taking it here keeps it out of the later check that the two
            // good saves say nothing.
            QCOMPARE(messages.take().size(), 1);
            QCOMPARE(code->text(), QStringLiteral("P'1"));
            name->insert(QStringLiteral(" 甲 [1] "));  // keyClicks knows ASCII keys only
            d->stoppedBox()->setChecked(true);
            d->saveButton()->click();
            // Empty boxes and a cleared tick show that the save went through and that the dialog
            // is ready for the next partner.
            QCOMPARE(code->text(), QString());
            QVERIFY(!d->stoppedBox()->isChecked());
            QTest::keyClicks(code, QStringLiteral("P2"));
            name->insert(QStringLiteral("乙"));
            d->saveButton()->click();
            QCOMPARE(messages.take(), QStringList());
            d->cancelButton()->click();
        });
        press(list, framework::TFBaseEditlb::kAdd);
        QVERIFY(edited);
        // The dialog was left with 取消, yet both partners were saved before that, so the list must
        // show them.
        QCOMPARE(grid->model()->rowCount(), 2);
        shot(gui_.main(), a.listTitle);
        // The quote in the code is doubled for SQL, so 'P''1' means P'1. The name must come back
        // with its brackets and its outer blanks, neither trimmed nor altered.
        QCOMPARE(gui_.one("select " + a.nameColumn + " from " + a.table + " where " + a.codeColumn +
                          "='P''1'"),
                 std::string(" 甲 [1] "));
        QCOMPARE(gui_.one("select sfty from " + a.table + " where " + a.codeColumn + "='P''1'"),
                 std::string("1"));

        // 修改 on the first row: the code box is fixed, the name changes, 保存 closes; an
        // address longer than a line edit holds by default comes back whole.
        const std::string longText(40000, 'x');
        // Written straight to the database without refreshing the list, so the dialog can show
        // this address only by reading the record afresh. 40000 characters are more than the 32767
        // a QLineEdit takes unless told otherwise.
        gui_.app().dm().conn().exec("update " + a.table + " set " + a.addressColumn + "='" +
                                    longText + "' where " + a.codeColumn + "='P''1'");
        grid->view()->setCurrentIndex(grid->model()->index(0, grid->columnOf(a.viewCode)));
        // Reset, or the true left from 增加 would hide a dialog that never opened.
        edited = false;
        whenShown<masterdata::PartyEditWindow>([&](masterdata::PartyEditWindow* d) {
            edited = true;
            QCOMPARE(d->box(a.codeColumn)->text(), QStringLiteral("P'1"));
            // The code identifies the record, so it can be entered for a new partner but not
            // changed afterwards.
            QVERIFY(!d->box(a.codeColumn)->isEnabled());
            QVERIFY(d->stoppedBox()->isChecked());
            QCOMPARE(d->box(a.addressColumn)->text().size(), 40000);
            d->box(a.nameColumn)->setText(QStringLiteral("改名"));
            d->saveButton()->click();
        });
        press(list, framework::TFBaseEditlb::kModify);
        QVERIFY(edited);
        QCOMPARE(gui_.one("select " + a.nameColumn + " from " + a.table + " where " + a.codeColumn +
                          "='P''1'"),
                 std::string("改名"));
        // The address was not touched in the dialog, but saving writes it back; a box that had cut
        // it short would destroy the stored text here.
        QCOMPARE(gui_.one("select " + a.addressColumn + " from " + a.table + " where " +
                          a.codeColumn + "='P''1'"),
                 longText);

        // 刷新 shows a row added elsewhere.
        gui_.app().dm().conn().exec("insert into " + a.table + " (" + a.codeColumn + ", " +
                                    a.nameColumn + ") values ('P3', '丙')");
        press(list, framework::TFBaseEditlb::kRefresh);
        // The two saved partners and P3, which the list could not know of before the refresh.
        QCOMPARE(grid->model()->rowCount(), 3);

        // 删除 of the focused row, confirmed.
        grid->view()->setCurrentIndex(grid->model()->index(2, grid->columnOf(a.viewCode)));
        // The row deleted has to be P3, as the picker test still needs the other two. The question
        // is answered with yes by the Messages object.
        press(list, framework::TFBaseEditlb::kDelete);
        QCOMPARE(messages.take(),
                 (QStringList{QStringLiteral("友情提示: ") + a.deleteQuestion,
                              Messages::underProgramTitle(QStringLiteral("删除完成"))}));
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(gui_.one("select count(*) from " + a.table), std::string("2"));

        // 退出 closes and frees it.
        QVERIFY(gui_.exit(list));
        // The main window must have forgotten the screen; list points to a freed window from here
        // on.
        QVERIFY(!gui_.main()->screenWindow(a.listClass));
    }
}

void PartiesGuiTest::pickerPicksTheDoubleClickedRow() {
    for (const Archive& a : archives()) {
        // Assigned from a std::string: a plain literal trips a GCC 12 -Wrestrict false alarm.
        gui_.app().state().PickResult = std::string("P");
        // The search text P set above matches both remaining codes, so the picker opens with two
        // rows.
        std::unique_ptr<framework::ScreenModel> picker =
            framework::CreateScreen(a.pickerClass, gui_.app().context());
        QVERIFY(picker);
        bool seen = false;
        whenShown<masterdata::PartyPickerWindow>([&](masterdata::PartyPickerWindow* d) {
            seen = true;
            shot(d, a.pickerTitle);
            QCOMPARE(d->windowTitle(), a.pickerTitle);
            QCOMPARE(d->size(), QSize(678, 417));
            framework::DataGrid* grid = d->grid();
            QCOMPARE(grid->model()->rowCount(), 2);
            QVERIFY(!grid->isColumnHidden(grid->columnOf("id")));
            // Row 1 is P2. Picking the second row shows that the row under the mouse counts, not
            // simply the first.
            const QRect cell =
                grid->view()->visualRect(grid->model()->index(1, grid->columnOf(a.viewCode)));
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
        });
        // A pick makes runModal return true and replaces the search text in PickResult with the
        // picked code.
        QVERIFY(gui_.app().context().dialogs.runModal(*picker));
        QVERIFY(seen);
        QCOMPARE(gui_.app().state().PickResult, std::string("P2"));
    }
}

// A name of many megabytes (stored by some other means) opens the list: the cell shows its
// beginning, and fitting the column measures no more than that.
void PartiesGuiTest::aHugeNameOpensTheListCutShort() {
    const std::string huge(16 << 20, 'W');
    gui_.app().dm().conn().exec("insert into khda (khbm, khmc) values ('BIG', '" + huge + "')");
    auto* list = gui_.open<framework::ListWindow>(archives()[0].item);
    QVERIFY(list);
    framework::DataGrid* grid = list->grid();
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, grid->columnOf("客户编码")).data().toString() == "BIG") row = r;
    QVERIFY(row >= 0);
    const QString shown = grid->model()->index(row, grid->columnOf("客户名称")).data().toString();
    QVERIFY(shown.size() < 2000);
    QVERIFY(shown.startsWith(QStringLiteral("WWWW")));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(grid->view()->columnWidth(grid->columnOf("客户名称")) <= 600);
    QVERIFY(gui_.exit(list));
    gui_.app().dm().conn().exec("delete from khda where khbm='BIG'");
}

// The error box of a statement the server refused for want of a right: the clerk's message
// naming the screen worked in by its navigation caption, the server's own text behind the
// details button.
void PartiesGuiTest::aRefusedRightNamesTheScreenAndKeepsTheServersText() {
    auto* list = gui_.open<framework::ListWindow>(archives()[0].item);
    QVERIFY(list);
    list->grid()->view()->setFocus();
    QString text, details;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        details = box->detailedText();
        shot(box, QStringLiteral("error_box"));
        box->accept();
    });
    QVERIFY(!framework::CallHandler(gui_.dialogs(), [] {
        throw db::DbError("permission denied for table khda", db::DbError::kNoPermission);
    }));
    QCOMPARE(text, QStringLiteral("您没有执行此操作的权限：") + archives()[0].item +
                       QStringLiteral("。请与系统管理员联系。"));
    QCOMPARE(details, QStringLiteral("permission denied for table khda"));
    QVERIFY(gui_.exit(list));
}

void PartiesGuiTest::cleanupTestCase() {
    gui_.finish();
}

// Creates the QApplication that the windows need and runs the slots above in order.
QTEST_MAIN(PartiesGuiTest)
#include "parties_gui_test.moc"
