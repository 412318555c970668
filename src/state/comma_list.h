#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvell::state {

// Comma lists: matrix axes, a BOM line's colours and sizes, a route, StageList.
//
// Reading: commas separate items. Blanks (every character up to and including the space)
// around an item are dropped, and an unquoted blank ends the item, so a run of blanks also
// separates items ("a b" is two items) unless a comma follows it ("a ,b" is two items, not
// three). Two commas in a row, a leading comma and a trailing comma each give an empty item.
// An item that begins with a double quote runs to the closing quote ("" inside stands for one
// quote) and may hold commas and blanks; the closing quote ends the item, so text glued to it
// ("ab"cd) starts the next item. A quote that is never closed runs to the end of the text.
// An empty text, or one of blanks only, gives no items.
std::vector<std::string> readCommaList(std::string_view text);

// Writing: the items joined by "," with nothing between them. An item holding a blank, a
// comma or a double quote is written in double quotes with its quotes doubled; so is an empty
// item (as ""), so that a list of one empty item does not read back as no items at all.
// Every other item is written as it is. readCommaList(writeCommaList(items)) == items.
std::string writeCommaList(const std::vector<std::string>& items);

}  // namespace korvell::state
