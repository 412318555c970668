#include "state/comma_list.h"

namespace korvell::state {

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::vector<std::string> readCommaList(std::string_view text) {
    std::vector<std::string> items;
    const std::size_t end = text.size();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < end && isBlank(text[i])) ++i;
    };

    skipBlanks();
    if (i == end) return items;
    for (;;) {
        // At the start of an item, blanks before it already skipped.
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < end) {
                if (text[i] == '"') {
                    if (i + 1 < end && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    break;
                }
                item += text[i++];
            }
        } else {
            std::size_t start = i;
            while (i < end && !isBlank(text[i]) && text[i] != ',') ++i;
            item.assign(text.substr(start, i - start));
        }
        items.push_back(std::move(item));

        skipBlanks();
        if (i == end) break;
        if (text[i] == ',') {
            ++i;
            skipBlanks();
            // A comma with nothing after it still separates: an empty last item.
            if (i == end) {
                items.emplace_back();
                break;
            }
        }
        // Otherwise a blank or a closing quote ended the item and the next one starts here.
    }
    return items;
}

std::string writeCommaList(const std::vector<std::string>& items) {
    std::string out;
    bool first = true;
    for (const std::string& item : items) {
        if (!first) out += ',';
        first = false;
        bool quote = item.empty();
        for (char c : item) {
            if (isBlank(c) || c == ',' || c == '"') {
                quote = true;
                break;
            }
        }
        if (!quote) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

}  // namespace korvell::state
