#include "framework/print_document.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "db/connection.h"
#include "framework/dialogs.h"
#include "framework/workbook.h"

namespace korvell::framework {

std::size_t PrintDocument::rowCount() const {
    std::size_t n = 0;
    for (const PrintTable& t : tables) n += t.rows.size();
    return n;
}

void PrintOrSay(Dialogs& dialogs, const PrintDocument& doc, PrintTarget target) {
    if (doc.noData) {
        dialogs.message(kNothingToPrint, "提示", Icon::Information);
        return;
    }
    // Stays empty for the printer and the preview; a PDF alone needs a file name.
    std::string path;
    if (target == PrintTarget::Pdf) {
        int chosen = 0;
        std::optional<std::string> typed =
            dialogs.saveFileName({{std::string(kPdfFilterCaption), "pdf"}}, &chosen);
        // A cancelled dialog or an empty name ends the command without a message.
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
    doc.company = CompanyName(conn);
    doc.title = title;
    if (!filter.empty()) doc.fields.push_back({"条件", filter});
    doc.tables.push_back(GridTable(grid, query, 1, rows));
    doc.noData = doc.tables.front().rows.empty();
    return doc;
}

}  // namespace korvell::framework
