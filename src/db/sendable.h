#pragma once

#include <span>
#include <string_view>

#include "db/value.h"

namespace korvell::db {

// Text holding a NUL character never reaches either backend whole (PostgreSQL ends a text at
// it, SQLite keeps it but reads it back cut), so such text is refused with this DbError before
// anything is sent: in a statement, and in a value the dataset writes.
inline constexpr const char* kNulRefused =
    "文字中含有空字符（NUL），不能交给数据库，请删去后再试！";
void refuseNul(std::string_view text);
void refuseNul(std::span<const Value> values);

}  // namespace korvell::db
