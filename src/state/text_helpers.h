#pragma once

#include <string>
#include <string_view>

#include "db/query.h"

namespace korvell::state {

class DataModule;

// The computer's short network name, read through a 255-byte buffer; empty when it cannot be
// read (scratch table names then have nothing between their two underscores).
std::string GetWorkstationName();

// "code/name" of the one row of table whose codeField equals codeValue or whose nameField
// equals nameValue; empty text when no row or several rows match. Runs on the data module's
// general query (QRead). table and the field names are the program's own constants and go
// into the statement as they are; the values are quoted. Database errors are not caught.
std::string LookupCodeName(DataModule& dm, std::string_view table, std::string_view codeField,
                           std::string_view nameField, std::string_view codeValue,
                           std::string_view nameValue);
// The same on a given query (which is closed and reused).
std::string LookupCodeName(db::Query& query, std::string_view table, std::string_view codeField,
                           std::string_view nameField, std::string_view codeValue,
                           std::string_view nameValue);

// The part of text before (wantBefore) or after the first separator. Without a separator both
// forms give empty text: nothing before it, and no "after" part either (callers only pass texts
// that hold the separator or are empty, so this choice is never relied upon).
std::string SplitAtSlash(std::string_view text, std::string_view separator, bool wantBefore);

// text with "0" put in front until it is width characters long (UTF-8 characters, not bytes);
// a text already that long or longer comes back unchanged.
std::string PadLeftZeros(std::string_view text, int width);

// Number of UTF-8 characters in text (continuation bytes not counted).
std::size_t utf8Length(std::string_view text);

}  // namespace korvell::state
