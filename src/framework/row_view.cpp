#include "framework/row_view.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "db/fold.h"

namespace korvell::framework {

namespace {

// A cell's place in the sort: its class first (empty, number, date, text), then its value.
struct SortKey {
    int kind = 0;
    double number = 0;
    long long date = 0;
    int rank = 0;
};

bool lessKey(const SortKey& a, const SortKey& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    switch (a.kind) {
        case 1:
            return a.number < b.number;
        case 2:
            return a.date < b.date;
        case 3:
            return a.rank < b.rank;
        default:
            return false;
    }
}

// A text that reads wholly as a number: an optional sign, digits with optional thousands
// commas, an optional decimal part; spaces around are ignored.
bool readNumber(std::string_view text, double& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    std::string plain;
    plain.reserve(text.size());
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
            plain += c;
        } else if (c == ',' && digit) {
            continue;
        } else if ((c == '-' || c == '+') && i == 0) {
            if (c == '-') plain += c;
        } else if (c == '.') {
            plain += c;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    const char* end = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(plain.data(), end, out);
    return ec == std::errc() && ptr == end;
}

long long dateKey(const db::DateTime& d) {
    return ((((static_cast<long long>(d.year) * 13 + d.month) * 32 + d.day) * 24 + d.hour) * 60 +
            d.minute) *
               60 +
           d.second;
}

std::vector<int> codePointRanks(const std::vector<std::string>& texts) {
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return texts[a] < texts[b]; });
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && texts[order[i]] != texts[order[i - 1]]) ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

// The columns the search looks in: the visible ones that show text (not check boxes).
bool searched(const GridColumn& c) {
    return !c.hidden && !c.checkBox;
}

}  // namespace

std::string GridCellText(const GridColumn& column, const db::Value& value) {
    switch (value.kind()) {
        case db::Value::Kind::Null:
            return {};
        case db::Value::Kind::Int:
        case db::Value::Kind::Float:
            // A number without a format of its own shows in its field's default one.
            return FormatNumber(value.asDouble(), ShownFormat(column));
        case db::Value::Kind::Date:
            return value.asDate().toString();
        case db::Value::Kind::Text:
            break;
    }
    return value.asString();
}

std::string FoldForSearch(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
            continue;
        }
        // Full-width forms: U+FF10..FF19 digits, U+FF21..FF3A and U+FF41..FF5A letters, as
        // EF BC 90..99, EF BC A1..BA and EF BD 81..9A.
        if (c == 0xEF && i + 2 < text.size()) {
            const auto b = static_cast<unsigned char>(text[i + 1]);
            const auto d = static_cast<unsigned char>(text[i + 2]);
            char ascii = 0;
            if (b == 0xBC && d >= 0x90 && d <= 0x99) ascii = static_cast<char>('0' + d - 0x90);
            if (b == 0xBC && d >= 0xA1 && d <= 0xBA) ascii = static_cast<char>('a' + d - 0xA1);
            if (b == 0xBD && d >= 0x81 && d <= 0x9A) ascii = static_cast<char>('a' + d - 0x81);
            if (ascii) {
                out += ascii;
                i += 2;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

int GridFieldIndex(const db::Query& query, const std::string& field) {
    if (!query.active()) return -1;
    for (int f = 0; f < query.fieldCount(); ++f)
        if (db::equalsFolded(query.fieldName(f), field)) return f;
    return -1;
}

double ColumnSum(const db::Query& query, const std::string& field, const std::vector<int>& rows,
                 const std::string& format) {
    const int f = GridFieldIndex(query, field);
    if (f < 0) return 0;
    ShownSum sum(format);
    for (int r : rows)
        if (r >= 0 && r < query.fetchedCount()) sum.add(query.cell(r, f).asDouble());
    return sum.value();
}

void RowView::setSort(int column, bool ascending) {
    sortColumn_ = column;
    ascending_ = ascending;
}

bool RowView::setFilter(std::string_view text) {
    std::vector<std::string> words;
    const std::string folded = FoldForSearch(text);
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (folded[i] == ' ' || folded[i] == '\t') {
            flush();
        } else if (folded.compare(i, 3, "\xE3\x80\x80") == 0) {  // U+3000, the full-width space
            flush();
            i += 2;
        } else {
            word += folded[i];
        }
    }
    flush();
    filterText_ = std::string(text);
    if (words == words_) return false;
    words_ = std::move(words);
    return true;
}

void RowView::invalidate() {
    texts_.clear();
    textColumns_ = 0;
    textRows_ = -1;
    datasetRows_ = 0;
}

void RowView::buildTexts(const GridSpec& gridSpec, const db::Query& query) {
    std::vector<int> fields;
    std::vector<const GridColumn*> columns;
    for (const GridColumn& c : gridSpec.columns) {
        if (!searched(c)) continue;
        const int f = GridFieldIndex(query, c.field);
        if (f < 0) continue;
        fields.push_back(f);
        columns.push_back(&c);
    }
    const int rows = query.active() ? query.fetchedCount() : 0;
    textColumns_ = fields.size();
    texts_.clear();
    texts_.reserve(static_cast<std::size_t>(rows) * textColumns_);
    for (int r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < fields.size(); ++i)
            texts_.push_back(FoldForSearch(GridCellText(*columns[i], query.cell(r, fields[i]))));
    textRows_ = rows;
}

void RowView::apply(const GridSpec& gridSpec, const db::Query& query) {
    const int rows = query.active() ? query.fetchedCount() : 0;
    rows_.clear();
    position_.clear();
    if (!words_.empty() && textRows_ != rows) buildTexts(gridSpec, query);
    datasetRows_ = rows;

    rows_.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        bool all = true;
        for (const std::string& w : words_) {
            bool found = false;
            for (std::size_t c = 0; c < textColumns_ && !found; ++c)
                found = texts_[static_cast<std::size_t>(r) * textColumns_ + c].find(w) !=
                        std::string::npos;
            if (!found) {
                all = false;
                break;
            }
        }
        if (all) rows_.push_back(r);
    }

    const int field =
        sortColumn_ >= 0 && sortColumn_ < static_cast<int>(gridSpec.columns.size())
            ? GridFieldIndex(query, gridSpec.columns[static_cast<std::size_t>(sortColumn_)].field)
            : -1;
    if (field >= 0) {
        std::vector<SortKey> keys(static_cast<std::size_t>(rows));
        std::vector<std::string> texts;
        std::vector<int> textRows;
        for (int r : rows_) {
            const db::Value& v = query.cell(r, field);
            SortKey& k = keys[static_cast<std::size_t>(r)];
            switch (v.kind()) {
                case db::Value::Kind::Null:
                    break;
                case db::Value::Kind::Int:
                case db::Value::Kind::Float:
                    k.kind = 1;
                    k.number = v.asDouble();
                    break;
                case db::Value::Kind::Date:
                    k.kind = 2;
                    k.date = dateKey(v.asDate());
                    break;
                case db::Value::Kind::Text: {
                    const std::string s = v.asString();
                    if (s.empty()) break;
                    if (readNumber(s, k.number)) {
                        k.kind = 1;
                    } else {
                        k.kind = 3;
                        texts.push_back(s);
                        textRows.push_back(r);
                    }
                    break;
                }
            }
        }
        if (!texts.empty()) {
            const std::vector<int> ranks = textOrder_ ? textOrder_(texts) : codePointRanks(texts);
            for (std::size_t i = 0; i < textRows.size() && i < ranks.size(); ++i)
                keys[static_cast<std::size_t>(textRows[i])].rank = ranks[i];
        }
        const bool up = ascending_;
        std::stable_sort(rows_.begin(), rows_.end(), [&](int a, int b) {
            const SortKey& x = keys[static_cast<std::size_t>(a)];
            const SortKey& y = keys[static_cast<std::size_t>(b)];
            return up ? lessKey(x, y) : lessKey(y, x);
        });
    }

    position_.assign(static_cast<std::size_t>(rows), -1);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        position_[static_cast<std::size_t>(rows_[i])] = static_cast<int>(i);
}

int RowView::datasetRow(int shown) const {
    if (!active()) return shown;
    if (shown < 0 || shown >= size()) return -1;
    return rows_[static_cast<std::size_t>(shown)];
}

int RowView::shownRow(int row) const {
    if (!active()) return row;
    if (row < 0 || row >= static_cast<int>(position_.size())) return -1;
    return position_[static_cast<std::size_t>(row)];
}

}  // namespace korvell::framework
