#pragma once

#include <stdexcept>
#include <string>

namespace korvell::db {

// A failing statement, a lost connection or a misuse of a dataset. what() carries the
// backend's own message text, which the error box shows as it stands. sqlState() is the
// five-character SQLSTATE class of the failure where the backend names one (SQLite's
// constraint codes are mapped to the same values), empty otherwise.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}

    const std::string& sqlState() const { return sqlState_; }

    // A row would have duplicated a unique index: a screen reports its own "already exists"
    // text instead, since another workstation got there between its check and its write.
    bool isUniqueViolation() const { return sqlState_ == kUniqueViolation; }

    static constexpr const char* kUniqueViolation = "23505";

  private:
    std::string sqlState_;
};

}  // namespace korvell::db
