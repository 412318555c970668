#include "progress/stage_report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "bom/order_guard.h"
#include "db/key_lock.h"
#include "db/quoting.h"
#include "framework/grid_spec.h"
#include "framework/order_screen.h"
#include "orders/matrix.h"
#include "progress/process_reports.h"
#include "state/comma_list.h"

namespace korvell::progress {

using framework::OpenWith;

namespace {

std::string cellKey(const std::string& row, const std::string& column) {
    return db::joinKey(row, column);
}

std::string figure(double v) {
    return framework::FormatNumber(v, "#,##0.##");
}

// A box's text as a whole number: blanks around it and thousands separators are allowed, an
// empty box is 0.
std::optional<std::int64_t> wholeNumber(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(v) ||
        v != std::floor(v) || std::abs(v) > 1e12)
        return std::nullopt;
    return static_cast<std::int64_t>(v);
}

}  // namespace

// ---- OrderStages ----

double OrderStages::orderedTotal() const {
    double sum = 0;
    for (double v : ordered) sum += v;
    return sum;
}

double OrderStages::stageTotal(std::size_t stage) const {
    double sum = 0;
    for (double v : reported[stage]) sum += v;
    return sum;
}

std::optional<std::size_t> OrderStages::lastStage(std::size_t cellIndex) const {
    for (std::size_t s = stages.size(); s-- > 0;)
        if (reported[s][cellIndex] != 0) return s;
    return std::nullopt;
}

OrderStages ReadOrderStages(db::Query& q, const std::string& order,
                            const std::vector<std::string>& stages) {
    OrderStages d;
    d.order = order;
    d.stages = stages;
    const std::string number = db::quoteLiteral(order);
    OpenWith(q, "select dhkh, pm, hbt, lbt from xsdd where djh=" + number);
    d.style = q.field("dhkh").asString();
    d.product = q.field("pm").asString();
    d.rows = state::readCommaList(q.field("hbt").asString());
    d.columns = state::readCommaList(q.field("lbt").asString());

    OpenWith(q, "select id, hbt, lbt, sl from xsdds where djh=" + number + " order by id");
    // A stored cell whose titles the order's lists lack still shows, in a row or column added.
    for (q.first(); !q.eof(); q.next()) {
        const std::string row = q.field("hbt").asString(), column = q.field("lbt").asString();
        if (std::find(d.rows.begin(), d.rows.end(), row) == d.rows.end()) d.rows.push_back(row);
        if (std::find(d.columns.begin(), d.columns.end(), column) == d.columns.end())
            d.columns.push_back(column);
    }
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t r = 0; r < d.rows.size(); ++r)
        for (std::size_t c = 0; c < d.columns.size(); ++c)
            index.emplace(cellKey(d.rows[r], d.columns[c]), d.cell(r, c));
    d.cellIds.assign(d.cellCount(), {});
    d.ordered.assign(d.cellCount(), 0);
    for (q.first(); !q.eof(); q.next()) {
        const std::size_t i =
            index.at(cellKey(q.field("hbt").asString(), q.field("lbt").asString()));
        // The first stored row of a cell is the one the single report names.
        if (d.cellIds[i].empty()) d.cellIds[i] = q.field("id").asString();
        d.ordered[i] += q.field("sl").asDouble();
    }

    d.reported.assign(stages.size(), std::vector<double>(d.cellCount(), 0));
    OpenWith(q, "select hbt, lbt, dyjd, SUM(sl) as sl from cylc where ddh=" + number +
                    " group by hbt, lbt, dyjd");
    for (q.first(); !q.eof(); q.next()) {
        const auto stage = std::find(stages.begin(), stages.end(), q.field("dyjd").asString());
        const auto cell = index.find(cellKey(q.field("hbt").asString(), q.field("lbt").asString()));
        // Reports at a stage the route no longer has, or of a cell gone, are not shown.
        if (stage == stages.end() || cell == index.end()) continue;
        d.reported[static_cast<std::size_t>(stage - stages.begin())][cell->second] =
            q.field("sl").asDouble();
    }
    q.close();
    return d;
}

// ---- TFzdhb ----

TFzdhb::TFzdhb(framework::AppContext& ctx) : TFBaseEdit(ctx) {}

void TFzdhb::FormShow() {
    data =
        ReadOrderStages(DM().QRead(), state().PickResult, state::readCommaList(state().StageList));
    StageIndex = 0;
    Date = framework::Today();
    entries.assign(data.cellCount(), 0);
    ++changed;
}

bool TFzdhb::hasCell(std::size_t r, std::size_t c) const {
    return !data.cellIds[data.cell(r, c)].empty();
}

double TFzdhb::orderedAt(std::size_t r, std::size_t c) const {
    return data.ordered[data.cell(r, c)];
}

double TFzdhb::reportedAt(std::size_t r, std::size_t c) const {
    if (data.stages.empty()) return 0;
    return data.reported[static_cast<std::size_t>(StageIndex)][data.cell(r, c)];
}

double TFzdhb::previousAt(std::size_t r, std::size_t c) const {
    if (StageIndex <= 0) return orderedAt(r, c);
    return data.reported[static_cast<std::size_t>(StageIndex - 1)][data.cell(r, c)];
}

std::int64_t TFzdhb::rowTotal(std::size_t r) const {
    std::int64_t sum = 0;
    for (std::size_t c = 0; c < columnCount(); ++c) sum += entry(r, c);
    return sum;
}

std::int64_t TFzdhb::columnTotal(std::size_t c) const {
    std::int64_t sum = 0;
    for (std::size_t r = 0; r < rowCount(); ++r) sum += entry(r, c);
    return sum;
}

std::int64_t TFzdhb::total() const {
    std::int64_t sum = 0;
    for (std::int64_t v : entries) sum += v;
    return sum;
}

std::string TFzdhb::stageText() const {
    if (StageIndex < 0 || StageIndex >= static_cast<int>(data.stages.size())) return {};
    return data.stages[static_cast<std::size_t>(StageIndex)];
}

std::string TFzdhb::previousCaption() const {
    if (StageIndex <= 0) return "订单数量";
    return data.stages[static_cast<std::size_t>(StageIndex - 1)];
}

std::string TFzdhb::cellDescription(std::size_t r, std::size_t c) const {
    if (!hasCell(r, c)) return data.rows[r] + " " + data.columns[c] + "：订单无此格";
    std::string text = data.rows[r] + " " + data.columns[c] + "：订单 " + figure(orderedAt(r, c)) +
                       "，" + stageText() + "已报 " + figure(reportedAt(r, c));
    if (StageIndex > 0) text += "，" + previousCaption() + " " + figure(previousAt(r, c));
    return text + "，本次 " + std::to_string(entry(r, c));
}

void TFzdhb::StageChange(int index) {
    if (index < 0 || index >= static_cast<int>(data.stages.size())) return;
    StageIndex = index;
    ++changed;
}

void TFzdhb::FillClick() {
    for (std::size_t r = 0; r < rowCount(); ++r)
        for (std::size_t c = 0; c < columnCount(); ++c) {
            if (!hasCell(r, c)) continue;
            const double open = previousAt(r, c) - reportedAt(r, c);
            entry(r, c) = open > 0 ? static_cast<std::int64_t>(std::llround(open)) : 0;
        }
    ++changed;
}

bool TFzdhb::SetCellText(std::size_t r, std::size_t c, const std::string& text) {
    if (r >= rowCount() || c >= columnCount() || !hasCell(r, c)) return false;
    const std::optional<std::int64_t> v = wholeNumber(text);
    if (!v) {
        dialogs().message("“" + data.rows[r] + "”行“" + data.columns[c] + "”列的“" + text +
                          "”不是整数，请重新输入！");
        return false;
    }
    entry(r, c) = *v;
    ++changed;
    return true;
}

void TFzdhb::PasteCells(std::size_t r0, std::size_t c0, const std::string& text) {
    const auto block = orders::SplitPastedBlock(text);
    if (block.empty() || r0 >= rowCount() || c0 >= columnCount()) return;
    std::size_t width = 0;
    for (const auto& line : block) width = std::max(width, line.size());
    if (r0 + block.size() > rowCount() || c0 + width > columnCount()) {
        dialogs().message("粘贴的内容有" + std::to_string(block.size()) + "行" +
                          std::to_string(width) + "列，从“" + data.rows[r0] + "”行“" +
                          data.columns[c0] + "”列起超出了二维表，未粘贴！");
        return;
    }
    std::vector<std::int64_t> next = entries;
    for (std::size_t i = 0; i < block.size(); ++i)
        for (std::size_t j = 0; j < block[i].size(); ++j) {
            const std::size_t r = r0 + i, c = c0 + j;
            const std::optional<std::int64_t> v = wholeNumber(block[i][j]);
            if (!v) {
                dialogs().message("“" + data.rows[r] + "”行“" + data.columns[c] + "”列的粘贴内容“" +
                                  block[i][j] + "”不是整数，未粘贴！");
                return;
            }
            // A slot the order has no cell for takes nothing.
            if (hasCell(r, c)) next[data.cell(r, c)] = *v;
        }
    entries = std::move(next);
    ++changed;
}

std::string TFzdhb::overLimit(const OrderStages& now) const {
    const std::size_t stage = static_cast<std::size_t>(StageIndex);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == 0) continue;
        const double limit = stage == 0 ? now.ordered[i] : now.reported[stage - 1][i];
        const double after = now.reported[stage][i] + static_cast<double>(entries[i]);
        if (after <= limit) continue;
        const std::size_t r = i / now.columns.size(), c = i % now.columns.size();
        lines.push_back(now.rows[r] + " " + now.columns[c] + "：本次 " +
                        std::to_string(entries[i]) + "，已报 " + figure(now.reported[stage][i]) +
                        "，" + previousCaption() + " " + figure(limit));
    }
    if (lines.empty()) return {};
    std::string text = "以下" + std::to_string(lines.size()) + "格的" + stageText() + "数量将超过" +
                       (stage == 0 ? "订单数量" : previousCaption() + "的数量") + "：\n";
    constexpr std::size_t kNamed = 10;
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) text += lines[i] + "\n";
    if (lines.size() > kNamed) text += "……\n";
    return text + "是否继续？";
}

void TFzdhb::BtnSaveClick() {
    if (std::all_of(entries.begin(), entries.end(), [](std::int64_t v) { return v == 0; })) {
        dialogs().message("请输入数量！");
        return;
    }
    if (!Date.valid()) {
        dialogs().message("请输入日期！");
        return;
    }
    db::Connection& conn = DM().conn();
    bool confirmed = false;
    for (;;) {
        const char* refusal = nullptr;
        std::string question;
        {
            db::Transaction tx(conn);
            bom::LockOrder(conn, data.order);
            db::Query& q = DM().QRead();
            if (!bom::OrderExists(q, data.order)) {
                refusal = bom::kOrderGone;
            } else {
                // The cells as the dialog shows them, and the reports as they stand now.
                const OrderStages now = ReadOrderStages(q, data.order, data.stages);
                if (now.rows != data.rows || now.columns != data.columns ||
                    now.cellIds != data.cellIds)
                    refusal = kMatrixChanged;
                else if (!confirmed)
                    question = overLimit(now);
                if (!refusal && question.empty()) {
                    writeRows(conn);
                    tx.commit();
                }
            }
        }
        if (refusal) {
            dialogs().message(refusal);
            return;
        }
        if (question.empty()) break;
        // Asked with the key let go: no other workstation waits while the person decides.
        if (dialogs().ask(question, "友情提示", framework::Icon::Question,
                          framework::Buttons::YesNo) != framework::Answer::Yes)
            return;
        confirmed = true;
    }
    Close(true);
}

void TFzdhb::writeRows(db::Connection& conn) {
    // Rows of several cells a statement: the columns the single report writes, in its order.
    constexpr int kColumns = 11;
    constexpr std::size_t kRowsPerStatement = 80;
    const std::string head =
        "INSERT INTO cylc (xsddsid, ddh, kh, pm, hbt, lbt, dyjd, sl, hbrq, lrrq, lrr) VALUES ";
    const db::DateTime today = framework::Today();
    const std::string stage = stageText();
    std::vector<std::size_t> cells;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] != 0 && !data.cellIds[i].empty()) cells.push_back(i);
    std::vector<db::Value> params;
    for (std::size_t start = 0; start < cells.size(); start += kRowsPerStatement) {
        const std::size_t end = std::min(cells.size(), start + kRowsPerStatement);
        std::string sql = head;
        params.clear();
        int n = 0;
        for (std::size_t k = start; k < end; ++k) {
            const std::size_t i = cells[k];
            const std::size_t r = i / data.columns.size(), c = i % data.columns.size();
            sql += k == start ? "(" : ", (";
            for (int p = 0; p < kColumns; ++p) sql += (p ? ", " : "") + conn.placeholder(++n);
            sql += ")";
            params.emplace_back(data.cellIds[i]);
            params.emplace_back(data.order);
            params.emplace_back(data.style);
            params.emplace_back(data.product);
            params.emplace_back(data.rows[r]);
            params.emplace_back(data.columns[c]);
            params.emplace_back(stage);
            params.emplace_back(entries[i]);
            params.emplace_back(Date);
            params.emplace_back(today);
            params.emplace_back(state().CurrentUserName);
        }
        conn.execNative(sql, params);
    }
}

// ---- TFddjd ----

TFddjd::TFddjd(framework::AppContext& ctx) : TFBaseEdit(ctx) {}

void TFddjd::FormShow() {
    const std::string order = state().PickResult;
    state().StageList = TFcylchb::StagesOf(DM().QRead(), order);
    data = ReadOrderStages(DM().QRead(), order, state::readCommaList(state().StageList));
}

namespace {

double shareOf(const OrderStages& data, std::size_t stage) {
    const double ordered = data.orderedTotal();
    return ordered > 0 ? data.stageTotal(stage) / ordered : 0;
}

}  // namespace

double TFddjd::stageShare(std::size_t stage) const {
    return shareOf(data, stage);
}

std::string TFddjd::cellText(std::size_t r, std::size_t c) const {
    return CellText(data, r, c);
}

std::string TFddjd::CellText(const OrderStages& data, std::size_t r, std::size_t c) {
    const std::size_t i = data.cell(r, c);
    if (data.cellIds[i].empty()) return {};
    const std::optional<std::size_t> s = data.lastStage(i);
    if (!s) return "未开始";
    return data.stages[*s] + " " + figure(data.reported[*s][i]) + "/" + figure(data.ordered[i]);
}

std::string ShareBar(double share) {
    const int marks = static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * 10));
    std::string bar;
    for (int i = 0; i < 10; ++i) bar += i < marks ? "■" : "□";
    return bar;
}

framework::PrintDocument TFddjd::Document() {
    return OrderProgressDocument(DM().conn(), data);
}

framework::PrintDocument OrderProgressDocument(db::Connection& conn, const OrderStages& data) {
    auto stageShare = [&data](std::size_t stage) { return shareOf(data, stage); };
    auto cellText = [&data](std::size_t r, std::size_t c) { return TFddjd::CellText(data, r, c); };
    framework::PrintDocument doc;
    doc.company = framework::CompanyName(conn);
    doc.title = "订单进度";
    doc.number = data.order;
    if (data.order.empty() || data.cellCount() == 0) {
        doc.noData = true;
        return doc;
    }
    doc.fields = {{"订单号", data.order},
                  {"大货款号", data.style},
                  {"品名", data.product},
                  {"总数", figure(data.orderedTotal())}};
    framework::PrintTable bars;
    bars.heading = "各阶段完成情况";
    bars.columns = {{"阶段"},
                    {"已报数量", framework::PrintAlign::Right},
                    {"订单数量", framework::PrintAlign::Right},
                    {"完成率", framework::PrintAlign::Right},
                    {"进度"}};
    for (std::size_t s = 0; s < data.stages.size(); ++s)
        bars.rows.push_back(
            {data.stages[s], figure(data.stageTotal(s)), figure(data.orderedTotal()),
             framework::FormatNumber(stageShare(s) * 100, "0.0") + "%", ShareBar(stageShare(s))});
    doc.tables.push_back(std::move(bars));

    framework::PrintTable matrix;
    matrix.heading = "各格最近阶段（已报/订单）";
    matrix.columns.push_back({""});
    for (const std::string& c : data.columns) matrix.columns.push_back({c});
    matrix.rowTitleColumns = 1;
    for (std::size_t r = 0; r < data.rows.size(); ++r) {
        std::vector<std::string> line = {data.rows[r]};
        for (std::size_t c = 0; c < data.columns.size(); ++c) line.push_back(cellText(r, c));
        matrix.rows.push_back(std::move(line));
    }
    doc.tables.push_back(std::move(matrix));
    return doc;
}

void TFddjd::PrintClick() {
    framework::PrintOrSay(dialogs(), Document(), framework::PrintTarget::Preview);
}

}  // namespace korvell::progress
