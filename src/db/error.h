#pragma once

#include <stdexcept>
#include <string>

namespace korvell::db {

// A failing statement, a lost connection or a misuse of a dataset. what() carries the
// backend's own message text, which the error box shows as it stands.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace korvell::db
