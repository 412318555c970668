#include "framework/print/print_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "db/connection.h"
#include "framework/dialogs.h"
#include "framework/export/workbook.h"
#include "state/comma_list.h"

namespace korvell::framework {

std::size_t PrintDocument::rowCount() const {
    std::size_t n = 0;
    for (const PrintTable& t : tables) n += t.rows.size();
    return n;
}

void PrintOrSay(Dialogs& dialogs, const PrintDocument& doc, PrintTarget target) {
    if (doc.cancelled) return;
    if (doc.noData) {
        dialogs.message(kNothingToPrint, "提示", Icon::Information);
        return;
    }
    std::string path;
    if (target == PrintTarget::Pdf) {
        int chosen = 0;
        std::optional<std::string> typed =
            dialogs.saveFileName({{std::string(kPdfFilterCaption), "pdf"}}, &chosen);
        if (!typed || typed->empty()) return;
        path = ExportFileName(*typed, "pdf");
    }
    dialogs.print(doc, target, path);
}

std::string CompanyName(db::Connection& conn) {
    db::Query q(conn);
    q.addSql("select xmz from xtsz where xmm='单位名称'");
    q.open();
    return q.field("xmz").asString();
}

const std::vector<std::string>& CompanyProfileNames() {
    static const std::vector<std::string> names = {"单位名称", "单位地址", "联系电话", "传真",
                                                   "电子邮件", "税号",     "开户银行", "银行账号",
                                                   "单位标志", "送货地址", "采购条款", "交货条款"};
    return names;
}

std::vector<std::string*> CompanyProfileValues(CompanyProfile& p) {
    return {&p.name,  &p.address,         &p.phone,         &p.fax,
            &p.email, &p.taxNumber,       &p.bank,          &p.account,
            &p.logo,  &p.deliveryAddress, &p.purchaseTerms, &p.deliveryTerms};
}

CompanyProfile ReadCompanyProfile(db::Connection& conn) {
    CompanyProfile profile;
    const std::vector<std::string>& names = CompanyProfileNames();
    const std::vector<std::string*> values = CompanyProfileValues(profile);
    db::Query q(conn);
    q.addSql("select xmm, xmz from xtsz");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const std::string name = q.field("xmm").asString();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) *values[i] = q.field("xmz").asString();
    }
    return profile;
}

std::vector<std::string> CompanyLines(const CompanyProfile& p) {
    std::vector<std::string> lines;
    auto line = [&](std::vector<std::pair<const char*, const std::string*>> parts) {
        std::string text;
        for (const auto& [label, value] : parts) {
            if (value->empty()) continue;
            if (!text.empty()) text += "　";
            text += std::string(label) + "：" + *value;
        }
        if (!text.empty()) lines.push_back(std::move(text));
    };
    line({{"地址", &p.address}});
    line({{"电话", &p.phone}, {"传真", &p.fax}});
    line({{"电子邮件", &p.email}, {"税号", &p.taxNumber}});
    line({{"开户银行", &p.bank}, {"账号", &p.account}});
    return lines;
}

void CompanyHeader(PrintDocument& doc, db::Connection& conn) {
    const CompanyProfile profile = ReadCompanyProfile(conn);
    doc.company = profile.name;
    doc.companyLines = CompanyLines(profile);
    doc.logo = Base64Decode(profile.logo);
}

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kBase64[(v >> shift) & 63];
    }
    if (i < bytes.size()) {
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    std::uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* at = std::char_traits<char>::find(kBase64, 64, c);
        if (!at) continue;
        v = (v << 6) | static_cast<std::uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return out;
}

std::string ChineseAmount(double amount) {
    static const char* const digit[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
    static const char* const unit[] = {"", "拾", "佰", "仟"};
    static const char* const section[] = {"", "万", "亿", "万亿"};
    // To the fen; the small nudge keeps a sum such as 0.285 from falling to 0.28 by float noise.
    const long long fen = std::llround(std::fabs(amount) * 100.0 + 1e-6);
    std::string text = amount < 0 && fen > 0 ? "负" : "";
    const long long yuan = fen / 100;
    const int jiao = static_cast<int>(fen / 10 % 10), cents = static_cast<int>(fen % 10);
    if (yuan > 0) {
        const std::string digits = std::to_string(yuan);
        bool zeroPending = false, sectionHasDigit = false;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            const std::size_t position = digits.size() - 1 - i;
            const int d = digits[i] - '0';
            if (d == 0) {
                zeroPending = true;
            } else {
                if (zeroPending) text += digit[0];
                zeroPending = false;
                text += digit[d];
                text += unit[position % 4];
                sectionHasDigit = true;
            }
            if (position % 4 == 0) {
                if (sectionHasDigit && position > 0) text += section[position / 4];
                sectionHasDigit = false;
            }
        }
        text += "元";
    }
    if (jiao == 0 && cents == 0) return text + (yuan > 0 ? "整" : "零元整");
    if (jiao > 0) {
        text += std::string(digit[jiao]) + "角";
        if (cents == 0) return text + "整";
    } else if (yuan > 0) {
        text += digit[0];  // 元零伍分: the missing 角 is said
    }
    return text + digit[cents] + "分";
}

std::string ListText(const std::string& commaList) {
    if (commaList.find_first_of(",\" ") == std::string::npos) return commaList;
    std::string out;
    for (const std::string& item : state::readCommaList(commaList))
        out += (out.empty() ? "" : "、") + item;
    return out;
}

void UnitTotals::add(const std::string& unit, const std::vector<double>& figures) {
    for (Sum& s : sums_)
        if (s.unit == unit) {
            for (std::size_t i = 0; i < figures.size() && i < s.figures.size(); ++i)
                s.figures[i] += figures[i];
            return;
        }
    sums_.push_back({unit, figures});
}

std::string PrintText(const db::Value& value, const std::string& format) {
    switch (value.kind()) {
        case db::Value::Kind::Null:
            return {};
        case db::Value::Kind::Int:
        case db::Value::Kind::Float:
            return FormatNumber(value.asDouble(), format);
        case db::Value::Kind::Date:
            return value.asDate().toString();
        case db::Value::Kind::Text:
            break;
    }
    return value.asString();
}

std::string ScreenPrintTitle(const std::string& screenClass, const std::string& caption) {
    static const std::vector<std::pair<const char*, const char*>> titles = {
        {"TFgysEditlb", "供应商档案"}, {"TFkhEditlb", "客户档案"},
        {"TFcldaEditlb", "材料档案"},  {"TFwxdzbEditlb", "外协对照表"},
        {"TFewbEditlb", "二维表档案"}, {"TFbomlr", "新单记要"},
        {"TFlcdaEditlb", "流程档案"},  {"TFmfljh", "面辅料计划"},
        {"TFmflrk", "面辅料入库"},     {"TFmflly", "面辅料领用"},
        {"TFcylchb", "成衣流程汇报"},  {"TFwxlchb", "外协面料流程汇报"},
        {"TFddSel", "订单选择"},       {"TFcldasel", "材料选择"},
        {"TFjhsel", "计划选择"},       {"TFkhdasel", "客户选择"},
        {"TFgysdasel", "供应商选择"},  {"TFkccx", "库存查询"},
    };
    for (const auto& [cls, title] : titles)
        if (screenClass == cls) return title;
    return caption;
}

std::string PrintCondition(const std::vector<PrintField>& parts) {
    std::string text;
    for (const PrintField& part : parts) {
        if (part.value.empty()) continue;
        if (!text.empty()) text += "；";
        text += part.label + "：" + part.value;
    }
    return text;
}

std::string WithSearchText(const std::string& condition, const std::string& searchText) {
    if (searchText.empty()) return condition;
    return condition + (condition.empty() ? "" : "；") + "查找：" + searchText;
}

PrintTable GridTable(const GridSpec& grid, const db::Query& query, std::size_t rowTitleColumns,
                     const std::vector<int>* order) {
    PrintTable table;
    struct Source {
        int field = -1;
        const GridColumn* column = nullptr;
        ShownSum sum;
    };
    std::vector<Source> sources;
    const bool open = query.active();
    for (const GridColumn& c : grid.columns) {
        if (c.hidden) continue;
        Source s;
        s.column = &c;
        s.sum = ShownSum(SumFormat(c));
        if (open)
            for (int i = 0; i < query.fieldCount(); ++i)
                if (query.fieldName(i) == c.field) s.field = i;
        sources.push_back(s);
    }
    const int all = open ? query.recordCount() : 0;
    std::vector<int> picked;
    if (order)
        for (int r : *order)
            if (r >= 0 && r < all) picked.push_back(r);
    const int rows = order ? static_cast<int>(picked.size()) : all;
    auto at = [&](int i) { return order ? picked[static_cast<std::size_t>(i)] : i; };
    // A column prints right-aligned when it holds numbers (or sums them).
    for (Source& s : sources) {
        bool numeric = s.column->footerSum;
        for (int r = 0; r < rows && !numeric && s.field >= 0; ++r) {
            const db::Value& v = query.cell(at(r), s.field);
            if (v.isNull()) continue;
            numeric = v.kind() == db::Value::Kind::Int || v.kind() == db::Value::Kind::Float;
            break;
        }
        const PrintAlign align = s.column->checkBox ? PrintAlign::Center
                                 : numeric          ? PrintAlign::Right
                                                    : PrintAlign::Left;
        table.columns.push_back({s.column->caption, align});
    }
    table.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> cells;
        cells.reserve(sources.size());
        for (Source& s : sources) {
            if (s.field < 0) {
                cells.emplace_back();
                continue;
            }
            const db::Value& v = query.cell(at(r), s.field);
            if (s.column->footerSum) s.sum.add(v.asDouble());
            if (s.column->checkBox)
                cells.emplace_back(v.asBool() ? "√" : "");
            else
                cells.push_back(PrintText(v, ShownFormat(*s.column)));
        }
        table.rows.push_back(std::move(cells));
    }
    bool anySum = false;
    for (const Source& s : sources) anySum = anySum || s.column->footerSum;
    if (anySum && rows > 0) {
        for (const Source& s : sources)
            table.totals.push_back(s.column->footerSum
                                       ? FormatNumber(s.sum.value(), SumFormat(*s.column))
                                       : std::string());
        // The row label goes into the first column that sums nothing.
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (!sources[i].column->footerSum) {
                table.totals[i] = "合计";
                break;
            }
    }
    table.rowTitleColumns = std::min(rowTitleColumns, table.columns.size());
    return table;
}

PrintDocument GridDocument(db::Connection& conn, const std::string& title, const GridSpec& grid,
                           const db::Query& query, const std::string& filter,
                           const std::vector<int>* rows) {
    PrintDocument doc;
    CompanyHeader(doc, conn);
    doc.title = title;
    if (!filter.empty()) doc.fields.push_back({"条件", filter});
    doc.tables.push_back(GridTable(grid, query, 1, rows));
    doc.noData = doc.tables.front().rows.empty();
    return doc;
}

}  // namespace korvell::framework
