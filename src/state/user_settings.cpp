#include "state/user_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#include "db/connection.h"
#include "schema/integrity.h"
#include "schema/schema.h"
#include "state/settings.h"

namespace korvell::state {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the home folder's
// default.
std::filesystem::path baseFolder(const char* variable, const char* fallback) {
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return std::filesystem::path(home) / fallback;
}

}  // namespace

std::filesystem::path userIniPath() {
    return baseFolder("XDG_CONFIG_HOME", ".config") / "korvell" / "path.ini";
}

std::filesystem::path userDataDirectory() {
    return baseFolder("XDG_DATA_HOME", ".local/share") / "korvell";
}

std::filesystem::path resolveIniPath(const std::filesystem::path& programDir) {
    std::error_code ec;
    const std::filesystem::path beside = programDir / "path.ini";
    // With an error_code the check does not throw: a folder that cannot be examined counts as
    // having no file, and the per-user path is used.
    if (std::filesystem::exists(beside, ec)) return beside;
    return userIniPath();
}

std::filesystem::path PrepareFirstStart(const std::filesystem::path& programDir) {
    const std::filesystem::path ini = resolveIniPath(programDir);
    std::error_code ec;
    if (std::filesystem::exists(ini, ec)) return ini;
    const std::filesystem::path data = userDataDirectory();
    std::filesystem::create_directories(data, ec);
    if (ec) throw SettingsError("cannot create " + data.string() + ": " + ec.message());
    const std::filesystem::path file = data / "korvell.db";
    // The database first: a settings file is written only once it names a usable database.
    {
        std::unique_ptr<db::Connection> conn = db::Connection::openSqlite(file.string());
        if (!schema::hasTables(*conn)) {
            schema::createSchema(*conn);
            // The database's own rules, as init gives them (a new database meets them).
            schema::addIntegrity(*conn);
        }
    }
    writeConnectionSettings(ini, {file.string(), "", "admin"});
    return ini;
}

}  // namespace korvell::state
