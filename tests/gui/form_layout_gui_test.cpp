// Every editor and dialog whose page is laid out from a form description, shown as it opens:
// no two visible controls (captions, boxes, lists, buttons) overlap, each lies inside its
// dialog and the dialog inside the screen, each box's caption names it and is its buddy, and
// Tab reaches the boxes in the order the form reads.
// A field placed by hand at a fixed position, or a layout that squeezes two rows into one,
// shows here. Run under another font or QT_SCALE_FACTOR the same checks hold.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "framework/screen.h"
#include "gui_fixture.h"
#include "shell/login.h"

using namespace korvell;

namespace {

bool isControl(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w)) return !label->text().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// A part of a compound control (the line edit of a spin box, a tab bar's scroll buttons, a
// list's scroll bars) is that control. The tool bar of the category dialog is the list
// screens' bar, which has rules of its own.
bool insideAnother(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p) || qobject_cast<const QTabBar*>(p) || qobject_cast<const QToolBar*>(p))
            return true;
    return false;
}

QString describe(const QWidget* w) {
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    return QStringLiteral("%1 '%2' \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName(), text);
}

// What is wrong with the layout of `window` as it shows.
QStringList layoutFaults(QWidget* window) {
    QStringList faults;
    std::vector<std::pair<QWidget*, QRect>> shown;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !isControl(w) || insideAnother(w, window)) continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(r))
            faults << describe(w) + QStringLiteral(" outside the dialog");
        for (const auto& [other, otherRect] : shown)
            if (r.intersects(otherRect))
                faults << describe(w) + QStringLiteral(" overlaps ") + describe(other) +
                              QStringLiteral(" %1,%2 %3x%4 / %5,%6 %7x%8")
                                  .arg(r.x())
                                  .arg(r.y())
                                  .arg(r.width())
                                  .arg(r.height())
                                  .arg(otherRect.x())
                                  .arg(otherRect.y())
                                  .arg(otherRect.width())
                                  .arg(otherRect.height());
        shown.emplace_back(w, r);
        // A caption before a box names it.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) {
            const QString caption = label->text();
            if (label->buddy()->accessibleName() != caption)
                faults << describe(label->buddy()) + QStringLiteral(" not named ") + caption;
        }
    }
    if (shown.size() < 2) faults << QStringLiteral("fewer than two controls shown");
    // Tab reaches the captioned boxes as a person reads the form: row by row, left to right.
    std::vector<QWidget*> captioned;
    for (const auto& [w, r] : shown)
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captioned.push_back(label->buddy());
    const auto at = [window](const QWidget* w) { return w->mapTo(window, QPoint(0, 0)); };
    const QWidget* previous = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) ||
            std::find(captioned.begin(), captioned.end(), w) == captioned.end())
            continue;
        if (previous) {
            const QPoint a = at(previous), b = at(w);
            const bool sameRow = std::abs(a.y() - b.y()) < w->height() / 2;
            if (sameRow ? b.x() <= a.x() : b.y() < a.y())
                faults << QStringLiteral("Tab goes from ") + describe(previous) +
                              QStringLiteral(" back to ") + describe(w);
        }
        previous = w;
    }
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(window->frameGeometry()))
        faults << QStringLiteral("larger than the screen");
    return faults;
}

}  // namespace

class FormLayoutGuiTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(gui_.startLoggedIn()); }
    void dialogsLayOutWithoutOverlaps_data();
    void dialogsLayOutWithoutOverlaps();
    void cleanupTestCase() { gui_.finish(); }

  private:
    test::GuiFixture gui_;
};

void FormLayoutGuiTest::dialogsLayOutWithoutOverlaps_data() {
    QTest::addColumn<QString>("screenClass");
    QTest::addColumn<QString>("mode");
    const std::vector<std::pair<const char*, const char*>> dialogs = {
        // Master-data editors and the category and material dialogs.
        {"TFkhEdit", "新增"},
        {"TFgysEdit", "新增"},
        {"TFcldaEdit", "新增"},
        {"TFewbEdit", "新增"},
        {"TFlcdaEdit", "新增"},
        {"TFwxdzbEdit", "新增"},
        {"TFchfledit", ""},
        {"TFcldasel", ""},
        // Recording dialogs: plan entries, receipts and issues, process reports.
        {"TFdhjh", ""},
        {"TFjdhb", ""},
        {"TFrkjm", ""},
        {"TFlrjm", ""},
        {"TFcylchbjm", ""},
        {"TFwxlchbjm", ""},
        // Plan report, BOM allocation, the order review's pickers.
        {"TFjhhbedit", ""},
        {"TFbommxedit", ""},
        {"TFewbzk", ""},
        {"TFrysel", ""},
        {"TFlcsz", ""},
        // The login and the password change.
        {"TFLogin", ""},
        {"TFCpass", ""},
    };
    for (const auto& [cls, mode] : dialogs)
        QTest::newRow(cls) << QString::fromUtf8(cls) << QString::fromUtf8(mode);
}

void FormLayoutGuiTest::dialogsLayOutWithoutOverlaps() {
    QFETCH(QString, screenClass);
    QFETCH(QString, mode);
    framework::AppContext& ctx = gui_.app().context();
    ctx.state.EditMode = mode.toStdString();
    ctx.state.PickResult.clear();
    // The window as it is built, before its model has read anything: the layout alone.
    std::unique_ptr<framework::ScreenModel> model;
    if (screenClass == QStringLiteral("TFLogin"))
        model = std::make_unique<shell::TFLogin>(ctx);
    else if (screenClass == QStringLiteral("TFCpass"))
        model = std::make_unique<shell::TFCpass>(ctx, "admin");
    else
        model = framework::CreateScreen(screenClass.toStdString(), ctx);
    QVERIFY(model);
    std::unique_ptr<QWidget> window(framework::CreateScreenWindow(*model, nullptr));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    test::shot(window.get(), QStringLiteral("forms-") + screenClass);
    const QStringList faults = layoutFaults(window.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(FormLayoutGuiTest)
#include "form_layout_gui_test.moc"
