// Korvell管理软件: start-up and end of the desktop program.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/subsystem_windows.h"
#include "framework/widgets/qt_dialogs_window.h"
#include "shell/startup_window.h"
#include "state/settings.h"
#include "state/user_settings.h"

int main(int argc, char** argv) {
    korvell::shell::StartReadingFontConfiguration();
    QApplication app(argc, argv);
    korvell::shell::StartFillingFontDatabase();
    korvell::shell::PrepareApplication(app);
    korvell::shell::RegisterShellWindows();
    {
        korvell::framework::ScreenTable table;
        korvell::RegisterSubsystems(table);
    }

    korvell::shell::RunOptions options;
    // The start-up benchmark (bench/startup_bench) logs in by itself and ends once the main
    // window is painted; the program has no command line of its own.
    if (const char* bench = std::getenv("KORVELL_BENCH_STARTUP"); bench && *bench) {
        options.benchStartup = true;
        if (const char* ini = std::getenv("KORVELL_BENCH_INI"); ini && *ini) options.iniPath = ini;
    }
    if (options.iniPath.empty()) {
        // A program started for the first time on this account (no path.ini beside it, none of
        // the user's own) gets the user's own file and an embedded database, so that it opens
        // at the login rather than at a settings error.
        try {
            korvell::state::PrepareFirstStart(korvell::state::programDirectory());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvell: %s\n", e.what());
        }
    }
    const int rc = korvell::shell::RunProgram(app, options);
    korvell::shell::WaitForFontConfiguration();
    return rc;
}
