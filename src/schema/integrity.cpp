#include "schema/integrity.h"

#include "db/quoting.h"
#include "schema/schema.h"

namespace korvell::schema {

namespace {

using db::Backend;

// A row of `table` refers to the order (or bill) whose `key` its `column` holds.
struct Reference {
    const char* table;
    const char* column;
    const char* parent;
    const char* key;
    bool goesWithParent;  // deleted with it; otherwise the parent cannot be deleted
};

constexpr Reference kReferences[] = {
    {"xsdds", "djh", "xsdd", "djh", true},  {"spxx", "djh", "xsdd", "djh", true},
    {"ddlc", "ddh", "xsdd", "djh", true},   {"bom", "ddh", "xsdd", "djh", false},
    {"jhb", "ddh", "xsdd", "djh", false},   {"jhbs", "ddh", "xsdd", "djh", false},
    {"mfljh", "ddh", "xsdd", "djh", false}, {"mflrk", "ddh", "xsdd", "djh", false},
    {"mflly", "ddh", "xsdd", "djh", false}, {"cylc", "ddh", "xsdd", "djh", false},
    {"wxlc", "ddh", "xsdd", "djh", false},
};

// Master data referred to by its code, in any letter case, as the screens' in-use checks ask.
struct InUse {
    const char* table;
    const char* code;
    std::vector<std::pair<const char*, const char*>> referrers;  // table, column
    const char* message;
};

const std::vector<InUse>& inUse() {
    static const std::vector<InUse> list = {
        {"khda", "khbm", {{"xsdd", "kh"}}, "该客户已经使用，不可删除!!"},
        {"gysda", "gysbm", {{"mfljh", "gysbm"}, {"wxlc", "gysbm"}}, "该供应商已经使用，不可删除!!"},
        {"clda",
         "clbm",
         {{"boms", "clbm"}, {"mfljh", "clbm"}, {"mfljh", "msbm"}},
         "该存货已经使用，不可删除!!"},
        {"chfl",
         "flbm",
         {{"inventory", "cinvccode"}, {"clda", "clddbm"}},
         "该分类已经使用，不可删除!!"},
    };
    return list;
}

std::string referenced(const InUse& u, const std::string& oldCode) {
    std::string out;
    for (const auto& [t, c] : u.referrers) {
        if (!out.empty()) out += " OR ";
        out += std::string("EXISTS (SELECT 1 FROM ") + t + " WHERE lower(" + c + ") = lower(" +
               oldCode + "))";
    }
    return out;
}

// The condition a quantity column breaks.
std::string outOfRange(const std::string& column) {
    const std::string limit = "1e12";
    return column + " IS NOT NULL AND NOT (" + column + " BETWEEN -" + limit + " AND " + limit +
           ")";
}

// The number columns of each table, in schema order.
std::vector<std::pair<std::string, std::vector<std::string>>> quantityTables() {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto& [table, column] : numberColumns()) {
        if (out.empty() || out.back().first != table) out.push_back({table, {}});
        out.back().second.push_back(column);
    }
    return out;
}

}  // namespace

std::vector<std::string> integrityStatements(Backend backend) {
    std::vector<std::string> s;
    if (backend == Backend::PostgreSQL) {
        // Deferred to the commit: a screen may write an order's rows in any order within its
        // transaction.
        for (const Reference& r : kReferences) {
            const std::string name = std::string("fk_") + r.table + "_" + r.column;
            s.push_back(std::string("ALTER TABLE ") + r.table + " DROP CONSTRAINT IF EXISTS " +
                        name);
            s.push_back(std::string("ALTER TABLE ") + r.table + " ADD CONSTRAINT " + name +
                        " FOREIGN KEY (" + r.column + ") REFERENCES " + r.parent + " (" + r.key +
                        ") ON UPDATE CASCADE ON DELETE " +
                        (r.goesWithParent ? "CASCADE" : "NO ACTION") +
                        " DEFERRABLE INITIALLY DEFERRED");
        }
        for (const auto& [table, columns] : quantityTables()) {
            const std::string name = "ck_" + table + "_quantities";
            std::string cond;
            for (const std::string& c : columns)
                cond += (cond.empty() ? "" : " AND ") + std::string("(") + c + " IS NULL OR " + c +
                        " BETWEEN -1e12 AND 1e12)";
            s.push_back("ALTER TABLE " + table + " DROP CONSTRAINT IF EXISTS " + name);
            s.push_back("ALTER TABLE " + table + " ADD CONSTRAINT " + name + " CHECK (" + cond +
                        ")");
        }
        for (const InUse& u : inUse()) {
            const std::string fn = std::string("korvell_in_use_") + u.table;
            s.push_back("CREATE OR REPLACE FUNCTION " + fn +
                        "() RETURNS trigger LANGUAGE plpgsql AS $fn$\nBEGIN\n  IF " +
                        referenced(u, std::string("OLD.") + u.code) +
                        " THEN\n    RAISE EXCEPTION " + db::quoteLiteral(u.message) +
                        " USING ERRCODE = '23503';\n  END IF;\n  RETURN OLD;\nEND\n$fn$");
            s.push_back("DROP TRIGGER IF EXISTS " + fn + " ON " + u.table);
            s.push_back("CREATE TRIGGER " + fn + " BEFORE DELETE ON " + u.table +
                        " FOR EACH ROW EXECUTE FUNCTION " + fn + "()");
        }
        return s;
    }

    // SQLite: a file made earlier cannot be given keys, so triggers keep the same rules.
    std::string cascade, restrict;
    for (const Reference& r : kReferences) {
        if (std::string(r.parent) != "xsdd") continue;
        if (r.goesWithParent) {
            cascade += std::string("DELETE FROM ") + r.table + " WHERE " + r.column + " = OLD." +
                       r.key + "; ";
        } else {
            restrict += std::string(restrict.empty() ? "" : " OR ") + "EXISTS (SELECT 1 FROM " +
                        r.table + " WHERE " + r.column + " = OLD." + r.key + ")";
        }
    }
    s.push_back("DROP TRIGGER IF EXISTS korvell_xsdd_in_use");
    s.push_back("CREATE TRIGGER korvell_xsdd_in_use BEFORE DELETE ON xsdd WHEN " + restrict +
                " BEGIN SELECT RAISE(ABORT, '该订单已经使用，不可删除!!'); END");
    s.push_back("DROP TRIGGER IF EXISTS korvell_xsdd_rows");
    s.push_back("CREATE TRIGGER korvell_xsdd_rows AFTER DELETE ON xsdd BEGIN " + cascade + "END");
    for (const InUse& u : inUse()) {
        const std::string name = std::string("korvell_in_use_") + u.table;
        s.push_back("DROP TRIGGER IF EXISTS " + name);
        s.push_back("CREATE TRIGGER " + name + " BEFORE DELETE ON " + u.table + " WHEN " +
                    referenced(u, std::string("OLD.") + u.code) + " BEGIN SELECT RAISE(ABORT, " +
                    db::quoteLiteral(u.message) + "); END");
    }
    for (const auto& [table, columns] : quantityTables()) {
        std::string cond;
        for (const std::string& c : columns)
            cond += (cond.empty() ? "" : " OR ") + std::string("(") + outOfRange("NEW." + c) + ")";
        for (const char* event : {"INSERT", "UPDATE"}) {
            const std::string name =
                "korvell_" + table + "_quantities_" + (event[0] == 'I' ? "ins" : "upd");
            s.push_back("DROP TRIGGER IF EXISTS " + name);
            s.push_back("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " WHEN " +
                        cond +
                        " BEGIN SELECT RAISE(ABORT, '数量超出了允许的范围（±1,000,000,000,000），"
                        "没有保存。请检查输入后再试一次。'); END");
        }
    }
    return s;
}

std::vector<std::string> integrityViolations(db::Connection& conn, int limit) {
    std::vector<std::string> out;
    const std::string lim = " LIMIT " + std::to_string(limit);
    for (const Reference& r : kReferences) {
        db::ResultSet rs = conn.execNative(
            std::string("SELECT c.id, c.") + r.column + " FROM " + r.table + " c WHERE c." +
            r.column + " IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + r.parent + " p WHERE p." +
            r.key + " = c." + r.column + ") ORDER BY c.id" + lim);
        for (std::size_t i = 0; i < rs.rowCount(); ++i)
            out.push_back(std::string(r.table) + " id " + rs.at(i, 0).asString() + ": " + r.column +
                          " '" + rs.at(i, 1).asString() + "' names no " + r.parent + " row");
    }
    for (const auto& [table, columns] : quantityTables()) {
        std::string cond;
        for (const std::string& c : columns)
            cond += (cond.empty() ? "" : " OR ") + std::string("(") + outOfRange(c) + ")";
        db::ResultSet rs =
            conn.execNative("SELECT id FROM " + table + " WHERE " + cond + " ORDER BY id" + lim);
        for (std::size_t i = 0; i < rs.rowCount(); ++i)
            out.push_back(table + " id " + rs.at(i, 0).asString() +
                          ": a quantity that is not finite or beyond ±1e12");
    }
    return out;
}

std::vector<std::string> addIntegrity(db::Connection& conn) {
    db::Transaction tx(conn);
    std::vector<std::string> violations = integrityViolations(conn);
    if (!violations.empty()) return violations;
    for (const std::string& sql : integrityStatements(conn.backend())) conn.execNative(sql);
    tx.commit();
    conn.invalidateSchema();
    return {};
}

bool hasIntegrity(db::Connection& conn) {
    if (conn.backend() == Backend::PostgreSQL)
        return conn.execNative(
                       "SELECT 1 FROM pg_constraint WHERE conname = 'fk_xsdds_djh' AND "
                       "connamespace = current_schema()::regnamespace")
                   .rowCount() > 0;
    return conn.execNative(
                   "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = "
                   "'korvell_xsdd_rows'")
               .rowCount() > 0;
}

}  // namespace korvell::schema
