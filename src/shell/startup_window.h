#pragma once

#include <QString>
#include <filesystem>
#include <memory>

#include "shell/app.h"
#include "shell/main_frame_window.h"

class QApplication;

namespace korvell::shell {

// Fontconfig reads its configuration (some sixty XML files) the first time any text is
// measured or drawn, and Qt then lists every installed font into its font database: a good
// part of a start-up. The program starts that reading on a second thread before it builds its
// QApplication; once the QApplication exists, StartFillingFontDatabase lets the same thread
// fill the font database too. WaitForFontConfiguration waits for the thread (just before the
// first text; the main thread's own font use would wait for the database anyway) and tells it
// to skip the font database when it was not yet told to fill it. Waiting is a no-op when
// nothing was started, and may be called any number of times.
void StartReadingFontConfiguration();
void StartFillingFontDatabase();
void WaitForFontConfiguration();

// The look every window of the program shares: the title "Korvell管理软件　V0.95", a CJK font
// of 12 pixels, Qt's own texts in Chinese, the program's icon and the tool-bar icon theme.
void PrepareApplication(QApplication& app);

// The windows of the shell's modal screens (TFLogin, TFCpass) in the window registry.
void RegisterShellWindows();

// After a successful login: the splash while the main window is built, then the main window's
// show steps. Null when the run ends here: a failing show step (reported in the error box) or
// a database of another version (its message was shown).
std::unique_ptr<MainFrameWindow> OpenMainWindow(Application& app, bool withSplash = true);

struct RunOptions {
    std::filesystem::path iniPath;  // empty: path.ini beside the program
    // Logs in as path.ini's "用户" with the password in KORVELL_BENCH_PASSWORD (empty when
    // unset), and ends as soon as the main window has been painted (start-up benchmark).
    bool benchStartup = false;
};

// The whole run, as main() does it: login, splash, main window, message loop, end.
int RunProgram(QApplication& qapp, const RunOptions& options);

}  // namespace korvell::shell
