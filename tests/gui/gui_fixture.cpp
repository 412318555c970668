#include "tests/gui/gui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>

#include "db/query.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "state/data_module.h"
#include "state/settings.h"

namespace korvell::test {

void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
}

namespace detail {

namespace {

// Closes the widget `act` left open, dialogs included, once `timeoutMs` have passed.
void closeIfStillOpen(QPointer<QWidget> target, int timeoutMs) {
    QTimer::singleShot(timeoutMs, [target] {
        if (!target || !target->isVisible()) return;
        qWarning("%s is still open after its step: closing it", target->metaObject()->className());
        // Dialogs go first, since a message box on top of the target would keep it from closing.
        // That may delete the target, hence the second look at the pointer.
        closeDialogs();
        if (target && target->isVisible()) target->close();
    });
}

}  // namespace

void whenShown(std::function<QWidget*(QWidget*)> find, std::function<void(QWidget*)> act,
               int timeoutMs) {
    // On the heap because this function returns long before the timer fires; the timer deletes
    // itself on either way out.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, find, act, timeoutMs] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QWidget* target = find(w);
            if (!target || !target->isVisible()) continue;
            // Stopped before `act` runs: `act` may open further modal loops, in which a running
            // timer would fire again and call it a second time.
            timer->stop();
            timer->deleteLater();
            QPointer<QWidget> guard(target);
            act(target);
            // A failed check merely returns from `act`, and the dialog it was handling would go on
            // blocking the test.
            if (QTest::currentTestFailed()) closeDialogs();
            closeIfStillOpen(guard, timeoutMs);
            return;
        }
        // Counted from the arming, not from the click. Closing the dialogs lets a blocked click
        // return, and the test's own flag then reports the step.
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            closeDialogs();
        }
    });
    timer->start();
}

}  // namespace detail

Messages::Messages() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // Marked on the box itself: a new box may get the address of the one just freed.
            if (!box || !box->isVisible() || box->property("answered").toBool()) continue;
            // Set before the click, as the box can still be visible at the next tick.
            box->setProperty("answered", true);
            texts_ << box->windowTitle() + QStringLiteral(": ") + box->text();
            // button() is null for a button the box lacks, so a box with OK alone falls through to
            // the third branch.
            if (QAbstractButton* preferred = box->button(preferred_))
                preferred->click();
            else if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        }
    });
    timer_.start(20);
}

QStringList Messages::take() {
    QStringList out = texts_;
    texts_.clear();
    return out;
}

QString Messages::underProgramTitle(const QString& text) {
    return framework::ApplicationTitle() + QStringLiteral(": ") + text;
}

void shot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("KORVELL_GUI_SHOTS");
    if (dir.isEmpty()) return;
    w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

void saveAs(QFileDialog* d, const QString& path) {
    const QFileInfo file(path);
    d->setDirectory(file.absolutePath());
    // Typed into the name box: selectFile() leaves that box alone while it has the focus, and
    // whether it has it yet depends on how soon the dialog was activated.
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(file.fileName());
    // The call is virtual, so the file dialog's own accept() still runs.
    static_cast<QDialog*>(d)->accept();  // public in QDialog
}

void press(framework::ListWindow* list, const char* button) {
    QToolButton* b = list->toolBar()->button(button);
    QVERIFY2(b, button);
    b->click();
}

void focusRow(framework::DataGrid* grid, int row) {
    grid->view()->setCurrentIndex(grid->model()->index(row, 1));
}

GuiFixture::~GuiFixture() {
    finish();
}

bool GuiFixture::start(const std::vector<std::string>& seed) {
    // Qt's own settings (the file dialog's last folder) stay out of the user's configuration.
    QStandardPaths::setTestModeEnabled(true);
    if (!dir_.isValid()) return false;
    // The layout the windows remember goes to the test's folder, fresh for each test program.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    shell::PrepareApplication(*qApp);
    registerScreens();

    const std::filesystem::path base = dir_.path().toStdString();
    const std::string dbFile = (base / "korvell.db").string();
    {
        auto conn = state::openDatabase(dbFile, "", base, true);
        schema::createSchema(*conn);
        for (const std::string& sql : seed) conn->exec(sql);
    }
    ini_ = base / "path.ini";
    state::writeConnectionSettings(ini_, {dbFile, "", "admin"});

    dialogs_ = std::make_unique<framework::QtDialogs>();
    app_ = std::make_unique<shell::Application>(*dialogs_);
    app_->context().iniPath = ini_;
    return true;
}

bool GuiFixture::logIn() {
    if (!app_) return false;
    whenShown<shell::LoginWindow>(
        [](shell::LoginWindow* login) { QTest::mouseClick(login->loginArea(), Qt::LeftButton); });
    return app_->runLogin() && openMainWindow();
}

bool GuiFixture::openMainWindow(bool withSplash) {
    main_ = shell::OpenMainWindow(*app_, withSplash);
    if (!main_) return false;
    main_->showAsRemembered();
    return QTest::qWaitForWindowExposed(main_.get());
}

bool GuiFixture::reopenMainWindow() {
    main_.reset();
    return openMainWindow();
}

// The main window goes before the application it was opened on. Safe to call twice.
void GuiFixture::finish() {
    main_.reset();
    if (app_) app_->end();
    app_.reset();
    if (standIns_.empty()) return;
    // The program's own screens back in place of the stand-ins.
    for (const auto& [screenClass, apply] : standIns_) {
        framework::UnregisterScreen(screenClass);
        framework::UnregisterWindow(screenClass);
    }
    standIns_.clear();
    registerScreens();
}

void GuiFixture::standIn(const std::string& screenClass, std::function<void()> apply) {
    // Applied at once and also kept, because start() registers the program's screens later and
    // would overwrite it.
    apply();
    standIns_.emplace_back(screenClass, std::move(apply));
}

void GuiFixture::registerScreens() {
    shell::RegisterShellWindows();
    framework::ScreenTable table;
    RegisterSubsystems(table);
    for (const auto& standIn : standIns_) standIn.second();
}

bool GuiFixture::click(const QString& caption) {
    if (!main_) return false;
    return main_->navigationBar()->clickItem(caption);
}

QWidget* GuiFixture::screenWindowOf(const QString& caption) const {
    const shell::NavigationTarget* target = shell::FindNavigationTarget(caption.toStdString());
    return target && main_ ? main_->screenWindow(target->screenClass) : nullptr;
}

bool GuiFixture::exit(framework::ListWindow* list) {
    // Taken before the press, which may delete the window; the pointer then turns null by itself.
    QPointer<QWidget> gone(list);
    press(list, framework::TFBaseEditlb::kExit);
    return QTest::qWaitFor([&] { return gone.isNull(); });
}

std::string GuiFixture::one(const std::string& sql) {
    db::Query q(app_->dm().conn());
    q.setSql(sql);
    q.open();
    // The marker tells a missing row from a row whose field is empty.
    return q.isEmpty() ? std::string("<none>") : q.field(0).asString();
}

QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

void UseOfficeScreen(const QTemporaryDir& config, int width, int height) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") return;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QStringLiteral(R"({"screens": [{"name": "office", "x": 0, "y": 0,
            "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
        f.close();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toLocal8Bit());
}

}  // namespace korvell::test
