#pragma once

#include <string>
#include <string_view>

namespace korvell::db {

// 'text' with every inner single quote doubled: the only way a value enters a statement.
std::string quoteLiteral(std::string_view value);

// [name] with every inner "]" doubled: the only way a typed name (a matrix title, a scratch
// table) enters a statement. The dialect layer turns it into the backend's delimited form.
std::string quoteIdent(std::string_view name);
// "name" with every inner '"' doubled: a name in a statement of PostgreSQL's own dialect (a
// role, written by the statements that create and grant roles, which no dialect layer reads).
std::string quoteNativeIdent(std::string_view name);

}  // namespace korvell::db
