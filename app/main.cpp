// Korvell管理软件: start-up and end of the desktop program.

#include <QApplication>
#include <cstdlib>

#include "app/subsystem_windows.h"
#include "framework/qt_dialogs_window.h"
#include "shell/startup_window.h"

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
    const int rc = korvell::shell::RunProgram(app, options);
    korvell::shell::WaitForFontConfiguration();
    return rc;
}
