// The program's database: tables, views, triggers, indexes and seed rows, written in each
// backend's own SQL. Tables are described once with portable column kinds and rendered per
// backend; views are shared text except where the dialects differ (dates, text/number keys).

#include "schema/schema.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/dialect.h"
#include "db/fold.h"
#include "db/quoting.h"

namespace korvell::schema {

namespace {

using db::Backend;

// Column kinds. Dates are `date`/`timestamp(0)` on PostgreSQL and ISO text on SQLite, declared
// DATE/DATETIME there so that results read back as dates.
enum class Kind {
    Key,      // integer row key assigned by the server
    TextKey,  // text primary key
    Text,
    Flag,  // 0/1
    // 0/1 kept by triggers (see flagTriggers), never NULL, never written by a screen.
    Mark,
    Int,
    Number,
    Date,
    DateTime,
};

struct Column {
    const char* name;
    Kind kind;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
};

constexpr Kind K = Kind::Key;
constexpr Kind T = Kind::Text;
constexpr Kind F = Kind::Flag;
constexpr Kind M = Kind::Mark;
constexpr Kind I = Kind::Int;
constexpr Kind N = Kind::Number;
constexpr Kind D = Kind::Date;
constexpr Kind DT = Kind::DateTime;

const std::vector<Table>& tables() {
    static const std::vector<Table> list = {
        // Operators and settings.
        {"yhb", {{"id", K}, {"yhbm", T}, {"yhxm", T}, {"yhmm", T}}},
        {"xtsz", {{"id", K}, {"xmm", T}, {"xmz", T}}},
        // The rights catalogue: groups have zid '-1', fid is the group number.
        {"qxml", {{"qxid", Kind::TextKey}, {"qxm", T}, {"fid", I}, {"zid", T}}},
        {"yhqx", {{"id", K}, {"yhid", T}, {"qxid", T}, {"sfqx", F}}},
        // Master data.
        {"khda",
         {{"id", K},
          {"khbm", T},
          {"khmc", T},
          {"khdz", T},
          {"khdybm", T},
          {"khdyywy", T},
          {"sfty", F}}},
        {"gysda",
         {{"id", K},
          {"gysbm", T},
          {"gysmc", T},
          {"gysjm", T},
          {"gysdz", T},
          {"gyslxr", T},
          {"gysdh", T},
          {"sfty", F}}},
        {"chfl", {{"id", K}, {"flbm", T}, {"flmc", T}, {"ffl", T}, {"lx", T}}},
        {"inventory", {{"id", K}, {"cinvccode", T}}},
        {"clda",
         {{"id", K},
          {"clbm", T},
          {"clmc", T},
          {"dw", T},
          {"clgg", T},
          {"clddbm", T},
          {"dylx", T},
          {"sfct", F},
          {"dyms", T},
          {"msgs", N}}},
        {"ewbda",
         {{"id", K}, {"ewbfl", T}, {"ewbda", T}, {"sh", T}, {"yin", T}, {"ri", T}, {"sfys", F}}},
        {"wxdzb", {{"id", K}, {"mlbm", T}, {"msbm", T}, {"msgs", N}, {"msbl", N}}},
        {"lcda", {{"id", K}, {"lcda", T}}},
        // Sales orders.
        {"xsdd",
         {{"id", K},
          {"djh", T},
          {"rq", D},
          {"ypkh", T},
          {"kh", T},
          {"dhkh", T},
          {"pm", T},
          {"jp", F},
          {"hbtbt", T},
          {"hbt", T},
          {"lbt", T},
          {"zdr", T},
          {"fc", N},
          {"rs", N},
          {"zs", N},
          // Bumped by every write of the order's own screen (save, review, withdrawal), so
          // that a screen loaded before another workstation's write sees it was changed.
          {"bb", I},
          // Marks for the side panels (see marks()): reviewed, has a bill, has a fabric plan.
          {"ysh", M},
          {"ybom", M},
          {"yml", M},
          // The unit price typed on the order screen; empty on an order saved without one.
          {"dj", N}}},
        {"xsdds", {{"id", K}, {"djh", T}, {"hbt", T}, {"lbt", T}, {"sl", N}}},
        {"spxx",
         {{"id", K},
          {"djlx", T},
          {"djh", T},
          {"dsrbm", T},
          {"dsr", T},
          {"shrbm", T},
          {"shr", T},
          {"shsj", DT}}},
        {"ddlc", {{"id", K}, {"ddh", T}, {"px", I}, {"lc", T}}},
        // Bills of materials. boms.id is the line number within its order; bid is the key
        // of a line across all orders.
        {"bom",
         {{"id", K},
          {"ddh", T},
          {"lc", T},
          {"fc", N},
          {"rs", N},
          {"zs", N},
          {"zb", N},
          {"lsdx", N}}},
        {"boms",
         {{"id", I},
          {"ddh", T},
          {"dylx", T},
          {"clbm", T},
          {"mf", T},
          {"kz", T},
          {"sl", N},
          {"mltz", T},
          {"sfyt", T},
          {"bw", T},
          {"ys", T},
          {"cm", T},
          {"mc", T},
          {"dyms", T},
          {"msmc", T},
          {"mssl", N},
          {"bid", K}}},
        // Production plans and their reports. jhbhb.jhid holds a jhbs.id as text.
        {"jhb", {{"id", K}, {"ddh", T}, {"jhlx", T}}},
        {"jhbs",
         {{"id", K},
          {"ddh", T},
          {"jhlx", T},
          {"bomsid", I},
          {"mc", T},
          {"bw", T},
          {"ys", T},
          {"cm", T},
          {"dh", N},
          {"ddsl", N},
          {"sl", N}}},
        {"jhbhb", {{"id", K}, {"rq", D}, {"jhid", T}, {"sl", N}, {"lrr", T}, {"lrsj", DT}}},
        // Purchase plan, receipts and issues. jhbsid holds an mfljh.id as text.
        {"mfljh",
         {{"id", K},
          {"ddh", T},
          {"dylx", T},
          {"clbm", T},
          {"mf", T},
          {"kz", T},
          {"ys", T},
          {"sl", N},
          {"dyjd", T},
          {"gysbm", T},
          {"msbm", T},
          {"jhdhrq", D},
          {"lrrq", D},
          {"lrr", T},
          // Mark for the side panels: a receipt of the entry exists.
          {"ydh", M},
          // 单价 agreed with the supplier; empty when none was typed.
          {"dj", N}}},
        // Purchase orders: the number each order's purchase order to one supplier got at its
        // first print (zdrq, zdr), so that every reprint shows the same one.
        {"cgd", {{"id", K}, {"djbh", T}, {"ddh", T}, {"gysbm", T}, {"zdrq", D}, {"zdr", T}}},
        {"mflrk",
         {{"id", K},
          {"jhbsid", T},
          {"ddh", T},
          {"dylx", T},
          {"clbm", T},
          {"mf", T},
          {"kz", T},
          {"ys", T},
          {"sl", N},
          {"rkrq", D},
          {"lrrq", D},
          {"lrr", T},
          // The slip's number (RK + yyyymm + serial), given when the receipt is booked.
          {"djbh", T}}},
        {"mflly",
         {{"id", K},
          {"jhbsid", T},
          {"ddh", T},
          {"dylx", T},
          {"clbm", T},
          {"mf", T},
          {"kz", T},
          {"ys", T},
          {"sl", N},
          {"rkrq", D},
          {"lrrq", D},
          {"lrr", T},
          // The slip's number (LY + yyyymm + serial), and who took the goods.
          {"djbh", T},
          {"lybm", T},
          {"llr", T}}},
        // Process reports. cylc.xsddsid holds an xsdds.id as text.
        {"cylc",
         {{"id", K},
          {"xsddsid", T},
          {"ddh", T},
          {"kh", T},
          {"pm", T},
          {"hbt", T},
          {"lbt", T},
          {"dyjd", T},
          {"sl", N},
          {"hbrq", D},
          {"lrrq", D},
          {"lrr", T}}},
        {"wxlc",
         {{"id", K},
          {"ddh", T},
          {"dylx", T},
          {"clbm", T},
          {"mf", T},
          {"kz", T},
          {"ys", T},
          {"dyjd", T},
          {"gysbm", T},
          {"msbm", T},
          {"sl", N},
          {"hbrq", D},
          {"lrrq", D},
          {"lrr", T}}},
    };
    return list;
}

const char* typeOf(Kind kind, Backend backend) {
    const bool pg = backend == Backend::PostgreSQL;
    switch (kind) {
        case Kind::Key:
            return pg ? "integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                      // AUTOINCREMENT: a key handed between screens is never reused.
                      : "INTEGER PRIMARY KEY AUTOINCREMENT";
        case Kind::TextKey:
            return pg ? "text PRIMARY KEY" : "TEXT PRIMARY KEY NOT NULL";
        case Kind::Text:
            return pg ? "text" : "TEXT";
        case Kind::Flag:
            return pg ? "smallint DEFAULT 0" : "INTEGER DEFAULT 0";
        case Kind::Mark:
            return pg ? "integer NOT NULL DEFAULT 0" : "INTEGER NOT NULL DEFAULT 0";
        case Kind::Int:
            return pg ? "integer" : "INTEGER";
        case Kind::Number:
            return pg ? "double precision" : "REAL";
        case Kind::Date:
            return pg ? "date" : "DATE";
        case Kind::DateTime:
            return pg ? "timestamp(0)" : "DATETIME";
    }
    return "";
}

std::string createTable(const Table& table, Backend backend) {
    std::string sql = "CREATE TABLE ";
    sql += table.name;
    sql += " (";
    bool first = true;
    for (const Column& c : table.columns) {
        if (!first) sql += ", ";
        first = false;
        sql += c.name;
        sql += ' ';
        sql += typeOf(c.kind, backend);
    }
    sql += ")";
    return sql;
}

struct Index {
    const char* name;
    const char* table;
    const char* columns;
    bool unique;
    // Only on this backend (an index on an expression the other backend writes otherwise).
    std::optional<Backend> only = std::nullopt;
    // A partial index: only the rows meeting this condition.
    const char* where = nullptr;
};

// Unique only where the program never makes duplicates on purpose; ewbda and lcda allow
// them (renaming may collide), so they get none.
const std::vector<Index>& indexes() {
    static const std::vector<Index> list = {
        // Codes people type are one code whatever their letter case (a clerk's c001 is C001);
        // lower() is Unicode-aware on SQLite too (db/sqlite_functions.cpp).
        {"ux_yhb_yhbm", "yhb", "lower(yhbm)", true},
        {"ux_khda_khbm", "khda", "lower(khbm)", true},
        {"ux_gysda_gysbm", "gysda", "lower(gysbm)", true},
        {"ux_chfl_flbm", "chfl", "lower(flbm)", true},
        {"ux_clda_clbm", "clda", "lower(clbm)", true},
        {"ux_xsdd_djh", "xsdd", "djh", true},
        // Order numbers typed into a search box match in any letter case.
        {"ux_xsdd_djh_folded", "xsdd", "lower(djh)", true},
        {"ux_bom_ddh", "bom", "ddh", true},
        // Lookups the screens run by order number or parent key.
        {"ux_yhqx_yhid_qxid", "yhqx", "yhid, qxid", true},
        {"ix_xsdds_djh", "xsdds", "djh", false},
        {"ix_spxx_djh", "spxx", "djh, djlx", false},
        {"ix_ddlc_ddh", "ddlc", "ddh, px", false},
        {"ix_wxdzb_mlbm", "wxdzb", "mlbm", false},
        {"ix_boms_ddh", "boms", "ddh, id", false},
        {"ix_boms_clbm", "boms", "clbm", false},
        {"ix_jhb_ddh", "jhb", "ddh, jhlx", false},
        {"ix_jhbs_ddh", "jhbs", "ddh, jhlx", false},
        {"ix_jhbhb_jhid", "jhbhb", "jhid", false},
        {"ix_mfljh_ddh", "mfljh", "ddh", false},
        {"ix_mfljh_gysbm", "mfljh", "gysbm", false},
        {"ix_mflrk_jhbsid", "mflrk", "jhbsid", false},
        {"ix_mflly_jhbsid", "mflly", "jhbsid", false},
        {"ix_cylc_ddh", "cylc", "ddh, hbt, lbt", false},
        // Document numbers: each once, and one purchase order per order and supplier.
        {"ux_cgd_djbh", "cgd", "djbh", true},
        {"ux_cgd_ddh_gysbm", "cgd", "ddh, gysbm", true},
        {"ux_mflrk_djbh", "mflrk", "djbh", true},
        {"ux_mflly_djbh", "mflly", "djbh", true},
        {"ix_wxlc_ddh", "wxlc", "ddh, clbm", false},
        // Views join the archives by the code as stored (the unique indexes above are on the
        // folded code, which such a join cannot use).
        {"ix_khda_khbm", "khda", "khbm", false},
        {"ix_gysda_gysbm", "gysda", "gysbm", false},
        {"ix_clda_clbm", "clda", "clbm", false},
        // The side panels count this month's orders, receipts and issues. SQLite compares the
        // month of the date (an index on that expression, holding the quantity the panels add
        // up so that the rows themselves are not read); PostgreSQL a range of dates.
        {"ix_xsdd_rq_month", "xsdd", "strftime('%Y-%m', rq)", false, Backend::SQLite},
        {"ix_mflrk_month_sl", "mflrk", "strftime('%Y-%m', rkrq), sl", false, Backend::SQLite},
        {"ix_mflly_month_sl", "mflly", "strftime('%Y-%m', rkrq), sl", false, Backend::SQLite},
        {"ix_xsdd_rq", "xsdd", "rq", false, Backend::PostgreSQL},
        {"ix_mflrk_rkrq", "mflrk", "rkrq", false, Backend::PostgreSQL},
        {"ix_mflly_rkrq", "mflly", "rkrq", false, Backend::PostgreSQL},
        // The order overview reads each order's receipts and its latest garment report by the
        // order number.
        {"ix_mflrk_ddh", "mflrk", "ddh", false},
        {"ix_cylc_ddh_hbrq", "cylc", "ddh, hbrq, id", false},
        // Its month filter compares the date itself (PostgreSQL has ix_xsdd_rq already).
        {"ix_xsdd_rq_day", "xsdd", "rq", false, Backend::SQLite},
        // The side panels' warnings walk only the rows whose mark is still 0: the few orders
        // not reviewed, without a bill or without a fabric plan, and the entries not received.
        {"ix_xsdd_open_review", "xsdd", "djh", false, std::nullopt, "ysh = 0"},
        {"ix_xsdd_open_bom", "xsdd", "djh", false, std::nullopt, "ybom = 0"},
        {"ix_xsdd_open_fabric", "xsdd", "djh", false, std::nullopt, "yml = 0"},
        {"ix_mfljh_open", "mfljh", "jhdhrq", false, std::nullopt, "ydh = 0"},
        // 库存查询 walks the entries in the order it groups them: per order, newest first, or
        // per material over all orders.
        {"ix_mfljh_ddh_material", "mfljh", "ddh DESC, clbm, ys, mf, kz", false},
        {"ix_mfljh_material", "mfljh", "clbm, ys, mf, kz", false},
    };
    return list;
}

// Indexes earlier builds made that one of indexes() now does the work of; an upgrade drops them.
constexpr const char* kRetiredIndexes[] = {"ix_mflrk_rkrq_month", "ix_mflly_rkrq_month"};

std::string createIndex(const Index& ix) {
    return std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + ix.name + " ON " +
           ix.table + " (" + ix.columns + ")" + (ix.where ? std::string(" WHERE ") + ix.where : "");
}

// An integer key matched with a key stored as text (jhbhb.jhid, mflrk.jhbsid ...) when the
// integer side is looked up. SQLite applies numeric affinity to the text and can use the key;
// PostgreSQL compares texts, and is handed the text as a number too (when it is one) so that it
// looks the row up by its key instead of reading the whole table.
std::string intKeyEqualsText(std::string_view intKey, std::string_view text, Backend backend) {
    const std::string key(intKey), t(text);
    if (backend == Backend::SQLite) return key + " = " + t;
    return key + " = CASE WHEN " + t + " ~ '^-?[0-9]{1,18}$' THEN CAST(" + t +
           " AS bigint) END AND CAST(" + key + " AS text) = " + t;
}

// A mark is a 0/1 column kept equal to "some row of another table refers to this row", so
// that the side panels walk only the rows whose mark is 0 and check those exactly. Triggers on
// both tables set it from the condition itself, never by counting, so it comes out right
// whatever order rows are written in (a copy or a restore loads table after table).
struct Mark {
    const char* table;    // the marked table
    const char* column;   // its mark
    const char* key;      // the column the other table refers to
    const char* other;    // the table that refers to it
    const char* ref;      // its column holding the reference
    const char* watched;  // its columns whose change can move the mark
};

const std::vector<Mark>& marks() {
    static const std::vector<Mark> list = {
        {"mfljh", "ydh", "id", "mflrk", "jhbsid", "jhbsid"},
        {"xsdd", "ysh", "djh", "spxx", "djh", "djlx, djh, shr"},
        {"xsdd", "ybom", "djh", "bom", "ddh", "ddh"},
        {"xsdd", "yml", "djh", "jhb", "ddh", "ddh, jhlx"},
    };
    return list;
}

// Whether the row whose key is `key` (an expression) is referred to, as the panels ask it.
std::string markCondition(const Mark& m, const std::string& key) {
    const std::string c = m.column;
    if (c == "ydh")
        return "EXISTS (SELECT 1 FROM mflrk r WHERE r.jhbsid = CAST(" + key + " AS TEXT))";
    if (c == "ysh")
        return "EXISTS (SELECT 1 FROM spxx s WHERE s.djlx = '订单审核' AND s.djh = " + key +
               " AND COALESCE(s.shr, '') <> '')";
    if (c == "ybom") return "EXISTS (SELECT 1 FROM bom b WHERE b.ddh = " + key + ")";
    return "EXISTS (SELECT 1 FROM jhb j WHERE j.ddh = " + key + " AND j.jhlx = '面料')";
}

std::string markValue(const Mark& m, const std::string& key) {
    return "CASE WHEN " + markCondition(m, key) + " THEN 1 ELSE 0 END";
}

// The marked rows a reference (an expression of the other table's row) points at. Entries
// are referred to by their key as text.
std::string markedRows(const Mark& m, const std::string& reference, Backend backend) {
    if (std::string_view(m.key) == "id") return intKeyEqualsText("id", reference, backend);
    return std::string(m.key) + " = " + reference;
}

// The mark of the rows `reference` points at, set again from the condition.
std::string markUpdate(const Mark& m, const std::string& reference, Backend backend) {
    return std::string("UPDATE ") + m.table + " SET " + m.column + " = " +
           markValue(m, std::string(m.table) + "." + m.key) + " WHERE " +
           markedRows(m, reference, backend);
}

// Every mark of a table.
std::vector<const Mark*> marksOf(const std::string& table) {
    std::vector<const Mark*> out;
    for (const Mark& m : marks())
        if (table == m.table) out.push_back(&m);
    return out;
}

// The marked tables, each once.
std::vector<std::string> markedTables() {
    std::vector<std::string> out;
    for (const Mark& m : marks())
        if (std::find(out.begin(), out.end(), m.table) == out.end()) out.emplace_back(m.table);
    return out;
}

std::string markTriggerName(const Mark& m) {
    return std::string(m.table) + "_" + m.column;
}

// The triggers that keep the marks, as DROP-then-CREATE pairs so that an upgrade can run them
// over an existing database.
std::vector<std::string> markTriggers(Backend backend) {
    std::vector<std::string> out;
    if (backend == Backend::SQLite) {
        for (const Mark& m : marks()) {
            const std::string name = markTriggerName(m);
            const auto on = [&](const char* suffix, const std::string& event,
                                const std::string& body) {
                out.push_back("DROP TRIGGER IF EXISTS " + name + suffix);
                out.push_back("CREATE TRIGGER " + name + suffix + " AFTER " + event + " ON " +
                              m.other + " BEGIN " + body + "; END");
            };
            const std::string ref = m.ref;
            on("_ins", "INSERT", markUpdate(m, "NEW." + ref, backend));
            on("_del", "DELETE", markUpdate(m, "OLD." + ref, backend));
            on("_upd", std::string("UPDATE OF ") + m.watched,
               markUpdate(m, "OLD." + ref, backend) + "; " + markUpdate(m, "NEW." + ref, backend));
        }
        // A new row, or one whose key changed, gets its marks from the rows already there.
        for (const std::string& table : markedTables()) {
            const std::vector<const Mark*> own = marksOf(table);
            std::string set;
            for (const Mark* m : own)
                set += std::string(set.empty() ? "" : ", ") + m->column + " = " +
                       markValue(*m, table + "." + m->key);
            const std::string update = "UPDATE " + table + " SET " + set + " WHERE id = NEW.id";
            for (const char* event : {"INSERT", "UPDATE OF"}) {
                const bool insert = event[0] == 'I';
                const std::string name = table + (insert ? "_marks_ins" : "_marks_upd");
                out.push_back("DROP TRIGGER IF EXISTS " + name);
                out.push_back("CREATE TRIGGER " + name + " AFTER " + event +
                              (insert ? "" : std::string(" ") + own.front()->key) + " ON " + table +
                              " BEGIN " + update + "; END");
            }
        }
        return out;
    }

    // PostgreSQL: several workstations write at once. Each trigger first locks the marked row
    // and only then reads the condition, in a statement of its own (a trigger function reads
    // what others committed up to each statement): two transactions that each remove one of
    // an entry's two receipts cannot both keep the mark at 1.
    for (const Mark& m : marks()) {
        const std::string name = markTriggerName(m);
        const auto step = [&](const std::string& row) {
            const std::string reference = row + "." + m.ref;
            return "    PERFORM 1 FROM " + std::string(m.table) + " WHERE " +
                   markedRows(m, reference, backend) + " FOR UPDATE;\n    " +
                   markUpdate(m, reference, backend) + ";\n";
        };
        out.push_back("CREATE OR REPLACE FUNCTION " + name +
                      "() RETURNS trigger LANGUAGE plpgsql AS $fn$\n"
                      "BEGIN\n"
                      "  IF TG_OP <> 'INSERT' THEN\n" +
                      step("OLD") +
                      "  END IF;\n"
                      "  IF TG_OP <> 'DELETE' THEN\n" +
                      step("NEW") +
                      "  END IF;\n"
                      "  RETURN NULL;\n"
                      "END\n"
                      "$fn$");
        out.push_back("DROP TRIGGER IF EXISTS " + name + " ON " + m.other);
        out.push_back("CREATE TRIGGER " + name + " AFTER INSERT OR DELETE OR UPDATE OF " +
                      m.watched + " ON " + m.other + " FOR EACH ROW EXECUTE FUNCTION " + name +
                      "()");
    }
    // A new row, or one whose key changed, gets its marks before it is written. The rows that
    // refer to it are locked first, so that one being removed at that moment is waited for.
    for (const std::string& table : markedTables()) {
        const std::vector<const Mark*> own = marksOf(table);
        std::string body;
        for (const Mark* m : own) {
            const std::string key = std::string("NEW.") + m->key;
            const std::string refers =
                std::string_view(m->key) == "id" ? "CAST(" + key + " AS text)" : key;
            body += std::string("  PERFORM 1 FROM ") + m->other + " WHERE " + m->ref + " = " +
                    refers + " FOR SHARE;\n  NEW." + m->column + " := " + markValue(*m, key) +
                    ";\n";
        }
        const std::string name = table + "_marks";
        out.push_back("CREATE OR REPLACE FUNCTION " + name +
                      "() RETURNS trigger LANGUAGE plpgsql AS $fn$\n"
                      "BEGIN\n" +
                      body +
                      "  RETURN NEW;\n"
                      "END\n"
                      "$fn$");
        out.push_back("DROP TRIGGER IF EXISTS " + name + " ON " + table);
        out.push_back("CREATE TRIGGER " + name + " BEFORE INSERT OR UPDATE OF " + own.front()->key +
                      " ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + name + "()");
    }
    return out;
}

// The trigger functions of markTriggers on PostgreSQL.
std::vector<std::string> markFunctions() {
    std::vector<std::string> out;
    for (const Mark& m : marks()) out.push_back(markTriggerName(m));
    for (const std::string& table : markedTables()) out.push_back(table + "_marks");
    return out;
}

// Reviewed: the order's review row carries a reviewer name.
constexpr const char* kReviewed =
    "EXISTS (SELECT 1 FROM spxx s WHERE s.djlx = '订单审核' AND s.djh = x.djh "
    "AND COALESCE(s.shr, '') <> '')";

// The same, looked up for each order on its own by the review index: the server may answer an
// EXISTS by reading every review into a hash first, before a list's first row.
constexpr const char* kReviewedPerOrder =
    "(SELECT 1 FROM spxx s WHERE s.djlx = '订单审核' AND s.djh = x.djh "
    "AND COALESCE(s.shr, '') <> '' LIMIT 1) IS NOT NULL";

std::string purchasePlanView(const char* name) {
    return std::string("CREATE VIEW ") + name +
           " AS SELECT m.id, m.ddh AS \"订单号\", m.dylx AS \"对应类型\", m.dyjd AS \"对应阶段\", "
           "m.clbm AS \"材料编码\", c.clmc AS \"材料名称\", m.mf AS \"门幅\", m.kz AS \"克重\", "
           "m.ys AS \"颜色\", m.gysbm AS \"供应商编码\", g.gysmc AS \"供应商\", "
           "m.msbm AS \"棉纱编码\", y.clmc AS \"棉纱名称\", m.sl AS \"数量\", "
           "m.jhdhrq AS \"计划到货日期\", "
           "COALESCE((SELECT SUM(r.sl) FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT)), 0) "
           "AS \"已入库\", "
           "COALESCE((SELECT SUM(l.sl) FROM mflly l WHERE l.jhbsid = CAST(m.id AS TEXT)), 0) "
           "AS \"已领用\", "
           "m.lrrq AS \"录入日期\", m.lrr AS \"录入人\", m.dj AS \"单价\" "
           "FROM mfljh m LEFT JOIN clda c ON c.clbm = m.clbm "
           "LEFT JOIN gysda g ON g.gysbm = m.gysbm LEFT JOIN clda y ON y.clbm = m.msbm "
           // Entries in the order they were made, whichever way the joins are run.
           "ORDER BY m.id";
}

std::string stockMovementView(const char* name, const char* table, const char* dateCaption,
                              Backend backend) {
    return std::string("CREATE VIEW ") + name +
           " AS SELECT r.id, r.jhbsid, r.ddh AS \"订单号\", r.dylx AS \"对应类型\", "
           "c.clmc AS \"材料名称\", r.rkrq AS \"" +
           dateCaption +
           "\", r.sl AS \"数量\", r.lrrq AS \"录入日期\", r.lrr AS \"录入人\", "
           "r.djbh AS \"单据号\" FROM " +
           table + " r LEFT JOIN mfljh m ON " + intKeyEqualsText("m.id", "r.jhbsid", backend) +
           " LEFT JOIN clda c ON c.clbm = m.clbm";
}

// Stock per material, colour, width and weight: received, issued and the balance of the
// purchase-plan entries, per order (newest first) or over all orders. Each entry's movements
// are read through the jhbsid indexes and the entries walked in the order of an index on the
// grouped columns, so the first rows come without summing the whole stock first. Only what was
// moved shows.
std::string stockBalanceView(const char* name, bool perOrder) {
    const std::string order = perOrder ? "m.ddh, " : "";
    return std::string("CREATE VIEW ") + name + " AS SELECT " +
           (perOrder ? "m.ddh AS \"订单号\", " : "") +
           "m.clbm AS \"材料编码\", MAX(c.clmc) AS \"材料名称\", MAX(c.dw) AS \"单位\", "
           "m.ys AS \"颜色\", "
           "m.mf AS \"门幅\", m.kz AS \"克重\", "
           "SUM(COALESCE((SELECT SUM(r.sl) FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT)), 0)) "
           "AS \"已入库\", "
           "SUM(COALESCE((SELECT SUM(l.sl) FROM mflly l WHERE l.jhbsid = CAST(m.id AS TEXT)), 0)) "
           "AS \"已领用\", "
           "SUM(COALESCE((SELECT SUM(r.sl) FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT)), 0) - "
           "COALESCE((SELECT SUM(l.sl) FROM mflly l WHERE l.jhbsid = CAST(m.id AS TEXT)), 0)) "
           "AS \"结存\" "
           "FROM mfljh m LEFT JOIN clda c ON c.clbm = m.clbm "
           "WHERE EXISTS (SELECT 1 FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT)) "
           "OR EXISTS (SELECT 1 FROM mflly l WHERE l.jhbsid = CAST(m.id AS TEXT)) "
           "GROUP BY " +
           order + "m.clbm, m.ys, m.mf, m.kz ORDER BY " + (perOrder ? "m.ddh DESC, " : "") +
           "m.clbm, m.ys, m.mf, m.kz";
}

std::vector<std::string> views(Backend backend) {
    const bool pg = backend == Backend::PostgreSQL;
    std::vector<std::string> v;

    // Rights per operator, in identifier order: the navigation walks them without ordering.
    v.push_back(
        "CREATE VIEW v_yhqx AS SELECT y.yhid, y.qxid, q.qxm, y.sfqx, q.fid, q.zid, y.id "
        "FROM yhqx y JOIN qxml q ON q.qxid = y.qxid ORDER BY y.qxid, y.yhid, y.id");

    v.push_back(
        "CREATE VIEW v_khda AS SELECT id, khbm AS \"客户编码\", khmc AS \"客户名称\", "
        "khdz AS \"客户地址\", khdybm AS \"客户对应部门\", khdyywy AS \"客户对应业务员\", "
        "sfty AS \"是否停用\" FROM khda");
    v.push_back(
        "CREATE VIEW v_gysda AS SELECT id, gysbm AS \"供应商编码\", gysmc AS \"供应商名称\", "
        "gysjm AS \"供应商简码\", gysdz AS \"供应商地址\", gyslxr AS \"供应商联系人\", "
        "gysdh AS \"供应商电话\", sfty AS \"是否停用\" FROM gysda");
    v.push_back(
        "CREATE VIEW v_clda AS SELECT c.id, c.clbm AS \"材料编码\", c.clmc AS \"材料名称\", "
        "c.dw AS \"单位\", c.clgg AS \"材料规格\", c.clddbm AS \"大类编码\", "
        "f.flmc AS \"大类名称\", c.dylx AS \"对应类型\", c.sfct AS \"是否彩条\", "
        "c.dyms AS \"对应棉纱\", c.msgs AS \"棉纱公式\" "
        "FROM clda c LEFT JOIN chfl f ON f.flbm = c.clddbm");
    v.push_back(
        "CREATE VIEW v_ewbda AS SELECT id, ewbfl AS \"二维表分类\", ewbda AS \"二维表档案\", "
        "sh AS \"色号\", yin AS \"英文\", ri AS \"日文\", sfys AS \"是否颜色\" FROM ewbda");
    v.push_back(
        "CREATE VIEW v_wxdzb AS SELECT w.id, w.mlbm AS \"面料编码\", m.clmc AS \"面料名称\", "
        "m.clgg AS \"面料规格\", w.msbm AS \"棉纱编码\", y.clmc AS \"棉纱名称\", "
        "w.msgs AS \"棉纱公式\", w.msbl AS \"棉纱比例\" "
        "FROM wxdzb w LEFT JOIN clda m ON m.clbm = w.mlbm LEFT JOIN clda y ON y.clbm = w.msbm");
    v.push_back("CREATE VIEW v_lcda AS SELECT id, lcda AS \"流程名称\" FROM lcda");

    // Every order; the customer by name (its code when the customer is gone).
    v.push_back(
        std::string("CREATE VIEW v_xsddsel AS SELECT x.djh AS \"单据号\", x.rq AS \"日期\", "
                    "COALESCE(k.khmc, x.kh) AS \"客户\", x.dhkh AS \"大货款号\", "
                    "x.pm AS \"品名\", x.ypkh AS \"样品款号\", CASE WHEN ") +
        kReviewedPerOrder +
        " THEN '已审核' ELSE '未审核' END AS \"审核状态\" "
        "FROM xsdd x LEFT JOIN khda k ON k.khbm = x.kh");

    v.push_back(
        "CREATE VIEW v_bom AS SELECT b.ddh AS \"订单号\", x.dhkh AS \"大货款号\", "
        "x.pm AS \"品名\", b.lc AS \"流程\", b.fc AS \"负次\", b.rs AS \"染损\", "
        "b.zs AS \"织损\", b.zb AS \"织比\", b.lsdx AS \"落水定型\" "
        "FROM bom b LEFT JOIN xsdd x ON x.djh = b.ddh");

    v.push_back(
        "CREATE VIEW v_jhb AS SELECT j.jhlx AS \"类型\", j.ddh AS \"订单号\", "
        "x.dhkh AS \"大货款号\", x.pm AS \"品名\", "
        "(SELECT CAST(COUNT(*) AS INTEGER) FROM jhbs s WHERE s.ddh = j.ddh AND s.jhlx = j.jhlx) "
        "AS \"行数\" FROM jhb j LEFT JOIN xsdd x ON x.djh = j.ddh");
    v.push_back(
        "CREATE VIEW v_jhsel AS SELECT s.id, s.jhlx AS \"类型\", s.ddh AS \"订单号\", "
        "x.dhkh AS \"大货款号\", s.mc AS \"名称\", s.bw AS \"部位\", s.ys AS \"颜色\", "
        "s.cm AS \"尺码\", s.dh AS \"单耗\", s.ddsl AS \"订单数量\", s.sl AS \"数量\", "
        "COALESCE((SELECT SUM(h.sl) FROM jhbhb h WHERE h.jhid = CAST(s.id AS TEXT)), 0) "
        "AS \"已汇报\" FROM jhbs s LEFT JOIN xsdd x ON x.djh = s.ddh");
    v.push_back(
        "CREATE VIEW v_jhbhb AS SELECT h.id, s.jhlx AS \"类型\", s.ddh AS \"订单号\", "
        "s.mc AS \"名称\", s.ys AS \"颜色\", s.cm AS \"尺码\", h.rq AS \"汇报日期\", "
        "h.sl AS \"数量\", h.lrr AS \"录入人\", h.lrsj AS \"录入时间\" "
        "FROM jhbhb h LEFT JOIN jhbs s ON " +
        intKeyEqualsText("s.id", "h.jhid", backend));

    // One row per bill-of-materials line; id is the line's key across all orders.
    v.push_back(
        "CREATE VIEW v_ddbommx AS SELECT b.bid AS id, b.ddh AS \"订单号\", "
        "b.dylx AS \"对应类型\", b.clbm AS \"材料编码\", c.clmc AS \"材料名称\", "
        "c.clgg AS \"材料规格\", b.mf AS \"门幅\", b.kz AS \"克重\", b.ys AS \"颜色\", "
        "b.cm AS \"尺寸\", b.bw AS \"部位\", b.sl AS \"单耗\", b.dyms AS \"对应棉纱\", "
        "b.msmc AS \"棉纱名称\", b.mssl AS \"棉纱数量\" "
        "FROM boms b LEFT JOIN clda c ON c.clbm = b.clbm");

    v.push_back(purchasePlanView("v_mfljh"));
    v.push_back(purchasePlanView("v_mfljh_yt"));
    v.push_back(stockMovementView("v_mflrk", "mflrk", "入库日期", backend));
    v.push_back(stockMovementView("v_mflly", "mflly", "出库日期", backend));
    v.push_back(stockBalanceView("v_kccx_dd", true));
    v.push_back(stockBalanceView("v_kccx", false));

    // Each cell with where it stands: the stage of its latest report, and what was reported
    // at "入库" and "发货". Reports are matched as the report grid matches them, by order, row
    // and column title, so they stay with the cell when the matrix is saved again.
    const std::string cellReports =
        "FROM cylc c WHERE c.ddh = d.djh AND c.hbt = d.hbt AND c.lbt = d.lbt";
    v.push_back(
        "CREATE VIEW v_xsdds AS SELECT d.id, d.djh AS \"订单号\", x.dhkh AS \"款号\", "
        "x.pm AS \"品名\", d.hbt AS \"行标题\", d.lbt AS \"列标题\", d.sl AS \"数量\", "
        "(SELECT c.dyjd " +
        cellReports +
        " ORDER BY c.hbrq DESC, c.id DESC LIMIT 1) AS \"最近阶段\", "
        "COALESCE((SELECT SUM(c.sl) " +
        cellReports +
        " AND c.dyjd = '入库'), 0) AS \"已入库\", "
        "COALESCE((SELECT SUM(c.sl) " +
        cellReports +
        " AND c.dyjd = '发货'), 0) AS \"已发货\" "
        "FROM xsdds d LEFT JOIN xsdd x ON x.djh = d.djh");
    v.push_back(
        "CREATE VIEW v_cylc AS SELECT id, ddh AS \"订单号\", kh AS \"款号\", pm AS \"品名\", "
        "hbt AS \"行标题\", lbt AS \"列标题\", dyjd AS \"对应阶段\", sl AS \"数量\", "
        "hbrq AS \"汇报日期\", lrrq AS \"录入日期\", lrr AS \"录入人\" FROM cylc");
    v.push_back(
        "CREATE VIEW v_wxlc AS SELECT id, ddh AS \"订单号\", dylx AS \"对应类型\", "
        "clbm AS \"材料编码\", mf AS \"门幅\", kz AS \"克重\", ys AS \"颜色\", "
        "dyjd AS \"对应阶段\", gysbm AS \"供应商编码\", msbm AS \"棉纱编码\", sl AS \"数量\", "
        "hbrq AS \"汇报日期\", lrrq AS \"录入日期\", lrr AS \"录入人\" FROM wxlc");

    // Main-window panels. "This month" and "today" are the client's local calendar.
    auto inThisMonth = [pg](const std::string& col) {
        if (pg)
            return col + " >= date_trunc('month', current_date) AND " + col +
                   " < date_trunc('month', current_date) + interval '1 month'";
        return "strftime('%Y-%m', " + col + ") = strftime('%Y-%m', 'now', 'localtime')";
    };
    const std::string num = pg ? "double precision" : "REAL";
    const std::string beforeToday =
        pg ? "m.jhdhrq < current_date" : "date(m.jhdhrq) < date('now', 'localtime')";

    v.push_back(
        "CREATE VIEW zjmtj AS SELECT \"项目\", \"金额\" FROM ("
        "SELECT 1 AS xh, '本月订单数' AS \"项目\", CAST(COUNT(*) AS " +
        num + ") AS \"金额\" FROM xsdd x WHERE " + inThisMonth("x.rq") +
        " UNION ALL SELECT 2, '本月订单数量', CAST(COALESCE(SUM(d.sl), 0) AS " + num +
        ") FROM xsdds d JOIN xsdd x ON x.djh = d.djh WHERE " + inThisMonth("x.rq") +
        " UNION ALL SELECT 3, '未审核订单', CAST(COUNT(*) AS " + num +
        ") FROM xsdd x WHERE x.ysh = 0 AND NOT " + kReviewed +
        " UNION ALL SELECT 4, '本月入库数量', CAST(COALESCE(SUM(r.sl), 0) AS " + num +
        ") FROM mflrk r WHERE " + inThisMonth("r.rkrq") +
        " UNION ALL SELECT 5, '本月领用数量', CAST(COALESCE(SUM(l.sl), 0) AS " + num +
        ") FROM mflly l WHERE " + inThisMonth("l.rkrq") + ") t ORDER BY xh");

    // The warnings count only the rows whose mark (see marks()) is still 0 and check each of
    // those exactly; a condition with two sides walks the rarer one (few orders lack a bill).
    v.push_back(
        "CREATE VIEW zjmyjxx AS SELECT \"预警项\", \"预警数\" FROM ("
        "SELECT 1 AS xh, '待审核订单' AS \"预警项\", CAST(COUNT(*) AS INTEGER) AS \"预警数\" "
        "FROM xsdd x WHERE x.ysh = 0 AND EXISTS (SELECT 1 FROM spxx s "
        "WHERE s.djlx = '订单审核' AND s.djh = x.djh AND COALESCE(s.shr, '') = '') AND NOT " +
        std::string(kReviewed) +
        " UNION ALL SELECT 2, '已审核未录BOM', CAST(COUNT(*) AS INTEGER) FROM xsdd x "
        "WHERE x.ybom = 0 AND " +
        kReviewed +
        " AND NOT EXISTS (SELECT 1 FROM bom b WHERE b.ddh = x.djh)"
        " UNION ALL SELECT 3, 'BOM未下面料计划', CAST(COUNT(*) AS INTEGER) FROM xsdd x "
        "WHERE x.yml = 0 AND EXISTS (SELECT 1 FROM bom b WHERE b.ddh = x.djh) "
        "AND NOT EXISTS (SELECT 1 FROM jhb j WHERE j.ddh = x.djh AND j.jhlx = '面料')"
        " UNION ALL SELECT 4, '到货逾期', CAST(COUNT(*) AS INTEGER) FROM mfljh m "
        "WHERE m.ydh = 0 AND " +
        beforeToday +
        " AND NOT EXISTS (SELECT 1 FROM mflrk r WHERE r.jhbsid = CAST(m.id AS TEXT))"
        ") t ORDER BY xh");
    return v;
}

// The rights screen writes sfqx through v_yhqx; these make the view write yhqx by its key.
std::vector<std::string> viewTriggers(Backend backend) {
    if (backend == Backend::SQLite) {
        return {
            "CREATE TRIGGER v_yhqx_update INSTEAD OF UPDATE ON v_yhqx BEGIN "
            "UPDATE yhqx SET yhid = NEW.yhid, qxid = NEW.qxid, sfqx = NEW.sfqx "
            "WHERE id = OLD.id; END",
            "CREATE TRIGGER v_yhqx_insert INSTEAD OF INSERT ON v_yhqx BEGIN "
            "INSERT INTO yhqx (yhid, qxid, sfqx) VALUES (NEW.yhid, NEW.qxid, "
            "COALESCE(NEW.sfqx, 0)); END",
            "CREATE TRIGGER v_yhqx_delete INSTEAD OF DELETE ON v_yhqx BEGIN "
            "DELETE FROM yhqx WHERE id = OLD.id; END",
        };
    }
    return {
        "CREATE OR REPLACE FUNCTION v_yhqx_write() RETURNS trigger LANGUAGE plpgsql AS $fn$\n"
        "BEGIN\n"
        "  IF TG_OP = 'UPDATE' THEN\n"
        "    UPDATE yhqx SET yhid = NEW.yhid, qxid = NEW.qxid, sfqx = NEW.sfqx\n"
        "      WHERE id = OLD.id;\n"
        "    IF NOT FOUND THEN RETURN NULL; END IF;\n"
        "    RETURN NEW;\n"
        "  ELSIF TG_OP = 'DELETE' THEN\n"
        "    DELETE FROM yhqx WHERE id = OLD.id;\n"
        "    IF NOT FOUND THEN RETURN NULL; END IF;\n"
        "    RETURN OLD;\n"
        "  END IF;\n"
        "  INSERT INTO yhqx (yhid, qxid, sfqx)\n"
        "    VALUES (NEW.yhid, NEW.qxid, COALESCE(NEW.sfqx, 0)) RETURNING id INTO NEW.id;\n"
        "  RETURN NEW;\n"
        "END\n"
        "$fn$",
        "CREATE TRIGGER v_yhqx_write INSTEAD OF INSERT OR UPDATE OR DELETE ON v_yhqx "
        "FOR EACH ROW EXECUTE FUNCTION v_yhqx_write()",
    };
}

struct Right {
    const char* qxid;
    const char* qxm;
    int fid;
    int position;  // 0 for the group's own row
};

// The rights catalogue behind the navigation. Identifiers beginning with "0" are the
// administrator's alone.
const std::vector<Right>& rights() {
    static const std::vector<Right> list = {
        {"01", "系统管理", 1, 0},       {"0101", "系统设置", 1, 1},
        {"0102", "权限设置", 1, 2},     {"10", "基础档案", 2, 0},
        {"1001", "客户档案", 2, 1},     {"1002", "供应商档案", 2, 2},
        {"1003", "材料分类", 2, 3},     {"1004", "材料档案", 2, 4},
        {"1005", "外协对照表", 2, 5},   {"1006", "二维表档案", 2, 6},
        {"1007", "流程档案", 2, 7},     {"20", "订单管理", 3, 0},
        {"2001", "订单录入", 3, 1},     {"2002", "新单记要", 3, 2},
        {"2003", "订单一览", 3, 3},     {"30", "生产计划", 4, 0},
        {"3001", "面料计划", 4, 1},     {"3002", "染色计划", 4, 2},
        {"3003", "织造计划", 4, 3},     {"3004", "棉纱计划", 4, 4},
        {"3005", "辅料计划", 4, 5},     {"40", "计划汇报", 5, 0},
        {"4001", "面料计划汇报", 5, 1}, {"4002", "染色计划汇报", 5, 2},
        {"4003", "织造计划汇报", 5, 3}, {"4004", "棉纱计划汇报", 5, 4},
        {"4005", "辅料计划汇报", 5, 5}, {"50", "面辅料管理", 6, 0},
        {"5001", "面辅料计划", 6, 1},   {"5002", "面辅料入库", 6, 2},
        {"5003", "面辅料领用", 6, 3},   {"60", "流程汇报", 7, 0},
        {"6001", "成衣流程汇报", 7, 1}, {"6002", "外协面料流程汇报", 7, 2},
        {"5004", "库存查询", 6, 4},
    };
    return list;
}

// The catalogue row of a right, as the VALUES of an INSERT INTO qxml (qxid, qxm, fid, zid).
std::string rightValues(const Right& r) {
    using db::quoteLiteral;
    return "(" + quoteLiteral(r.qxid) + ", " + quoteLiteral(r.qxm) + ", " + std::to_string(r.fid) +
           ", " + quoteLiteral(r.position == 0 ? "-1" : std::to_string(r.position)) + ")";
}

// The operator every right of a new database is granted to.
constexpr const char* kAdministrator = "admin";

std::vector<std::string> seedRows() {
    using db::quoteLiteral;
    std::vector<std::string> s;
    s.push_back("INSERT INTO yhb (yhbm, yhxm, yhmm) VALUES (" + quoteLiteral(kAdministrator) +
                ", " + quoteLiteral("系统管理员") + ", '')");
    s.push_back("INSERT INTO xtsz (xmm, xmz) VALUES (" + quoteLiteral("单位名称") + ", '')");
    s.push_back("INSERT INTO xtsz (xmm, xmz) VALUES (" + quoteLiteral("版本") + ", " +
                quoteLiteral(kDatabaseVersion) + ")");
    std::string catalogue = "INSERT INTO qxml (qxid, qxm, fid, zid) VALUES ";
    bool first = true;
    for (const Right& r : rights()) {
        if (!first) catalogue += ", ";
        first = false;
        catalogue += rightValues(r);
    }
    s.push_back(catalogue);
    s.push_back("INSERT INTO yhqx (yhid, qxid, sfqx) SELECT " + quoteLiteral(kAdministrator) +
                ", qxid, 1 FROM qxml ORDER BY qxid");
    return s;
}

// The name a CREATE VIEW statement gives its view.
std::string viewName(const std::string& createView) {
    constexpr std::string_view head = "CREATE VIEW ";
    const std::size_t end = createView.find(' ', head.size());
    return createView.substr(head.size(), end - head.size());
}

bool indexExists(db::Connection& conn, const std::string& name) {
    const std::string quoted = db::quoteLiteral(name);
    return conn.execNative(conn.backend() == Backend::SQLite
                               ? "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = " +
                                     quoted
                               : "SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                                 "AND indexname = " +
                                     quoted)
               .rowCount() > 0;
}

// The version row of the database; UpgradeError when it has none or no settings table.
std::string storedVersion(db::Connection& conn) {
    db::ResultSet r;
    try {
        r = conn.execNative("SELECT xmz FROM xtsz WHERE xmm = " + db::quoteLiteral("版本"));
    } catch (const std::exception& e) {
        throw UpgradeError(std::string("the database has no settings table xtsz, so it is not "
                                       "one of this program (") +
                           e.what() + "); nothing was changed");
    }
    if (r.rowCount() != 1)
        throw UpgradeError("the database has " +
                           std::string(r.rowCount() == 0 ? "no" : "more than one") +
                           " version row (xtsz 版本); nothing was changed");
    return r.at(0, 0).asString();
}

}  // namespace

std::vector<std::string> schemaStatements(Backend backend) {
    std::vector<std::string> out;
    for (const Table& t : tables()) out.push_back(createTable(t, backend));
    for (const Index& ix : indexes())
        if (!ix.only || *ix.only == backend) out.push_back(createIndex(ix));
    for (std::string& v : views(backend)) out.push_back(std::move(v));
    for (std::string& t : viewTriggers(backend)) out.push_back(std::move(t));
    for (std::string& t : markTriggers(backend)) out.push_back(std::move(t));
    for (std::string& s : seedRows()) out.push_back(std::move(s));
    return out;
}

void createSchema(db::Connection& conn) {
    const Backend backend = conn.backend();
    db::Transaction tx(conn);
    for (const std::string& s : db::supportStatements(backend)) conn.execNative(s);
    for (const std::string& s : schemaStatements(backend)) conn.execNative(s);
    tx.commit();
    conn.invalidateSchema();
}

void dropSchema(db::Connection& conn) {
    db::Transaction tx(conn);
    if (conn.backend() == Backend::SQLite) {
        // Views first (their triggers go with them), then every table, scratch tables included.
        for (const char* type : {"view", "table"}) {
            db::ResultSet r =
                conn.execNative(std::string("SELECT name FROM sqlite_master WHERE type = '") +
                                type + "' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
            for (std::size_t i = 0; i < r.rowCount(); ++i) {
                std::string name = r.at(i, 0).asString();
                std::string quoted = "\"";
                for (char c : name) {
                    quoted += c;
                    if (c == '"') quoted += '"';
                }
                quoted += '"';
                conn.execNative(std::string("DROP ") + (type[0] == 'v' ? "VIEW" : "TABLE") +
                                " IF EXISTS " + quoted);
            }
        }
    } else {
        // Every view and table of the current schema (the program's database is its own),
        // then the trigger functions. format('%I') quotes the names the catalogue gives.
        conn.execNative(
            "DO $drop$\n"
            "DECLARE r record;\n"
            "BEGIN\n"
            "  FOR r IN SELECT viewname FROM pg_views WHERE schemaname = current_schema() LOOP\n"
            "    EXECUTE format('DROP VIEW IF EXISTS %I.%I CASCADE', current_schema(), "
            "r.viewname);\n"
            "  END LOOP;\n"
            "  FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = current_schema() LOOP\n"
            "    EXECUTE format('DROP TABLE IF EXISTS %I.%I CASCADE', current_schema(), "
            "r.tablename);\n"
            "  END LOOP;\n"
            "END\n"
            "$drop$");
        conn.execNative("DROP FUNCTION IF EXISTS v_yhqx_write() CASCADE");
        for (const std::string& f : markFunctions())
            conn.execNative("DROP FUNCTION IF EXISTS " + f + "() CASCADE");
    }
    tx.commit();
    conn.invalidateSchema();
}

bool hasTables(db::Connection& conn) {
    db::ResultSet r =
        conn.backend() == Backend::SQLite
            ? conn.execNative(
                  "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                  "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
            : conn.execNative(
                  "SELECT COUNT(*) FROM information_schema.tables "
                  "WHERE table_type = 'BASE TABLE' AND table_schema = current_schema() "
                  "AND table_schema NOT IN ('pg_catalog', 'information_schema')");
    return r.rowCount() > 0 && r.at(0, 0).asInt() > 0;
}

UpgradeReport UpgradeSchema(db::Connection& conn) {
    const Backend backend = conn.backend();
    if (!hasTables(conn)) throw UpgradeError("the database has no tables; nothing was changed");
    UpgradeReport report;
    db::Transaction tx(conn);
    const std::string version = storedVersion(conn);
    if (version != kDatabaseVersion)
        throw UpgradeError("the database is version '" + version + "', this build upgrades " +
                           "version " + kDatabaseVersion + " only; nothing was changed");

    for (const std::string& s : db::supportStatements(backend)) conn.execNative(s);

    // Marks an earlier build did not have: the column, set from its condition. A mark already
    // there is set again where it is wrong (a restore with the triggers missing, say).
    for (const Mark& m : marks()) {
        const std::vector<std::string>& columns = conn.tableInfo(m.table).columns;
        if (std::find(columns.begin(), columns.end(), m.column) == columns.end()) {
            conn.execNative(std::string("ALTER TABLE ") + m.table + " ADD COLUMN " + m.column +
                            " " + typeOf(Kind::Mark, backend));
            report.columnsAdded.push_back(std::string(m.table) + "." + m.column);
        }
        const std::string value = markValue(m, std::string(m.table) + "." + m.key);
        conn.execNative(std::string("UPDATE ") + m.table + " SET " + m.column + " = " + value +
                        " WHERE " + m.column + " <> " + value);
    }
    if (!report.columnsAdded.empty()) conn.invalidateSchema();
    // Tables and columns an earlier build did not have: created empty, added as nullable
    // columns (the rows keep what they hold; the new columns read as empty).
    for (const Table& t : tables()) {
        const db::TableInfo& info = conn.tableInfo(t.name);
        if (info.kind == db::TableInfo::Kind::Missing) {
            conn.execNative(createTable(t, backend));
            report.tablesAdded.emplace_back(t.name);
            continue;
        }
        const std::vector<std::string> present = info.columns;
        for (const Column& c : t.columns) {
            const bool there = std::any_of(present.begin(), present.end(), [&](const auto& name) {
                return db::foldCase(name) == db::foldCase(c.name);
            });
            if (there || c.kind == Kind::Key || c.kind == Kind::TextKey) continue;
            conn.execNative(std::string("ALTER TABLE ") + t.name + " ADD COLUMN " + c.name + " " +
                            typeOf(c.kind, backend));
            report.tableColumnsAdded.push_back(std::string(t.name) + "." + c.name);
        }
    }
    if (!report.tablesAdded.empty() || !report.tableColumnsAdded.empty()) conn.invalidateSchema();
    for (const std::string& sql : markTriggers(backend)) {
        conn.execNative(sql);
        if (sql.rfind("CREATE ", 0) == 0) ++report.markTriggers;
    }

    // Each view is dropped and created again in the order the schema creates them, which puts
    // a view after the views it reads. On PostgreSQL CASCADE also drops the later views that
    // read it; they are created again further down the list. A view's triggers go with it.
    for (const std::string& sql : views(backend)) {
        conn.execNative("DROP VIEW IF EXISTS " + viewName(sql) +
                        (backend == Backend::PostgreSQL ? " CASCADE" : ""));
        conn.execNative(sql);
        ++report.views;
    }
    for (const std::string& sql : viewTriggers(backend)) {
        conn.execNative(sql);
        ++report.viewTriggers;
    }

    // A unique index the stored rows break fails here and rolls everything back.
    std::vector<std::string> analyse;  // the tables that got an index
    for (const Index& ix : indexes()) {
        if (ix.only && *ix.only != backend) continue;
        if (indexExists(conn, ix.name)) continue;
        try {
            conn.execNative(createIndex(ix));
        } catch (const std::exception& e) {
            throw UpgradeError("index " + std::string(ix.name) + " on " + ix.table +
                               " cannot be created (" + e.what() + "); nothing was changed");
        }
        report.indexesAdded.emplace_back(ix.name);
        if (std::find(analyse.begin(), analyse.end(), ix.table) == analyse.end())
            analyse.emplace_back(ix.table);
    }

    for (const char* retired : kRetiredIndexes)
        if (indexExists(conn, retired)) conn.execNative(std::string("DROP INDEX ") + retired);

    std::vector<std::string> present;
    {
        db::ResultSet r = conn.execNative("SELECT qxid FROM qxml");
        for (std::size_t i = 0; i < r.rowCount(); ++i) present.push_back(r.at(i, 0).asString());
    }
    for (const Right& right : rights()) {
        if (std::find(present.begin(), present.end(), right.qxid) != present.end()) continue;
        conn.execNative("INSERT INTO qxml (qxid, qxm, fid, zid) VALUES " + rightValues(right));
        const std::string admin = db::quoteLiteral(kAdministrator);
        const std::string qxid = db::quoteLiteral(right.qxid);
        // The administrator's grant, unless a row for it is somehow there already.
        conn.execNative("INSERT INTO yhqx (yhid, qxid, sfqx) SELECT " + admin + ", " + qxid +
                        ", 1 WHERE NOT EXISTS (SELECT 1 FROM yhqx WHERE yhid = " + admin +
                        " AND qxid = " + qxid + ")");
        report.rightsAdded.emplace_back(right.qxid, right.qxm);
    }
    tx.commit();
    conn.invalidateSchema();
    // A new index is only chosen well once the planner knows the table's figures. Only the
    // tables that got one: a database-wide ANALYZE would also walk other schemas of the server.
    for (const std::string& table : analyse) conn.execNative("ANALYZE " + table);
    return report;
}

std::vector<std::string> catalogueRightIds() {
    std::vector<std::string> out;
    for (const Right& r : rights()) out.emplace_back(r.qxid);
    return out;
}

std::vector<std::pair<std::string, std::string>> numberColumns() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Table& t : tables())
        for (const Column& c : t.columns)
            if (c.kind == Kind::Number) out.emplace_back(t.name, c.name);
    return out;
}

std::vector<std::string> markTriggerFunctions() {
    return markFunctions();
}

}  // namespace korvell::schema
