#include "plans/plan_generation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "bom/order_guard.h"
#include "db/quoting.h"
#include "framework/base_screens.h"
#include "framework/grid_spec.h"
#include "framework/lookup_field.h"
#include "orders/order_lock.h"
#include "plans/plan_sheet.h"
#include "state/comma_list.h"
#include "state/scratch_table.h"

namespace korvell::plans {

namespace {

using db::quoteLiteral;

constexpr const char* kKeyLine = " [id] ASC   ";

using framework::OpenWith;

void runExec(db::Query& q, const std::vector<std::string>& lines) {
    q.close();
    q.clearSql();
    for (const std::string& line : lines) q.addSql(line);
    q.execSql();
}

// A bill-of-materials line the plan lines are made from.
struct SourceLine {
    db::Value name, bw, bomsid;
    double dh = 0;
    std::vector<std::string> colours, sizes;
};

// One plan line before it is written: its source line, colour, size and order quantity.
struct PlanLine {
    const SourceLine* source;
    const std::string* ys;
    const std::string* cm;
    const db::Value* ddsl;
};

// Ends the progress display however the generation ends.
class ProgressScope {
  public:
    ProgressScope(framework::Dialogs& dialogs, std::size_t total, bool show) : dialogs_(dialogs) {
        if (show) progress_ = dialogs_.beginProgress("正在生成计划…", total);
    }
    ~ProgressScope() {
        if (progress_) dialogs_.endProgress();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // False when the person asked to stop.
    bool step(std::size_t done, std::size_t total) {
        return !progress_ || progress_->step(done, total);
    }

  private:
    framework::Dialogs& dialogs_;
    framework::Progress* progress_ = nullptr;
};

// The 数量 box's text as the value to store: empty text clears the quantity; anything else
// must be a number (the box admits nothing else), or nothing is stored.
std::optional<db::Value> quantityValue(const std::string& text) {
    std::string_view t = text;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    if (t.empty()) return db::Value();
    double v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !framework::AdmissibleNumber(v))
        return std::nullopt;
    return db::Value(v);
}

}  // namespace

std::string NativeTableName(db::Connection& conn, const std::string& name) {
    const db::TableInfo& info = conn.tableInfo(name);
    if (info.kind == db::TableInfo::Kind::Missing)
        throw db::DbError("对象名 '" + name + "' 无效。");
    std::string out = "\"";
    for (char c : info.name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

void ApplyPlanFormats(framework::GridSpec& grid) {
    for (framework::GridColumn& c : grid.columns) {
        if (c.field == "单耗") c.displayFormat = TFjhsc::kConsumptionFormat;
        if (c.field == "订单数量" || c.field == "数量" || c.field == "已汇报")
            c.displayFormat = TFjhsc::kQuantityFormat;
    }
}

std::string PlanStamp(db::Query& q, const std::string& order, const std::string& kind) {
    const std::string where =
        " where ddh=" + quoteLiteral(order) + " and jhlx=" + quoteLiteral(kind);
    return bom::RowsStamp(q, "select id from jhb" + where + " order by id") + "\x1c" +
           bom::RowsStamp(q, "select id, bomsid, mc, bw, ys, cm, dh, ddsl, sl from jhbs" + where +
                                 " order by id");
}

namespace {

// Ids as lists for "in (...)", a chunk at a time; quoted, as keys held in text columns are.
template <class F>
void inChunks(const std::vector<std::int64_t>& ids, bool quoted, F&& run) {
    constexpr std::size_t kChunk = 500;
    for (std::size_t from = 0; from < ids.size(); from += kChunk) {
        std::string list;
        for (std::size_t i = from; i < std::min(ids.size(), from + kChunk); ++i) {
            if (!list.empty()) list += ",";
            list += quoted ? quoteLiteral(std::to_string(ids[i])) : std::to_string(ids[i]);
        }
        run(list);
    }
}

// A plan line is the same line again when it comes from the same bill-of-materials line with
// the same colour and size.
std::string lineKey(const db::Value& bomsid, const db::Value& ys, const db::Value& cm) {
    std::string k = bomsid.isNull() ? std::string("\x1d") : bomsid.asString();
    k += '\x1f';
    k += ys.isNull() ? std::string("\x1d") : ys.asString();
    k += '\x1f';
    k += cm.isNull() ? std::string("\x1d") : cm.asString();
    return k;
}

}  // namespace

std::string SavePlan(db::Connection& conn, const std::string& order, const std::string& kind,
                     const std::string& planTable, const std::string& loadedStamp) {
    db::Transaction tx(conn);
    // The order's key: its delete, a bill-of-materials save and another save of its plans wait
    // until this one has ended, and what it checks below stays true until then.
    orders::LockOrder(conn, order);
    db::Query q(conn);
    if (!orders::OrderExists(q, order)) return orders::kOrderGone;
    if (PlanStamp(q, order, kind) != loadedStamp) return orders::kChangedElsewhere;

    const std::string where = "ddh=" + quoteLiteral(order) + " and jhlx=" + quoteLiteral(kind);

    // The stored lines, by the line they stand for; several with the same key pair off in order.
    db::Query stored(conn);
    OpenWith(stored, "select * from jhbs where " + where + " order by id");
    std::map<std::string, std::vector<int>> storedByKey;
    for (int r = stored.recordCount() - 1; r >= 0; --r) {
        stored.moveTo(r);
        storedByKey[lineKey(stored.field("bomsid").value(), stored.field("ys").value(),
                            stored.field("cm").value())]
            .push_back(r);
    }
    std::vector<int> scratchOf(static_cast<std::size_t>(stored.recordCount()), -1);

    // The lines to save: each takes the stored line it stands for, or is new.
    OpenWith(q,
             "select id, bomsid, mc, bw, ys, cm, dh, ddsl, sl from " + planTable + " order by id");
    std::vector<std::int64_t> added;
    std::set<std::int64_t> addedFrom;
    for (int r = 0; r < q.recordCount(); ++r) {
        q.moveTo(r);
        auto at = storedByKey.find(
            lineKey(q.field("bomsid").value(), q.field("ys").value(), q.field("cm").value()));
        if (at != storedByKey.end() && !at->second.empty()) {
            scratchOf[static_cast<std::size_t>(at->second.back())] = r;
            at->second.pop_back();
        } else {
            added.push_back(q.field("id").asInt());
            if (!q.field("bomsid").isNull()) addedFrom.insert(q.field("bomsid").asInt());
        }
    }

    // A line to add must come from a line the bill of materials still has.
    if (!addedFrom.empty()) {
        db::Query b(conn);
        OpenWith(b, "select id from boms where ddh=" + quoteLiteral(order));
        for (b.first(); !b.eof(); b.next()) addedFrom.erase(b.field("id").asInt());
        if (!addedFrom.empty()) return orders::kChangedElsewhere;
    }

    // A stored line that goes away must have no report against it.
    std::vector<std::int64_t> gone;
    std::map<std::string, std::string> goneNames;  // its key as reports hold it → its name
    for (int r = 0; r < stored.recordCount(); ++r) {
        if (scratchOf[static_cast<std::size_t>(r)] >= 0) continue;
        stored.moveTo(r);
        gone.push_back(stored.field("id").asInt());
        goneNames[stored.field("id").asString()] = stored.field("mc").asString() + " " +
                                                   stored.field("ys").asString() + " " +
                                                   stored.field("cm").asString();
    }
    {
        db::Query reports(conn);
        std::string reported;
        inChunks(gone, true, [&](const std::string& keys) {
            if (!reported.empty()) return;
            OpenWith(reports, "select jhid from jhbhb where jhid in (" + keys + ") order by id");
            if (!reports.isEmpty()) reported = goneNames[reports.field("jhid").asString()];
        });
        if (!reported.empty()) return "计划行“" + reported + "”已经汇报，无法删除！";
    }

    // The header, once.
    db::Query header(conn);
    OpenWith(header, "select * from jhb where " + where);
    if (header.isEmpty()) {
        header.append();
        header.setField("ddh", order);
        header.setField("jhlx", kind);
        header.post();
    }

    // Lines kept: only what changed is written.
    for (int r = 0; r < stored.recordCount(); ++r) {
        const int from = scratchOf[static_cast<std::size_t>(r)];
        if (from < 0) continue;
        q.moveTo(from);
        stored.moveTo(r);
        stored.edit();
        for (const char* column : {"mc", "bw", "dh", "ddsl", "sl"})
            stored.setField(column, q.field(column).value());
        stored.post();
    }
    const std::size_t lines = static_cast<std::size_t>(q.recordCount());
    q.close();
    stored.close();
    inChunks(gone, false, [&](const std::string& list) {
        runExec(q, {"delete from jhbs where id in (" + list + ")"});
    });
    // Lines added, in the order they were made.
    const std::string insert =
        "insert into jhbs([ddh],[jhlx],[bomsid],[mc],[bw],[cm],[ys],[dh],[sl],[ddsl])  "
        "select [ddh],[jhlx],[bomsid],[mc],[bw],[cm],[ys],[dh],[sl],[ddsl] from " +
        planTable;
    if (added.size() == lines)
        runExec(q, {insert + " order by id"});
    else
        inChunks(added, false, [&](const std::string& list) {
            runExec(q, {insert + " where id in (" + list + ") order by id"});
        });
    tx.commit();
    return {};
}

const std::vector<std::string>& PlanScratchColumns() {
    static const std::vector<std::string> lines = {
        " [id] [int] IDENTITY(1,1) NOT NULL,   ",
        " [ddh] [varchar](50) NULL,  ",
        " [jhlx] [varchar](50) NULL,  ",
        " [mc] [varchar](500) NULL,  ",
        " [bw] [varchar](200) NULL,  ",
        " [ys] [varchar](200) NULL,  ",
        " [cm] [varchar](200) NULL,  ",
        " [dh] [float] NULL,  ",
        " [ddsl] [float] NULL,  ",
        " [sl] [float] NULL,  ",
        " [bomsid] [int] NULL,  ",
    };
    return lines;
}

const std::vector<std::string>& SourceScratchColumns() {
    static const std::vector<std::string> lines = {
        " [id] [int] IDENTITY(1,1) NOT NULL,   ",
        " [ddh] [varchar](50) NULL,  ",
        " [dylx] [varchar](50) NULL,  ",
        " [clbm] [varchar](50) NULL,  ",
        " [clmc] [varchar](50) NULL,  ",
        " [clgg] [varchar](50) NULL,  ",
        " [mltz] [varchar](50) NULL,  ",
        " [sfyt] [varchar](50) NULL,  ",
        " [mf] [varchar](50) NULL,   ",
        " [kz] [varchar](50) NULL,  ",
        " [sl] [float] NULL,  ",
        " [mc] [varchar](500) NULL,  ",
        " [dyms] [varchar](50) NULL,  ",
        " [msmc] [varchar](50) NULL,  ",
        " [mssl] [float] NULL,   ",
        " [bw] [varchar](200) NULL,  ",
        " [ys] [varchar](200) NULL,  ",
        " [cm] [varchar](200) NULL,  ",
        " [bomsid] [int] NULL,  ",
    };
    return lines;
}

TFjhsc::TFjhsc(framework::AppContext& ctx) : ScreenModel(ctx) {}
TFjhsc::~TFjhsc() = default;

db::Query& TFjhsc::planGrid() {
    if (!grid_) grid_ = std::make_unique<db::Query>(DM().conn());
    return *grid_;
}

db::Query& TFjhsc::work() {
    if (!work_) work_ = std::make_unique<db::Query>(DM().conn());
    return *work_;
}

// The workstation name goes into a delimited name: a computer name with a hyphen is a table
// name like any other.
std::string TFjhsc::planTable() {
    return db::quoteIdent(state::ScratchTableName(state().WorkstationName, "jhscs"));
}

std::string TFjhsc::sourceTable() {
    return db::quoteIdent(state::ScratchTableName(state().WorkstationName, "bomsdr"));
}

TFjhsc::Header TFjhsc::header() const {
    return {OrderBox, ProductName, StyleNo, OrderNumber, allowances, planStamp_, edited_};
}

void TFjhsc::restore(const Header& h) {
    OrderBox = h.OrderBox;
    ProductName = h.ProductName;
    StyleNo = h.StyleNo;
    OrderNumber = h.OrderNumber;
    allowances = h.allowances;
    planStamp_ = h.planStamp;
    edited_ = h.edited;
}

void TFjhsc::reopenGrid() {
    db::Query& g = planGrid();
    OpenWith(g,
             "SELECT mc as 名称,bw as 部位,ys as 颜色,cm as 尺码,dh as 单耗,ddsl as 订单数量,sl as "
             "数量 FROM " +
                 planTable());
    grid = framework::ListGridColumns(g);
    for (framework::GridColumn& c : grid.columns) c.hidden = false;
    ApplyPlanFormats(grid);
    grid.multiSelect = false;
    grid.fitToContents = true;
    ++gridVersion;
}

void TFjhsc::FormShow() {
    statusKind = state().PlanKind;
    const std::string& ws = state().WorkstationName;
    db::Query& q = DM().QRead();
    {
        db::Transaction tx(DM().conn());
        state::RecreateScratchTable(q, ws, "jhscs", PlanScratchColumns(), kKeyLine);
        if (state().EditMode == kAddMode) {
            OrderBox.clear();
            orderBoxEnabled = true;
            ProductName.clear();
            StyleNo.clear();
            OrderNumber.clear();
            // The order the person works on, as the picker's search text: the generation
            // starts only when the person picks it.
            const std::string& current = state().CurrentOrder;
            if (!current.empty() &&
                !framework::LookupField(DM(), "xsdd", current, "djh", "djh").empty())
                OrderBox = current;
            focusedControl = kOrderBox;
        } else if (state().EditMode == kModifyMode) {
            OrderBox.clear();
            orderBoxEnabled = false;
            const std::string order = quoteLiteral(state().PickResult);
            const std::string kind = quoteLiteral(state().MatrixCategory);
            OpenWith(q, "select * from V_jhb where 订单号=" + order + " and 类型=" + kind);
            StyleNo = q.field("大货款号").asString();
            OrderBox = q.field("订单号").asString();
            ProductName = q.field("品名").asString();
            OrderNumber = state().PickResult;
            // Taken before the lines are copied: a save of another workstation in between makes
            // this screen's save refuse rather than go over it.
            planStamp_ = PlanStamp(q, state().PickResult, state().MatrixCategory);
            runExec(q, {" insert into " + planTable() +
                            "(ddh,jhlx,mc,bw,ys,cm,dh,sl,bomsid,ddsl)  SELECT "
                            "ddh,jhlx,mc,bw,ys,cm,dh,sl,bomsid,ddsl ",
                        " FROM jhbs", " WHERE ddh= " + order + " and jhlx=" + kind,
                        // In the order the lines were saved, which is the order they were made.
                        " order by id"});
            focusedControl = kQuantityBox;
        }
        tx.commit();
    }
    edited_ = false;
    reopenGrid();
}

void TFjhsc::RzButtonEdit1ButtonClick() {
    if (!orderBoxEnabled) return;
    const Header before = header();

    // The order picker: PickResult carries the search text in and the chosen order out.
    state().PickResult = OrderBox;
    if (std::unique_ptr<framework::ScreenModel> picker = framework::CreateScreen("TFddSel", ctx()))
        dialogs().runModal(*picker);
    else
        state().PickResult.clear();  // no picker, no choice
    generateFor(state().PickResult, before);
}

void TFjhsc::OrderBoxEnter() {
    if (!orderBoxEnabled) return;
    const std::string typed = framework::FindKeyIgnoringCase(DM(), "xsdd", "djh", OrderBox);
    if (typed.empty()) {
        RzButtonEdit1ButtonClick();
        return;
    }
    generateFor(typed, header());
}

void TFjhsc::generateFor(const std::string& order, const Header& before) {
    OrderBox = order;
    OrderNumber = order;

    try {
        auto read = [&](const char* column) {
            return framework::LookupField(DM(), "xsdd", OrderNumber, "djh", column);
        };
        StyleNo = read("dhkh");
        ProductName = read("pm");
        allowances.fc = read("fc");
        allowances.rs = read("rs");
        allowances.zs = read("zs");
        for (std::string* p : {&allowances.fc, &allowances.rs, &allowances.zs})
            if (p->empty()) *p = "0";
        // A cancelled generation leaves the screen as it was before the press, so that the
        // order shown always matches the lines in the grid.
        if (!Generate()) restore(before);
    } catch (...) {
        restore(before);
        reopenGrid();
        throw;
    }
    reopenGrid();
}

bool TFjhsc::Generate() {
    const PlanKindRow* planKind = FindPlanKind(statusKind);
    const std::string plan = planTable();
    db::Query& q = work();
    db::Transaction tx(DM().conn());

    // Each generation starts from an empty plan: lines of an order picked earlier must never be
    // saved under the order picked now.
    runExec(q, {"delete from " + plan});
    // What the save will replace, as it is now.
    planStamp_ = PlanStamp(q, OrderNumber, statusKind);

    state::RecreateScratchTable(q, state().WorkstationName, "bomsdr", SourceScratchColumns(),
                                kKeyLine);
    runExec(q, {" insert into " + sourceTable() +
                    "(ddh,dylx,clbm,clmc,clgg,mltz,sfyt,mf,kz,sl,mc,dyms,msmc,mssl,bw,ys,cm,"
                    "bomsid)  SELECT dbo.boms.ddh, dbo.boms.dylx, dbo.boms.clbm, dbo.clda.clmc, "
                    "dbo.clda.clgg, dbo.boms.mltz, dbo.boms.sfyt, dbo.boms.mf, dbo.boms.kz, "
                    "dbo.boms.sl, dbo.boms.mc, dbo.clda.dyms, dbo.boms.msmc, dbo.boms.mssl, "
                    "dbo.boms.bw, dbo.boms.ys, dbo.boms.cm, dbo.boms.id ",
                " FROM dbo.clda INNER JOIN ", " dbo.boms ON dbo.clda.clbm = dbo.boms.clbm ",
                // In line order, so that the plan reads like the bill of materials.
                " WHERE boms.ddh= " + quoteLiteral(OrderNumber) + " ORDER BY dbo.boms.id"});

    if (planKind) {
        // The bill-of-materials lines of the kind's class, in list order.
        std::vector<SourceLine> sources;
        OpenWith(q, "select * from " + sourceTable() +
                        " where dylx=" + quoteLiteral(planKind->lineClass));
        for (q.first(); !q.eof(); q.next()) {
            SourceLine src;
            src.colours = state::readCommaList(q.field("ys").asString());
            src.sizes = state::readCommaList(q.field("cm").asString());
            if (src.colours.empty() || src.sizes.empty()) continue;
            src.name = q.field(planKind->nameColumn).value();
            src.bw = q.field("bw").value();
            src.bomsid = q.field("bomsid").value();
            src.dh = q.field(planKind->consumptionColumn).asDouble();
            sources.push_back(std::move(src));
        }

        // The order quantity of each line: the cell whose row title is the line's colour and
        // whose column title is its size. An order's matrix has its colours as column titles,
        // though, so a line without such a cell takes the one with the titles the other way
        // round. The order's cells are read once; looking them up here rather than by a joined
        // update afterwards saves rewriting every line of the plan.
        std::map<std::string, std::map<std::string, db::Value, std::less<>>, std::less<>> cells;
        OpenWith(q, "select hbt, lbt, sl from xsdds where djh=" + quoteLiteral(OrderBox));
        for (q.first(); !q.eof(); q.next())
            cells[q.field("hbt").asString()].try_emplace(q.field("lbt").asString(),
                                                         q.field("sl").value());
        q.close();
        const db::Value noQuantity;
        auto cell = [&](std::string_view row, std::string_view column) -> const db::Value* {
            auto r = cells.find(row);
            if (r == cells.end()) return nullptr;
            auto c = r->second.find(column);
            return c == r->second.end() ? nullptr : &c->second;
        };

        // Each source line × each colour × each size, in list order. The lines point into
        // the source lines, which stay put from here on.
        std::vector<PlanLine> lines;
        std::size_t count = 0;
        for (const SourceLine& src : sources) count += src.colours.size() * src.sizes.size();
        lines.reserve(count);
        for (const SourceLine& src : sources)
            for (const std::string& ys : src.colours)
                for (const std::string& cm : src.sizes) {
                    const db::Value* ddsl = cell(ys, cm);
                    if (!ddsl) ddsl = cell(cm, ys);
                    lines.push_back({&src, &ys, &cm, ddsl ? ddsl : &noQuantity});
                }

        // The lines go in chunk by chunk, in line order, so that the scratch table's id follows
        // the order of the lines, through prepared inserts with the values as parameters: a
        // plan of ten thousand lines takes a fraction of a second this way.
        const std::size_t total = lines.size();
        ProgressScope progress(dialogs(), total, total > kProgressThreshold);
        db::Connection& conn = DM().conn();
        const std::string target =
            NativeTableName(conn, state::ScratchTableName(state().WorkstationName, "jhscs"));
        const db::Value order(OrderBox);
        const db::Value kind(statusKind);
        // PostgreSQL answers every statement over the network, so a chunk goes in as one
        // statement; SQLite runs in the process, where short statements of ten rows, prepared
        // once and run again and again, are quickest.
        const std::size_t perStatement =
            conn.backend() == db::Backend::PostgreSQL ? kProgressChunk : 10;
        auto insertText = [&](std::size_t rows) {
            std::string sql =
                "INSERT INTO " + target + " (ddh, jhlx, mc, bw, ys, cm, dh, bomsid, ddsl) VALUES ";
            int p = 0;
            for (std::size_t i = 0; i < rows; ++i) {
                sql += i ? ",(" : "(";
                for (int c = 0; c < 9; ++c) sql += (c ? "," : "") + conn.placeholder(++p);
                sql += ")";
            }
            return sql;
        };
        const std::string fullText = insertText(perStatement);
        // The parameters are assigned in place statement after statement, so that their texts
        // keep their storage rather than being made anew for every line.
        std::vector<db::Value> params(perStatement * 9);
        for (std::size_t from = 0; from < total; from += kProgressChunk) {
            if (!progress.step(from, total)) return false;
            const std::size_t end = std::min(from + kProgressChunk, total);
            for (std::size_t at = from; at < end; at += perStatement) {
                const std::size_t n = std::min(perStatement, end - at);
                auto p = params.begin();
                for (std::size_t i = at; i < at + n; ++i) {
                    const PlanLine& line = lines[i];
                    *p++ = order;
                    *p++ = kind;
                    *p++ = line.source->name;
                    *p++ = line.source->bw;
                    *p++ = *line.ys;
                    *p++ = *line.cm;
                    *p++ = line.source->dh;
                    *p++ = line.source->bomsid;
                    *p++ = *line.ddsl;
                }
                conn.execNative(n == perStatement ? fullText : insertText(n),
                                std::span<const db::Value>(params.data(), n * 9));
            }
        }
        if (!progress.step(total, total)) return false;

        // The planned quantities, by the kind's statement over the whole plan.
        runExec(q, {QuantityStatement(*planKind, plan, allowances)});
    }
    tx.commit();
    // A plan made for an order is an edit until it is saved; no order, no plan.
    edited_ = !OrderNumber.empty();
    return true;
}

void TFjhsc::cxGrid1DBTableView1CellClick() {
    db::Query& g = planGrid();
    if (!g.active() || g.isEmpty()) return;
    Quantity = g.field("数量").asString();
}

void TFjhsc::BtnConfirmClick() {
    db::Query& g = planGrid();
    if (!g.active() || g.isEmpty()) return;
    std::optional<db::Value> v = quantityValue(Quantity);
    if (!v) return;
    const db::Value before = g.field("数量").value();
    g.edit();
    g.setField("数量", *v);
    g.post();
    if (before.isNull() != v->isNull() || (!v->isNull() && before.asDouble() != v->asDouble()))
        edited_ = true;
}

void TFjhsc::BtnSaveClick() {
    if (OrderNumber.empty()) {
        dialogs().message(kSelectOrder);
        focusedControl = kOrderBox;
        return;
    }
    const std::string refused =
        SavePlan(DM().conn(), OrderNumber, statusKind, planTable(), planStamp_);
    if (!refused.empty()) {
        dialogs().message(refused);
        return;
    }
    edited_ = false;
    dialogs().message(kSaveDone);
    Close(true);
}

bool TFjhsc::SaveUnsavedEdits() {
    BtnSaveClick();
    return closed() && modalOk();
}

void TFjhsc::BtnPrintPreviewClick() {
    framework::PrintOrSay(dialogs(), PlanSheet(DM().conn(), OrderNumber, statusKind),
                          framework::PrintTarget::Preview);
}

}  // namespace korvell::plans
