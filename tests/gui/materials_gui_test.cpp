// The category and material screens driven through their windows: log in as admin, open
// "材料分类" (a modal dialog) and "材料档案" (a child window) from the navigation and press their
// buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/subsystem_windows.h"
#include "db/query.h"
#include "framework/category_tree_window.h"
#include "framework/code_name_edit_window.h"
#include "framework/data_grid_window.h"
#include "masterdata/categories_window.h"
#include "masterdata/materials_window.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/main_frame_window.h"
#include "shell/startup_window.h"
#include "state/data_module.h"
#include "state/settings.h"

using namespace korvell;

namespace {

// Ends every open dialog, so that a failed check does not leave a modal loop running.
void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
}

// Runs `act` on the first visible top-level widget of type W once it appears (also while a
// modal dialog runs its own event loop); gives up after ten seconds, closing every dialog.
template <class W>
void whenShown(std::function<void(W*)> act) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* target = qobject_cast<W*>(w);
            if (target && target->isVisible()) {
                timer->stop();
                timer->deleteLater();
                delete clock;
                act(target);
                if (QTest::currentTestFailed()) closeDialogs();
                return;
            }
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            closeDialogs();
        }
    });
    timer->start();
}

// Answers every message box that shows while it lives with Yes or OK (whichever it has), and
// records its text, so that an unexpected message shows in a comparison instead of hanging.
class MessageAnswerer {
  public:
    MessageAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                // Marked on the box itself: one box on the stack may take the address of the
                // last one.
                if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
                box->setProperty("answered", true);
                texts << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        timer_.start(20);
    }
    QStringList take() {
        QStringList out = texts;
        texts.clear();
        return out;
    }
    QStringList texts;

  private:
    QTimer timer_;
};

void shot(QWidget* w, const char* name) {
    QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

void clickNode(framework::CategoryTreeWindow* tree, int node) {
    QTreeWidgetItem* item = tree->itemForNode(node);
    QVERIFY(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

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
    std::string one(const std::string& sql) {
        db::Query q(app_->dm().conn());
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
    }

    QTemporaryDir dir_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
};

void MaterialsGuiTest::initTestCase() {
    QVERIFY(dir_.isValid());
    shell::PrepareApplication(*qApp);
    shell::RegisterShellWindows();
    {
        framework::ScreenTable table;
        RegisterSubsystems(table);
    }

    const std::filesystem::path base = dir_.path().toStdString();
    const std::string dbFile = (base / "korvell.db").string();
    {
        auto conn = state::openDatabase(dbFile, "", base);
        schema::createSchema(*conn);
        for (const char* sql : {
                 "insert into chfl (flbm, flmc, ffl, lx) values ('01', '面料', '', '经销面料')",
                 "insert into chfl (flbm, flmc, ffl, lx) values ('0101', '针织布', '01', "
                 "'经销面料')",
                 "insert into chfl (flbm, flmc, ffl, lx) values ('02', '纱线', '', '棉纱')",
                 "insert into chfl (flbm, flmc, ffl, lx) values ('03', '外协布', '', '外协面料')",
                 "insert into clda (clbm, clmc, dw, clddbm, dylx, sfct, msgs) values ('F1', "
                 "'平纹布', '米', '01', '经销面料', 0, 0)",
                 "insert into clda (clbm, clmc, dw, clddbm, dylx, sfct, msgs) values ('Y1', "
                 "'精梳棉纱', '公斤', '02', '棉纱', 0, 0)",
                 "insert into clda (clbm, clmc, dw, clddbm, dylx, sfct, msgs) values ('W1', "
                 "'外协汗布', '米', '03', '外协面料', 0, 0)",
             })
            conn->exec(sql);
    }
    const std::filesystem::path ini = base / "path.ini";
    state::writeConnectionSettings(ini, {dbFile, "", "admin"});

    dialogs_ = std::make_unique<framework::QtDialogs>();
    app_ = std::make_unique<shell::Application>(*dialogs_);
    app_->context().iniPath = ini;
    whenShown<shell::LoginWindow>(
        [](shell::LoginWindow* login) { QTest::mouseClick(login->loginArea(), Qt::LeftButton); });
    QVERIFY(app_->runLogin());
    main_ = shell::OpenMainWindow(*app_, false);
    QVERIFY(main_);
    main_->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
}

void MaterialsGuiTest::categoriesThroughTheirButtons() {
    MessageAnswerer messages;
    QAbstractButton* item = main_->navigationBar()->item(QStringLiteral("材料分类"));
    QVERIFY(item);
    bool seen = false;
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
        shot(d, "categories");

        // 新增: type a code under 0101; its type follows 0101 while the code is typed.
        d->toolBar()->button("BtnAdd")->click();
        QVERIFY(d->codeEdit()->isEnabled());
        QVERIFY(d->saveButton()->isEnabled());
        QTest::keyClicks(d->codeEdit(), QStringLiteral("010101"));
        QCOMPARE(d->typeBox()->currentText(), QStringLiteral("经销面料"));
        d->nameEdit()->insert(QStringLiteral("罗纹布"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList());
        QCOMPARE(one("select ffl from chfl where flbm='010101'"), std::string("0101"));
        QVERIFY(!d->codeEdit()->isEnabled());
        QVERIFY(nodeWithKey(tree, "010101") >= 0);

        // An odd code is refused.
        d->toolBar()->button("BtnAdd")->click();
        QTest::keyClicks(d->codeEdit(), QStringLiteral("045"));
        d->nameEdit()->insert(QStringLiteral("单数"));
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("产品分类编码的长度必须为2的倍数")});
        QVERIFY(d->codeEdit()->isEnabled());

        // A node click fills the boxes; 修改 renames.
        clickNode(tree, nodeWithKey(tree, "02"));
        QCOMPARE(d->codeEdit()->text(), QStringLiteral("02"));
        QCOMPARE(d->nameEdit()->text(), QStringLiteral("纱线"));
        QCOMPARE(d->typeBox()->currentText(), QStringLiteral("棉纱"));
        d->toolBar()->button("BtnModify")->click();
        QVERIFY(!d->codeEdit()->isEnabled());
        QVERIFY(d->nameEdit()->isEnabled());
        d->nameEdit()->setText(QStringLiteral("棉纱类"));
        d->saveButton()->click();
        QCOMPARE(one("select flmc from chfl where flbm='02'"), std::string("棉纱类"));
        QVERIFY(nodeWithKey(tree, "02") >= 0);
        QCOMPARE(tree->itemForNode(nodeWithKey(tree, "02"))->text(0), QStringLiteral("02/棉纱类"));

        // 删除: refused for a category materials file under; asked and done for a leaf.
        d->toolBar()->button("BtnDelete")->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("该分类已经使用，不可删除!!")});
        clickNode(tree, nodeWithKey(tree, "010101"));
        d->toolBar()->button("BtnDelete")->click();
        QCOMPARE(messages.take(), QStringList{QStringLiteral("是否真要删除此条数据？")});
        QCOMPARE(one("select count(*) from chfl where flbm='010101'"), std::string("0"));
        QCOMPARE(nodeWithKey(tree, "010101"), -1);

        d->toolBar()->button("BtnRefresh")->click();
        d->toolBar()->button("BtnExit")->click();
    });
    item->click();
    QVERIFY(seen);
    QCOMPARE(messages.take(), QStringList());
}

void MaterialsGuiTest::materialsThroughTheirButtons() {
    MessageAnswerer messages;
    QAbstractButton* item = main_->navigationBar()->item(QStringLiteral("材料档案"));
    QVERIFY(item);
    item->click();
    auto* w = qobject_cast<masterdata::MaterialListWindow*>(main_->screenWindow("TFcldaEditlb"));
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("FcldaEditlb"));
    framework::DataGrid* grid = w->grid();
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(grid->isColumnHidden(grid->columnOf("id")));
    shot(main_.get(), "materials");

    // A node: its materials and those below it.
    clickNode(w->tree(), nodeWithKey(w->tree(), "01"));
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
        shot(d, "material_edit");
        QTest::keyClicks(d->box("clbm"), QStringLiteral("F'2"));
        d->box("clmc")->insert(QStringLiteral("条纹布"));
        d->box("dw")->insert(QStringLiteral("米"));
        d->stripedBox()->setChecked(true);
        d->saveButton()->click();
        QCOMPARE(messages.take(), QStringList());
        QCOMPARE(d->box("clbm")->text(), QString());
        QCOMPARE(d->box("dw")->text(), QStringLiteral("米"));
        d->cancelButton()->click();
    });
    w->toolBar()->button(framework::TFBaseEditlb::kAdd)->click();
    QVERIFY(seen);
    QCOMPARE(one("select clddbm from clda where clbm='F''2'"), std::string("01"));
    QCOMPARE(one("select sfct from clda where clbm='F''2'"), std::string("1"));
    QCOMPARE(grid->model()->rowCount(), 2);

    // 修改 an outsourced fabric: its yarn comes from the picker.
    clickNode(w->tree(), nodeWithKey(w->tree(), "03"));
    QCOMPARE(grid->model()->rowCount(), 1);
    seen = false;
    bool picked = false;
    whenShown<masterdata::MaterialEditWindow>([&](masterdata::MaterialEditWindow* d) {
        seen = true;
        QVERIFY(!d->box("clbm")->isEnabled());
        QCOMPARE(d->box("clbm")->text(), QStringLiteral("W1"));
        QCOMPARE(d->pages()->tabText(d->pages()->currentIndex()), QStringLiteral("外协面料"));
        whenShown<masterdata::MaterialPickerWindow>([&](masterdata::MaterialPickerWindow* p) {
            QCOMPARE(p->windowTitle(), QStringLiteral("Fcldasel"));
            QCOMPARE(p->grid()->model()->rowCount(), 1);  // yarns only
            shot(p, "material_picker");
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
        QCOMPARE(d->yarnEdit()->lineEdit()->text(), QStringLiteral("Y1/精梳棉纱"));
        d->box("msgs")->setText(QStringLiteral("1.25"));
        d->saveButton()->click();
    });
    w->toolBar()->button(framework::TFBaseEditlb::kModify)->click();
    QVERIFY(seen);
    QCOMPARE(messages.take(), QStringList());
    QCOMPARE(one("select dyms from clda where clbm='W1'"), std::string("Y1"));
    QCOMPARE(one("select msgs from clda where clbm='W1'"), std::string("1.25"));

    // 删除 asks, deletes and says so.
    w->toolBar()->button(framework::TFBaseEditlb::kDelete)->click();
    QCOMPARE(messages.take(),
             (QStringList{QStringLiteral("您是否确认删除这个产品？"), QStringLiteral("删除完成")}));
    QCOMPARE(one("select count(*) from clda where clbm='W1'"), std::string("0"));
    QCOMPARE(grid->model()->rowCount(), 0);

    QPointer<QWidget> gone(w);
    main_->closeScreen("TFcldaEditlb");
    QTRY_VERIFY(gone.isNull());
}

void MaterialsGuiTest::cleanupTestCase() {
    main_.reset();
    if (app_) app_->end();
    app_.reset();
}

QTEST_MAIN(MaterialsGuiTest)
#include "materials_gui_test.moc"
