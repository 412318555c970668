#include "orders/matrix.h"

#include <unordered_map>
#include <unordered_set>

#include "db/fold.h"
#include "db/quoting.h"
#include "framework/base_screens.h"
#include "state/comma_list.h"
#include "state/scratch_table.h"

namespace korvell::orders {

namespace {

using framework::OpenWith;

// Moves item `from` of `source` to the end of `target`; the selection stays at the same place
// in the source list so that a held button keeps moving the next item.
void moveToEnd(std::vector<std::string>& source, int& sourceIndex,
               std::vector<std::string>& target) {
    if (sourceIndex < 0 || sourceIndex >= static_cast<int>(source.size())) return;
    target.push_back(source[static_cast<std::size_t>(sourceIndex)]);
    source.erase(source.begin() + sourceIndex);
    if (sourceIndex >= static_cast<int>(source.size()))
        sourceIndex = static_cast<int>(source.size()) - 1;
}

}  // namespace

std::string MatrixTableName(std::string_view workstation) {
    return state::ScratchTableName(workstation, kMatrixSuffix);
}

int MaxColumnTitles(db::Backend backend) {
    // Beside the titles: id, the row category and 合计. A PostgreSQL row of 1,000 quantities
    // and a row title still fits in its page (a long title moves out of the row).
    return backend == db::Backend::SQLite ? 2000 - 3 : 1000;
}

std::string ColumnTitlesRefusal(const std::string& category,
                                const std::vector<std::string>& columnTitles, db::Backend backend) {
    for (const char* fixed : {"id", kTotalColumn})
        if (db::equalsFolded(category, fixed))
            return "行标题分类“" + Excerpt(category) + "”与二维表的固定列“" + fixed +
                   "”重名，不能使用！";
    const int max = MaxColumnTitles(backend);
    if (static_cast<int>(columnTitles.size()) > max)
        return "列标题选了" + std::to_string(columnTitles.size()) + "个，二维表最多" +
               std::to_string(max) + "列，请少选一些！";
    std::unordered_map<std::string, const std::string*> seen;
    for (const std::string& title : columnTitles) {
        for (const char* fixed : {"id", kTotalColumn})
            if (db::equalsFolded(title, fixed))
                return "列标题“" + Excerpt(title) + "”与二维表的固定列“" + fixed +
                       "”重名，不能选择！";
        if (db::equalsFolded(title, category))
            return "列标题“" + Excerpt(title) + "”与行标题分类“" + Excerpt(category) +
                   "”重名，不能同时使用！";
        auto [it, added] = seen.emplace(db::foldCase(title), &title);
        if (added) continue;
        if (*it->second == title) return "列标题“" + Excerpt(title) + "”重复，请只选一次！";
        return "列标题“" + Excerpt(*it->second) + "”和“" + Excerpt(title) +
               "”只差字母大小写，不能同时选择！";
    }
    return {};
}

std::string Excerpt(std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count the first byte of each UTF-8 sequence only.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == kExcerptChars) return std::string(text.substr(0, i)) + "……";
    }
    return std::string(text);
}

void RecreateMatrixTable(db::Query& query, std::string_view workstation, const MatrixAxes& axes,
                         const MatrixCells& cells) {
    const std::vector<std::string> columnTitles = state::readCommaList(axes.columns);
    const std::vector<std::string> rowTitles = state::readCommaList(axes.rows);
    const std::string refusal =
        ColumnTitlesRefusal(axes.category, columnTitles, query.connection().backend());
    if (!refusal.empty()) throw db::DbError(refusal);
    // The whole table in one statement: the row category, the quantities and the total are
    // columns from the start instead of being added one by one afterwards.
    std::vector<std::string> lines{" [id] [int] IDENTITY(1,1) NOT NULL, ",
                                   " " + db::quoteIdent(axes.category) + " [varchar](50) NULL, "};
    for (const std::string& title : columnTitles)
        lines.push_back(" " + db::quoteIdent(title) + " [float] NULL, ");
    lines.push_back(" " + db::quoteIdent(kTotalColumn) + " [float] NULL, ");
    state::RecreateScratchTable(query, workstation, kMatrixSuffix, lines, " [id] ASC   ");

    OpenWith(query, "select * from " + db::quoteIdent(MatrixTableName(workstation)));
    for (const std::string& rowTitle : rowTitles) {
        query.append();
        query.setField(axes.category, rowTitle);
        double total = 0;
        for (const std::string& columnTitle : columnTitles) {
            auto it = cells.find({rowTitle, columnTitle});
            const double value = it == cells.end() ? 0.0 : it->second;
            query.setField(columnTitle, value);
            total += value;
        }
        query.setField(kTotalColumn, total);
        query.post();
    }
    query.close();
}

MatrixCells ReadStoredCells(db::Query& query, std::string_view orderNumber) {
    OpenWith(query, "select * from xsdds where djh=" + db::quoteLiteral(orderNumber));
    MatrixCells cells;
    for (query.first(); !query.eof(); query.next())
        cells[{query.field("hbt").asString(), query.field("lbt").asString()}] =
            query.field("sl").asDouble();
    query.close();
    return cells;
}

int StoreMatrix(db::Query& query, std::string_view workstation, const MatrixAxes& axes,
                std::string_view orderNumber) {
    // One statement for every cell: a branch per column title, the cells ordered row by row
    // and within a row by the column titles, as the person laid them out. SQLite takes at most
    // 500 branches in one union, so the branches go in groups, each a union of its own.
    constexpr std::size_t kBranchesPerGroup = 100;
    const std::vector<std::string> columnTitles = state::readCommaList(axes.columns);
    if (columnTitles.empty()) return 0;
    const std::string table = db::quoteIdent(MatrixTableName(workstation));
    std::string sql = "insert into xsdds (djh, hbt, lbt, sl) select " +
                      db::quoteLiteral(orderNumber) + ", x.hbt, x.lbt, x.sl from (";
    for (std::size_t k = 0; k < columnTitles.size(); ++k) {
        if (k % kBranchesPerGroup == 0) {
            if (k) sql += ") g" + std::to_string(k / kBranchesPerGroup - 1) + " union all ";
            sql += "select rid, k, hbt, lbt, sl from (";
        } else {
            sql += " union all ";
        }
        sql += "select [id] as rid, " + std::to_string(k) + " as k, " +
               db::quoteIdent(axes.category) + " as hbt, " + db::quoteLiteral(columnTitles[k]) +
               " as lbt, isnull(" + db::quoteIdent(columnTitles[k]) + ", 0) as sl from " + table;
    }
    sql += ") g" + std::to_string((columnTitles.size() - 1) / kBranchesPerGroup) +
           ") x order by x.rid, x.k";
    query.close();
    query.clearSql();
    query.addSql(sql);
    return static_cast<int>(query.execSql());
}

double RowTotal(const db::Query& query, const std::vector<std::string>& columnTitles) {
    // The cells as the grid shows them, so that the total reads as their sum.
    framework::ShownSum total;
    for (const std::string& title : columnTitles) total.add(query.field(title).asDouble());
    return total.value();
}

// ---- TFewbzk ----

db::Query& TFewbzk::query() {
    if (!query_) query_ = std::make_unique<db::Query>(DM().conn());
    return *query_;
}

void TFewbzk::FormShow() {
    state().MatrixCategory.clear();
    state().MatrixColumns.clear();
    state().MatrixRows.clear();
}

void TFewbzk::CategoryDropDown(Group& g) {
    OpenWith(query(), &g == &columns
                          ? "SELECT distinct [ewbfl] as ewbfl FROM [ewbda] where ewbfl='颜色'"
                          : "SELECT distinct [ewbfl] as ewbfl FROM [ewbda] where ewbfl<>'颜色'");
    g.categoryItems.clear();
    for (query().first(); !query().eof(); query().next())
        g.categoryItems.push_back(query().field("ewbfl").asString());
    query().close();
}

void TFewbzk::CategoryChange(Group& g) {
    g.candidates.clear();
    g.chosen.clear();
    g.candidateIndex = g.chosenIndex = -1;
    OpenWith(query(),
             "select * from ewbda where ewbfl=" + db::quoteLiteral(g.category) + " order by ewbda");
    for (query().first(); !query().eof(); query().next()) {
        if (query().field("sfys").asBool())
            g.candidates.push_back(
                query().field("sh").asString() + query().field("ewbda").asString() +
                query().field("yin").asString() + query().field("ri").asString());
        else
            g.candidates.push_back(query().field("ewbda").asString());
    }
    query().close();
}

void TFewbzk::AddClick(Group& g) {
    moveToEnd(g.candidates, g.candidateIndex, g.chosen);
}

void TFewbzk::RemoveClick(Group& g) {
    moveToEnd(g.chosen, g.chosenIndex, g.candidates);
}

void TFewbzk::UpClick(Group& g) {
    const int i = g.chosenIndex;
    if (i <= 0 || i >= static_cast<int>(g.chosen.size())) return;
    std::swap(g.chosen[static_cast<std::size_t>(i)], g.chosen[static_cast<std::size_t>(i - 1)]);
    g.chosenIndex = i - 1;
}

void TFewbzk::DownClick(Group& g) {
    const int i = g.chosenIndex;
    if (i < 0 || i + 1 >= static_cast<int>(g.chosen.size())) return;
    std::swap(g.chosen[static_cast<std::size_t>(i)], g.chosen[static_cast<std::size_t>(i + 1)]);
    g.chosenIndex = i + 1;
}

void TFewbzk::BtnOkClick() {
    if (columns.chosen.empty()) {
        dialogs().message("列标题没有选择！");
        return;
    }
    if (rows.chosen.empty()) {
        dialogs().message("行标题没有选择！");
        return;
    }
    std::string refusal = ColumnTitlesRefusal(rows.category, columns.chosen, DM().conn().backend());
    if (refusal.empty()) {
        // Rows are found by their title when an order is loaded and a plan is made.
        std::unordered_set<std::string> seen;
        for (const std::string& title : rows.chosen) {
            if (seen.insert(title).second) continue;
            refusal = "行标题“" + Excerpt(title) + "”重复，请只选一次！";
            break;
        }
    }
    if (!refusal.empty()) {
        dialogs().message(refusal);
        return;
    }
    state().MatrixCategory = rows.category;
    // Written as comma lists, so titles with blanks, commas or quotes read back whole.
    state().MatrixColumns = state::writeCommaList(columns.chosen);
    state().MatrixRows = state::writeCommaList(rows.chosen);
    Close(true);
}

void TFewbzk::BtnCancelClick() {
    Close();
}

std::vector<std::vector<std::string>> SplitPastedBlock(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::size_t p = 0;
        for (;;) {
            std::size_t tab = line.find('\t', p);
            cells.push_back(line.substr(p, tab == std::string::npos ? std::string::npos : tab - p));
            if (tab == std::string::npos) break;
            p = tab + 1;
        }
        rows.push_back(std::move(cells));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // A spreadsheet ends its copy with a line break: no empty last row.
    while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    return rows;
}

}  // namespace korvell::orders
