// Korvell管理软件: start-up and end of the desktop program.

#include <QApplication>
#include <cstdlib>

#include "masterdata/archives_registry_window.h"
#include "masterdata/masterdata_parties_registry_window.h"
#include "shell/startup_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    korvell::shell::PrepareApplication(app);
    korvell::shell::RegisterShellWindows();
    korvell::masterdata::RegisterPartyWindows();
    korvell::masterdata::RegisterArchiveWindows();

    korvell::shell::RunOptions options;
    // The start-up benchmark (bench/startup_bench) logs in by itself and ends once the main
    // window is painted; the program has no command line of its own.
    if (const char* bench = std::getenv("KORVELL_BENCH_STARTUP"); bench && *bench) {
        options.benchStartup = true;
        if (const char* ini = std::getenv("KORVELL_BENCH_INI"); ini && *ini) options.iniPath = ini;
    }
    return korvell::shell::RunProgram(app, options);
}
