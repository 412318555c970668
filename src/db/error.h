#pragma once

#include <stdexcept>
#include <string>

namespace korvell::db {

// A failing statement, a lost connection or a misuse of a dataset. what() carries the
// backend's own message text. sqlState() is the five-character SQLSTATE of the failure where
// the backend names one (SQLite's constraint codes are mapped to the same values; a connection
// that cannot be made or is lost gets the class 08 code libpq does not hand over), empty
// otherwise; sqliteCode() is SQLite's extended result code, 0 for other failures. Clerks read
// ClerkMessage(), never what() alone.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& message, std::string sqlState = {}, int sqliteCode = 0)
        : std::runtime_error(message), sqlState_(std::move(sqlState)), sqliteCode_(sqliteCode) {}

    const std::string& sqlState() const { return sqlState_; }
    int sqliteCode() const { return sqliteCode_; }

    // A row would have duplicated a unique index: a screen reports its own "already exists"
    // text instead, since another workstation got there between its check and its write.
    bool isUniqueViolation() const { return sqlState_ == kUniqueViolation; }

    static constexpr const char* kUniqueViolation = "23505";
    // The configured database file (or its folder) does not exist; what() says which.
    static constexpr const char* kMissingFile = "58P01";
    static constexpr const char* kCannotConnect = "08001";
    static constexpr const char* kConnectionLost = "08006";
    static constexpr const char* kWrongPassword = "28P01";
    static constexpr const char* kNoPermission = "42501";

  private:
    std::string sqlState_;
    int sqliteCode_ = 0;
};

// What a clerk reads for a failure: in Chinese, what happened and what to do, chosen by the
// failure's code; screenName names the screen for a refused right. Empty for a failure without
// a code (the program's own errors, whose text is already the clerk's), for a missing file and
// for a refusal a trigger of the schema raises in its own words.
std::string ClerkMessage(const DbError& e, const std::string& screenName = {});

}  // namespace korvell::db
