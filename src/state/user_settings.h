#pragma once

// Where the settings file and the embedded database of an installed program live. The
// program reads path.ini beside itself when it is there (a portable copy, or an office that
// keeps one file for every workstation); otherwise the user's own file, which the first start
// writes together with an embedded database.

#include <filesystem>

namespace korvell::state {

// The per-user settings file, $XDG_CONFIG_HOME/korvell/path.ini (~/.config/korvell/path.ini
// when the variable is unset or not an absolute path), and the per-user data folder,
// $XDG_DATA_HOME/korvell (~/.local/share/korvell), where a first start keeps its database.
std::filesystem::path userIniPath();
std::filesystem::path userDataDirectory();

// The path.ini a program in programDir reads: the one beside it when it is there, otherwise
// the per-user file. defaultIniPath() (settings.h) is this for the running program.
std::filesystem::path resolveIniPath(const std::filesystem::path& programDir);

// A first start: when neither path.ini beside the program nor the per-user file exists, writes
// the per-user file naming korvell.db in the per-user data folder (operator admin shown at
// login) and creates that database with its schema, unless it already holds tables. Returns
// the file the program reads. SettingsError or DbError when the file or database cannot be
// made.
std::filesystem::path PrepareFirstStart(const std::filesystem::path& programDir);

}  // namespace korvell::state
