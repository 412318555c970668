#pragma once

// What every GUI test program shares: the program started on a fresh SQLite database in a
// temporary folder, every subsystem's screens and windows registered, the admin logged in, the
// navigation opened by caption, message boxes and modal dialogs answered, pictures taken.
// A GUI test of a screen is then only its own steps:
//
//     void initTestCase() { QVERIFY(gui_.startLoggedIn({"insert into ..."})); }
//     void list() {
//         test::Messages messages;
//         auto* list = gui_.open<framework::ListWindow>(QStringLiteral("流程档案"));
//         test::whenShown<masterdata::ProcessEditWindow>([&](auto* d) { ... });
//         test::press(list, framework::TFBaseEditlb::kAdd);
//         QCOMPARE(messages.take(), QStringList{QStringLiteral("注意: ...")});
//     }

#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/subsystem_windows.h"
#include "framework/base_screens.h"
#include "framework/widgets/base_windows_window.h"
#include "framework/widgets/data_grid_window.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "shell/main_frame_window.h"
#include "shell/startup_window.h"

class QFileDialog;

namespace korvell::test {

// Ends every open dialog, so that a failed check does not leave a modal loop running.
void closeDialogs();

namespace detail {
// Calls `act` once on the first visible top-level widget `find` returns, polling every 20 ms
// (also inside the modal loops of dialogs). Closes every dialog when none shows within
// `timeoutMs`, or when the widget is still open `timeoutMs` after `act` returned: a broken
// step then fails its checks instead of hanging the program.
void whenShown(std::function<QWidget*(QWidget*)> find, std::function<void(QWidget*)> act,
               int timeoutMs);
}  // namespace detail

// Runs `act` on the first visible top-level widget of type W once it appears: arm it before
// the click that opens a modal dialog.
template <class W>
void whenShown(std::function<void(W*)> act, int timeoutMs = 10000) {
    detail::whenShown([](QWidget* w) -> QWidget* { return qobject_cast<W*>(w); },
                      [act](QWidget* w) { act(static_cast<W*>(w)); }, timeoutMs);
}

// Answers every message box that shows while it lives with Yes or else OK, and records it as
// "caption: text", so that a message nobody expected shows in a comparison instead of hanging
// the test.
class Messages {
  public:
    Messages();
    // What was shown since the last take().
    QStringList take();
    // Questions are answered Yes (else OK) unless another button is preferred from now on.
    void prefer(QMessageBox::StandardButton button) { preferred_ = button; }
    // "caption: text" of a box under the program's title (the caption of plain notices).
    static QString underProgramTitle(const QString& text);

  private:
    QTimer timer_;
    QStringList texts_;
    QMessageBox::StandardButton preferred_ = QMessageBox::Yes;
};

// Saves a picture of a widget when KORVELL_GUI_SHOTS names a folder (to look at the layout).
void shot(QWidget* w, const QString& name);

// The offscreen platform's screen is 800 × 600 unless told otherwise: the programs that check
// what fits an office's screen call this before making their QApplication. `config` holds the
// screen's description and must outlive the application.
void UseOfficeScreen(const QTemporaryDir& config, int width = 1024, int height = 768);

// The text of a PDF as pdftotext reads it, laid out as printed; empty when it cannot be read.
QString PdfText(const QString& path);

// Answers a save dialog with the file `path` (folder and name) and accepts it.
void saveAs(QFileDialog* d, const QString& path);

// A click on a tool button of a list.
void press(framework::ListWindow* list, const char* button);
// Makes `row` the grid's current row (as a click on it would).
void focusRow(framework::DataGrid* grid, int row);

class GuiFixture {
  public:
    GuiFixture() = default;
    ~GuiFixture();
    GuiFixture(const GuiFixture&) = delete;
    GuiFixture& operator=(const GuiFixture&) = delete;

    // Registers every subsystem's screens and windows, creates a fresh SQLite database with
    // the schema in a temporary folder, runs `seed` on it and writes path.ini naming it for
    // admin. The application is then ready for its login.
    bool start(const std::vector<std::string>& seed = {});
    // The login window answered with a click on its login area (admin, no password), then the
    // main window opened and shown maximised.
    bool logIn();
    // Both.
    bool startLoggedIn(const std::vector<std::string>& seed = {}) { return start(seed) && logIn(); }
    // The main window after a login run by the test itself, shown as the operator left it.
    bool openMainWindow(bool withSplash = false);
    // The main window closed (gone) and opened again, as after a restart of the program.
    bool reopenMainWindow();
    // Ends the run: the main window closes, the application ends, stand-ins are withdrawn.
    void finish();

    // Replaces the screen `screenClass` by `Screen` (a model of the test), before or after
    // start(). Without a window type its window is withdrawn, so that the stand-in answers in
    // its show step; with one, Window(Model&, QWidget*) shows it.
    template <class Screen>
    void standIn(const std::string& screenClass) {
        standIn(screenClass, [screenClass] {
            RegisterScreenOf<Screen>(screenClass);
            framework::UnregisterWindow(screenClass);
        });
    }
    template <class Screen, class Window, class Model>
    void standIn(const std::string& screenClass) {
        standIn(screenClass, [screenClass] {
            RegisterScreenOf<Screen>(screenClass);
            framework::RegisterWindowFor<Window, Model>(screenClass);
        });
    }

    // A click on the navigation item `caption`; false when the navigation has no such item.
    bool click(const QString& caption);
    // Opens the child screen of the navigation item `caption` and returns its window (null
    // when there is none of type W, e.g. for a caption that opens a modal dialog).
    template <class W = QWidget>
    W* open(const QString& caption) {
        return click(caption) ? qobject_cast<W*>(screenWindowOf(caption)) : nullptr;
    }
    // The open child window of the navigation item `caption`, or null.
    QWidget* screenWindowOf(const QString& caption) const;
    // Presses 退出 of a list and waits until its window is gone.
    bool exit(framework::ListWindow* list);

    // The first column of the first row of `sql`, as text; "<none>" for no row.
    std::string one(const std::string& sql);

    QString folder() const { return dir_.path(); }
    const std::filesystem::path& iniPath() const { return ini_; }
    framework::QtDialogs& dialogs() { return *dialogs_; }
    shell::Application& app() { return *app_; }
    shell::MainFrameWindow* main() { return main_.get(); }

  private:
    template <class Screen>
    static void RegisterScreenOf(const std::string& screenClass) {
        framework::RegisterScreen(
            screenClass, [](framework::AppContext& ctx) { return std::make_unique<Screen>(ctx); });
    }
    // Registers the stand-in now and again whenever the program's screens are registered.
    void standIn(const std::string& screenClass, std::function<void()> apply);
    void registerScreens();

    QTemporaryDir dir_;
    std::filesystem::path ini_;
    std::unique_ptr<framework::QtDialogs> dialogs_;
    std::unique_ptr<shell::Application> app_;
    std::unique_ptr<shell::MainFrameWindow> main_;
    std::vector<std::pair<std::string, std::function<void()>>> standIns_;
};

}  // namespace korvell::test
