#include "framework/grid_spec.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvell::framework {

namespace {

bool isNumeric(db::Value::Kind kind) {
    return kind == db::Value::Kind::Int || kind == db::Value::Kind::Float;
}

// Digits with thousands separators.
std::string groupThousands(const std::string& digits) {
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

std::string formatSection(double value, const std::string& section) {
    std::size_t dot = section.find('.');
    int decimals = 0;
    // A '#' decimal place shows a digit only where it is not a trailing zero ("#,##0.####":
    // 0.2993, 1.5, 12); the '0' places always show.
    int required = 0;
    if (dot != std::string::npos)
        for (std::size_t i = dot + 1;
             i < section.size() && (section[i] == '0' || section[i] == '#'); ++i) {
            ++decimals;
            if (section[i] == '0') required = decimals;
        }
    bool grouping = section.find(',') != std::string::npos;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string text(buf);
    std::string intPart = text.substr(0, text.find('.'));
    std::string frac = text.find('.') == std::string::npos ? "" : text.substr(text.find('.'));
    while (static_cast<int>(frac.size()) > required + 1 && frac.back() == '0') frac.pop_back();
    if (frac == ".") frac.clear();
    if (grouping) intPart = groupThousands(intPart);
    // Literal characters around the number, such as the parentheses of "(0.00)".
    std::size_t first = section.find_first_of("#0");
    std::size_t last = section.find_last_of("#0");
    std::string prefix = first == std::string::npos ? "" : section.substr(0, first);
    std::string suffix = last == std::string::npos ? "" : section.substr(last + 1);
    return prefix + intPart + frac + suffix;
}

// A key column: "id", or a column that holds another row's key (jhbsid, xsddsid, ...). Only
// these: the views give every column a person reads a Chinese caption, and the order matrix's
// columns are titles people typed ("solid" is a colour).
bool isKeyColumn(std::string_view name) {
    static constexpr std::string_view kKeys[] = {"id",      "bid",    "jhbsid",
                                                 "xsddsid", "bomsid", "jhid"};
    for (std::string_view key : kKeys)
        if (name == key) return true;
    return false;
}

}  // namespace

std::string FormatNumber(double value, const std::string& format) {
    if (format.empty()) return db::formatNumber(value);
    std::size_t semi = format.find(';');
    if (semi != std::string::npos && value < 0) {
        // The negative section shows the magnitude in its own decoration.
        return formatSection(value, format.substr(semi + 1));
    }
    std::string section = semi == std::string::npos ? format : format.substr(0, semi);
    std::string text = formatSection(value, section);
    // Rounding may turn a tiny negative into zero: no sign then, since "-0.00" means nothing.
    const bool zero = text.find_first_of("123456789") == std::string::npos;
    return (value < 0 && !zero) ? "-" + text : text;
}

GridSpec DetailGridColumns(const db::Query& query) {
    GridSpec gridSpec;
    for (int i = 0; i < query.fieldCount(); ++i) {
        GridColumn c;
        c.field = c.caption = query.fieldName(i);
        c.headerAlign = Align::Center;
        db::Value::Kind kind = query.fieldKind(i);
        if (isKeyColumn(c.field)) {
            // A key is no quantity: hidden, as the lists hide "id", and never summed.
            c.hidden = true;
            c.width = 80;
        } else if (isNumeric(kind)) {
            c.displayFormat = "#,##0.00";
            c.width = 80;
            c.footerSum = true;
        } else if (kind == db::Value::Kind::Text) {
            c.width = 100;
        } else {
            c.width = 80;
        }
        gridSpec.columns.push_back(std::move(c));
    }
    return gridSpec;
}

bool IsFlagCaption(std::string_view caption) {
    return caption.starts_with("是否");
}

GridSpec ListGridColumns(const db::Query& query) {
    GridSpec gridSpec;
    gridSpec.multiSelect = true;
    gridSpec.fitToContents = true;
    for (int i = 0; i < query.fieldCount(); ++i) {
        GridColumn c;
        c.field = c.caption = query.fieldName(i);
        c.width = 0;
        c.hidden = c.caption == "id";
        // Flags (是否停用, 是否彩条, 是否颜色: every flag the views offer is a "是否" question)
        // show as read-only check boxes, not as 0 and 1.
        c.checkBox = IsFlagCaption(c.caption);
        gridSpec.columns.push_back(std::move(c));
    }
    return gridSpec;
}

int FormatDecimals(const std::string& format) {
    if (format.empty()) return 2;
    const std::string section = format.substr(0, format.find(';'));
    const std::size_t dot = section.find('.');
    int decimals = 0;
    if (dot != std::string::npos)
        for (std::size_t i = dot + 1;
             i < section.size() && (section[i] == '0' || section[i] == '#'); ++i)
            ++decimals;
    return decimals;
}

double ShownValue(double value, const std::string& format) {
    if (!std::isfinite(value)) return value;
    // Rounded to the decimal digits as printf rounds them for FormatNumber, read back exactly.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                                       FormatDecimals(format));
    if (written.ec != std::errc()) return value;
    double shown = value;
    std::from_chars(buf, written.ptr, shown);
    return shown == 0 ? 0.0 : shown;  // no "-0"
}

ShownSum::ShownSum(const std::string& format)
    : format_(format), scale_(std::pow(10.0, FormatDecimals(format))) {}

void ShownSum::add(double value) {
    units_ += std::nearbyint(ShownValue(value, format_) * scale_);
}

double ShownSum::value() const {
    return units_ / scale_;
}

std::string DefaultNumberFormat(std::string_view field) {
    auto endsWith = [field](std::string_view tail) {
        return field.size() >= tail.size() &&
               std::equal(
                   tail.begin(), tail.end(), field.end() - static_cast<long>(tail.size()),
                   [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
    };
    if (endsWith("id")) return {};
    if (field == "单耗") return "#,##0.####";
    if (field == "行数" || field == "预警数") return "#,##0";
    return "#,##0.00";
}

std::string ShownFormat(const GridColumn& column) {
    return column.displayFormat.empty() ? DefaultNumberFormat(column.field) : column.displayFormat;
}

std::string SumFormat(const GridColumn& column) {
    std::string format = ShownFormat(column);
    return format.empty() ? "#,##0.00" : format;
}

double ColumnSum(const db::Query& query, const std::string& field, const std::string& format) {
    int col = -1;
    for (int i = 0; i < query.fieldCount(); ++i)
        if (query.fieldName(i) == field) col = i;
    if (col < 0) return 0;
    ShownSum sum(format);
    for (int r = 0; r < query.recordCount(); ++r) sum.add(query.cell(r, col).asDouble());
    return sum.value();
}

}  // namespace korvell::framework
