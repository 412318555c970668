#pragma once

namespace korvell::db {

// The two database engines the program runs on.
enum class Backend { SQLite, PostgreSQL };

}  // namespace korvell::db
