#include "schema/roles.h"

#include <algorithm>

#include "db/quoting.h"
#include "schema/schema.h"

namespace korvell::schema {

namespace {

using db::quoteLiteral;
using db::quoteNativeIdent;

constexpr const char* kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kLower = "abcdefghijklmnopqrstuvwxyz";

// The tables whose 录入人 (lrr) or 制单人 (zdr) the server sets from the session's operator.
struct EnteredBy {
    const char* table;
    const char* column;
};
constexpr EnteredBy kEnteredBy[] = {
    {"xsdd", "zdr"},  {"jhbhb", "lrr"}, {"mfljh", "lrr"}, {"mflrk", "lrr"},
    {"mflly", "lrr"}, {"cylc", "lrr"},  {"wxlc", "lrr"},
};

std::string currentSchema(db::Connection& conn) {
    return conn.execNative("SELECT current_schema()").at(0, 0).asString();
}

std::string currentDatabase(db::Connection& conn) {
    return conn.execNative("SELECT current_database()").at(0, 0).asString();
}

// A function that runs as the owner, with a search path no caller can point elsewhere.
std::string definer(const std::string& schemaName) {
    return " SECURITY DEFINER SET search_path = " + quoteNativeIdent(schemaName) + ", pg_temp ";
}

bool roleExists(db::Connection& conn, const std::string& name) {
    return conn.execNative("SELECT 1 FROM pg_roles WHERE rolname = " + quoteLiteral(name))
               .rowCount() > 0;
}

}  // namespace

std::string RoleNames::operatorRole(std::string_view code) const {
    std::string out = prefix + "_";
    for (char c : code) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

std::vector<std::string> setupRoleStatements(const RoleNames& roles, const std::string& schemaName,
                                             const std::string& databaseName,
                                             const std::string& adminVerifier, bool withDatabase) {
    const std::string owner = quoteNativeIdent(roles.owner());
    const std::string base = quoteNativeIdent(roles.base());
    std::vector<std::string> s;
    // The owner creates and drops the operators' roles and grants the groups, in the functions
    // and triggers secureSchema makes; it never logs in.
    s.push_back("CREATE ROLE " + owner + " NOLOGIN CREATEROLE");
    s.push_back("CREATE ROLE " + base + " NOLOGIN");
    s.push_back("GRANT " + base + " TO " + owner + " WITH ADMIN OPTION");
    for (const std::string& qxid : catalogueRightIds()) {
        const std::string group = quoteNativeIdent(roles.right(qxid));
        s.push_back("CREATE ROLE " + group + " NOLOGIN");
        s.push_back("GRANT " + group + " TO " + owner + " WITH ADMIN OPTION");
    }
    // Whoever sets up (a superuser, or a role that may create roles) may act as the owner.
    s.push_back("GRANT " + owner + " TO CURRENT_USER");
    // The administrator acts as the owner for init, upgrade, restore, copy and demo.
    s.push_back("CREATE ROLE " + quoteNativeIdent(roles.operatorRole("admin")) +
                " LOGIN PASSWORD " + quoteLiteral(adminVerifier) + " IN ROLE " + base + ", " +
                owner);
    const std::string schema = quoteNativeIdent(schemaName);
    s.push_back("ALTER SCHEMA " + schema + " OWNER TO " + owner);
    s.push_back("REVOKE ALL ON SCHEMA " + schema + " FROM PUBLIC");
    s.push_back("GRANT USAGE ON SCHEMA " + schema + " TO " + base);
    if (withDatabase) {
        const std::string database = quoteNativeIdent(databaseName);
        s.push_back("REVOKE ALL ON DATABASE " + database + " FROM PUBLIC");
        // TEMP: the scratch tables of the screens are each session's own.
        s.push_back("GRANT CONNECT, TEMPORARY ON DATABASE " + database + " TO " + base);
    }
    return s;
}

void setupRoles(db::Connection& conn, const RoleNames& roles, const std::string& adminVerifier,
                bool withDatabase) {
    const std::string schemaName = currentSchema(conn);
    const std::string databaseName = currentDatabase(conn);
    db::Transaction tx(conn);
    for (const std::string& sql :
         setupRoleStatements(roles, schemaName, databaseName, adminVerifier, withDatabase))
        conn.execNative(sql);
    tx.commit();
}

bool ownerRoleExists(db::Connection& conn, const RoleNames& roles) {
    return roleExists(conn, roles.owner());
}

std::vector<std::string> secureSchemaStatements(const RoleNames& roles,
                                                const std::string& schemaName) {
    const std::string base = quoteNativeIdent(roles.base());
    const std::string schema = quoteNativeIdent(schemaName);
    const std::string groupPrefix = quoteLiteral(roles.prefix + "#");
    std::vector<std::string> s;

    // Naming: the same rule as RoleNames::operatorRole.
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_operator_role(code text) RETURNS text "
        "LANGUAGE sql IMMUTABLE AS $fn$ SELECT " +
        quoteLiteral(roles.prefix + "_") + " || translate(code, '" + kUpper + "', '" + kLower +
        "') $fn$");
    // The operator the session logged in as (yhb row), whatever role it has set since.
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_session_operator() RETURNS text LANGUAGE sql STABLE" +
        definer(schemaName) +
        "AS $fn$ SELECT yhbm FROM yhb WHERE korvell_operator_role(yhbm) = session_user::text "
        "ORDER BY id LIMIT 1 $fn$");
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_session_operator_name() RETURNS text LANGUAGE sql "
        "STABLE" +
        definer(schemaName) +
        "AS $fn$ SELECT yhxm FROM yhb WHERE korvell_operator_role(yhbm) = session_user::text "
        "ORDER BY id LIMIT 1 $fn$");
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_must_change_password() RETURNS boolean LANGUAGE sql "
        "STABLE" +
        definer(schemaName) +
        "AS $fn$ SELECT EXISTS (SELECT 1 FROM yhb WHERE korvell_operator_role(yhbm) = "
        "session_user::text AND yhmm = " +
        quoteLiteral(kMustChangePassword) + ") $fn$");
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_set_own_password(verifier text) RETURNS void "
        "LANGUAGE plpgsql" +
        definer(schemaName) +
        "AS $fn$\n"
        "DECLARE code text := korvell_session_operator();\n"
        "BEGIN\n"
        "  IF code IS NULL THEN\n"
        "    RAISE EXCEPTION 'the session is no operator of this database' USING ERRCODE = "
        "'42501';\n"
        "  END IF;\n"
        "  IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' THEN\n"
        "    RAISE EXCEPTION 'a password is set as a SCRAM verifier only' USING ERRCODE = "
        "'22023';\n"
        "  END IF;\n"
        "  EXECUTE format('ALTER ROLE %I PASSWORD %L', session_user, verifier);\n"
        "  UPDATE yhb SET yhmm = '' WHERE yhbm = code;\n"
        "END\n"
        "$fn$");

    // An operator row is its login role: created with the row (no password, so that nobody can
    // log in as it until one is set), renamed with the code, dropped with the row. A SCRAM
    // verifier written to yhmm becomes the role's password, a one-time one: yhmm keeps only the
    // mark that it must be changed. Anything else written there (a hash of an embedded
    // database, copied over) is no password of the server and is dropped.
    s.push_back("CREATE OR REPLACE FUNCTION korvell_yhb_role() RETURNS trigger LANGUAGE plpgsql" +
                definer(schemaName) +
                "AS $fn$\n"
                "DECLARE r text; old_r text;\n"
                "BEGIN\n"
                "  IF TG_OP = 'DELETE' THEN\n"
                "    old_r := korvell_operator_role(OLD.yhbm);\n"
                "    -- The administrator's role (made by setup-roles) and the session's own\n"
                "    -- stay: a copy replaces the seed rows while admin is logged in.\n"
                "    IF old_r <> korvell_operator_role('admin') AND old_r <> session_user::text\n"
                "       AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old_r) THEN\n"
                "      EXECUTE format('DROP ROLE %I', old_r);\n"
                "    END IF;\n"
                "    RETURN OLD;\n"
                "  END IF;\n"
                "  r := korvell_operator_role(NEW.yhbm);\n"
                "  IF TG_OP = 'UPDATE' THEN\n"
                "    old_r := korvell_operator_role(OLD.yhbm);\n"
                "    IF old_r <> r AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = old_r) THEN\n"
                "      EXECUTE format('ALTER ROLE %I RENAME TO %I', old_r, r);\n"
                "    END IF;\n"
                "  END IF;\n"
                "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN\n"
                "    EXECUTE format('CREATE ROLE %I LOGIN IN ROLE %I', r, " +
                quoteLiteral(roles.base()) +
                ");\n"
                "  END IF;\n"
                "  IF NEW.yhmm LIKE 'SCRAM-SHA-256$%' THEN\n"
                "    EXECUTE format('ALTER ROLE %I PASSWORD %L', r, NEW.yhmm);\n"
                "    NEW.yhmm := " +
                quoteLiteral(kMustChangePassword) +
                ";\n"
                "  ELSIF COALESCE(NEW.yhmm, '') <> " +
                quoteLiteral(kMustChangePassword) +
                " THEN\n"
                "    NEW.yhmm := '';\n"
                "  END IF;\n"
                "  RETURN NEW;\n"
                "END\n"
                "$fn$");
    s.push_back("DROP TRIGGER IF EXISTS korvell_yhb_role ON yhb");
    s.push_back(
        "CREATE TRIGGER korvell_yhb_role BEFORE INSERT OR UPDATE OR DELETE ON yhb "
        "FOR EACH ROW EXECUTE FUNCTION korvell_yhb_role()");

    // A ticked right is the operator role's membership of the right's group role.
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_sync_right(code text, right_id text) RETURNS void "
        "LANGUAGE plpgsql" +
        definer(schemaName) +
        "AS $fn$\n"
        "DECLARE u text := korvell_operator_role(code); g text := " +
        groupPrefix +
        " || right_id;\n"
        "BEGIN\n"
        "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = u)\n"
        "     OR NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g)\n"
        "     -- Only a right of the catalogue: never the owner or base role by another name.\n"
        "     OR NOT EXISTS (SELECT 1 FROM qxml WHERE qxid = right_id) THEN\n"
        "    RETURN;\n"
        "  END IF;\n"
        "  IF EXISTS (SELECT 1 FROM yhqx WHERE yhid = code AND qxid = right_id AND sfqx = 1) THEN\n"
        "    IF NOT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles a ON a.oid = m.roleid\n"
        "                   JOIN pg_roles b ON b.oid = m.member\n"
        "                   WHERE a.rolname = g AND b.rolname = u) THEN\n"
        "      EXECUTE format('GRANT %I TO %I', g, u);\n"
        "    END IF;\n"
        "  ELSIF EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles a ON a.oid = m.roleid\n"
        "                JOIN pg_roles b ON b.oid = m.member\n"
        "                WHERE a.rolname = g AND b.rolname = u) THEN\n"
        "    EXECUTE format('REVOKE %I FROM %I', g, u);\n"
        "  END IF;\n"
        "END\n"
        "$fn$");
    s.push_back(
        "CREATE OR REPLACE FUNCTION korvell_yhqx_grant() RETURNS trigger LANGUAGE plpgsql" +
        definer(schemaName) +
        "AS $fn$\n"
        "BEGIN\n"
        "  IF TG_OP <> 'INSERT' THEN PERFORM korvell_sync_right(OLD.yhid, OLD.qxid); END IF;\n"
        "  IF TG_OP <> 'DELETE' THEN PERFORM korvell_sync_right(NEW.yhid, NEW.qxid); END IF;\n"
        "  RETURN NULL;\n"
        "END\n"
        "$fn$");
    s.push_back("DROP TRIGGER IF EXISTS korvell_yhqx_grant ON yhqx");
    s.push_back(
        "CREATE TRIGGER korvell_yhqx_grant AFTER INSERT OR UPDATE OR DELETE ON yhqx "
        "FOR EACH ROW EXECUTE FUNCTION korvell_yhqx_grant()");

    // 录入人 and 制单人: the session's operator, whatever the statement says. It runs with the
    // caller's rights, so that the owner (a copy, a restore, the demonstration data) writes the
    // names it brings; a session of no operator of this database does too.
    for (const char* column : {"lrr", "zdr"}) {
        const std::string c = column;
        s.push_back("CREATE OR REPLACE FUNCTION korvell_entered_by_" + c +
                    "() RETURNS trigger LANGUAGE plpgsql SET search_path = " + schema +
                    ", pg_temp AS $fn$\n"
                    "DECLARE who text;\n"
                    "BEGIN\n"
                    "  IF current_user::text = " +
                    quoteLiteral(roles.owner()) +
                    " THEN RETURN NEW; END IF;\n"
                    "  IF TG_OP = 'UPDATE' AND NEW." +
                    c + " IS NOT DISTINCT FROM OLD." + c +
                    " THEN RETURN NEW; END IF;\n"
                    "  who := korvell_session_operator_name();\n"
                    "  IF who IS NOT NULL OR korvell_session_operator() IS NOT NULL THEN\n"
                    "    NEW." +
                    c +
                    " := who;\n"
                    "  END IF;\n"
                    "  RETURN NEW;\n"
                    "END\n"
                    "$fn$");
    }
    for (const EnteredBy& e : kEnteredBy) {
        const std::string name = std::string("korvell_") + e.table + "_" + e.column;
        s.push_back("DROP TRIGGER IF EXISTS " + name + " ON " + e.table);
        s.push_back("CREATE TRIGGER " + name + " BEFORE INSERT OR UPDATE OF " + e.column + " ON " +
                    e.table + " FOR EACH ROW EXECUTE FUNCTION korvell_entered_by_" + e.column +
                    "()");
    }

    // The marks' triggers write the orders and entries other rights' screens own.
    for (const std::string& f : markTriggerFunctions())
        s.push_back("ALTER FUNCTION " + f + "()" + definer(schemaName));

    // Views read and write with the caller's rights: the tables beneath decide.
    s.push_back(
        "DO $do$\n"
        "DECLARE r record;\n"
        "BEGIN\n"
        "  FOR r IN SELECT viewname FROM pg_views WHERE schemaname = current_schema() LOOP\n"
        "    EXECUTE format('ALTER VIEW %I SET (security_invoker = true)', r.viewname);\n"
        "    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I TO %I', r.viewname, " +
        quoteLiteral(roles.base()) +
        ");\n"
        "  END LOOP;\n"
        "END\n"
        "$do$");

    // Tables: every operator reads (yhb without its password column); each right writes its own.
    s.push_back("REVOKE ALL ON ALL TABLES IN SCHEMA " + schema + " FROM PUBLIC");
    s.push_back(
        "DO $do$\n"
        "DECLARE r record;\n"
        "BEGIN\n"
        "  FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = current_schema() LOOP\n"
        "    IF r.tablename <> 'yhb' THEN\n"
        "      EXECUTE format('GRANT SELECT ON %I TO %I', r.tablename, " +
        quoteLiteral(roles.base()) +
        ");\n"
        "    END IF;\n"
        "  END LOOP;\n"
        "END\n"
        "$do$");
    s.push_back("REVOKE ALL ON yhb FROM " + base);
    s.push_back("GRANT SELECT (id, yhbm, yhxm) ON yhb TO " + base);
    s.push_back("GRANT USAGE ON ALL SEQUENCES IN SCHEMA " + schema + " TO " + base);
    for (const RightPrivileges& p : rightPrivileges()) {
        const std::string group = quoteNativeIdent(roles.right(p.qxid));
        for (const char* write : p.writes) {
            const std::string w = write;
            const std::size_t open = w.find('(');
            if (open == std::string::npos) {
                s.push_back("GRANT SELECT, INSERT, UPDATE, DELETE ON " + w + " TO " + group);
            } else {
                s.push_back("GRANT UPDATE " + w.substr(open) + " ON " + w.substr(0, open) + " TO " +
                            group);
            }
        }
    }

    // Functions: the dialect's helpers are everyone's; the ones that act for the server are
    // reached only through the triggers and these few entry points.
    s.push_back("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA " + schema + " FROM PUBLIC");
    s.push_back("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA " + schema + " TO " + base);
    s.push_back("REVOKE ALL ON FUNCTION korvell_sync_right(text, text) FROM " + base);

    // Scratch tables an earlier build kept in the shared schema: they are each session's own now.
    s.push_back(
        "DO $do$\n"
        "DECLARE r record;\n"
        "BEGIN\n"
        "  FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = current_schema()\n"
        "           AND tablename LIKE 'tmp\\_%' LOOP\n"
        "    EXECUTE format('DROP TABLE %I', r.tablename);\n"
        "  END LOOP;\n"
        "END\n"
        "$do$");

    // Operators already in the table get their roles (without a password) and the groups of
    // the rights ticked for them.
    s.push_back(
        "DO $do$\n"
        "DECLARE r record;\n"
        "BEGIN\n"
        "  FOR r IN SELECT yhbm FROM yhb LOOP\n"
        "    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = korvell_operator_role(r.yhbm)) "
        "THEN\n"
        "      EXECUTE format('CREATE ROLE %I LOGIN IN ROLE %I', korvell_operator_role(r.yhbm), " +
        quoteLiteral(roles.base()) +
        ");\n"
        "    END IF;\n"
        "  END LOOP;\n"
        "  FOR r IN SELECT DISTINCT yhid, qxid FROM yhqx LOOP\n"
        "    PERFORM korvell_sync_right(r.yhid, r.qxid);\n"
        "  END LOOP;\n"
        "END\n"
        "$do$");
    return s;
}

void secureSchema(db::Connection& conn, const RoleNames& roles) {
    const std::string schemaName = currentSchema(conn);
    db::Transaction tx(conn);
    for (const std::string& sql : secureSchemaStatements(roles, schemaName)) conn.execNative(sql);
    tx.commit();
    conn.invalidateSchema();
}

void handSchemaToOwner(db::Connection& conn, const RoleNames& roles) {
    const std::string owner = quoteLiteral(roles.owner());
    db::Transaction tx(conn);
    // Sequences of identity columns go with their tables.
    conn.execNative(
        "DO $do$\n"
        "DECLARE r record;\n"
        "BEGIN\n"
        "  FOR r IN SELECT c.relname, c.relkind FROM pg_class c\n"
        "           JOIN pg_namespace n ON n.oid = c.relnamespace\n"
        "           WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'm')\n"
        "           ORDER BY c.relkind DESC LOOP\n"
        "    EXECUTE format(CASE r.relkind WHEN 'r' THEN 'ALTER TABLE %I OWNER TO %I'\n"
        "                   WHEN 'v' THEN 'ALTER VIEW %I OWNER TO %I'\n"
        "                   ELSE 'ALTER MATERIALIZED VIEW %I OWNER TO %I' END, r.relname, " +
        owner +
        ");\n"
        "  END LOOP;\n"
        "  FOR r IN SELECT p.oid::regprocedure AS f FROM pg_proc p\n"
        "           JOIN pg_namespace n ON n.oid = p.pronamespace\n"
        "           WHERE n.nspname = current_schema() LOOP\n"
        "    EXECUTE format('ALTER ROUTINE %s OWNER TO %I', r.f, " +
        owner +
        ");\n"
        "  END LOOP;\n"
        "END\n"
        "$do$");
    tx.commit();
}

bool operatorRolesEnabled(db::Connection& conn) {
    if (conn.backend() != db::Backend::PostgreSQL) return false;
    return conn.execNative("SELECT to_regproc('korvell_session_operator') IS NOT NULL")
        .at(0, 0)
        .asBool();
}

void setOperatorPassword(db::Connection& conn, const std::string& code,
                         const std::string& verifier) {
    db::ResultSet r = conn.execNative("UPDATE yhb SET yhmm = " + quoteLiteral(verifier) +
                                      " WHERE lower(yhbm) = lower(" + quoteLiteral(code) + ")");
    if (r.affected != 1) throw db::DbError("操作员 " + code + " 不存在");
}

void setOwnPassword(db::Connection& conn, const std::string& verifier) {
    conn.execNative("SELECT korvell_set_own_password(" + quoteLiteral(verifier) + ")");
}

bool mustChangeOwnPassword(db::Connection& conn) {
    return conn.execNative("SELECT korvell_must_change_password()").at(0, 0).asBool();
}

void dropRoles(db::Connection& conn, const RoleNames& roles) {
    db::ResultSet r =
        conn.execNative("SELECT rolname FROM pg_roles WHERE left(rolname, " +
                        std::to_string(roles.prefix.size() + 1) + ") IN (" +
                        quoteLiteral(roles.prefix + "_") + ", " + quoteLiteral(roles.prefix + "#") +
                        ") ORDER BY (rolname = " + quoteLiteral(roles.owner()) +
                        "), (rolname LIKE " + quoteLiteral(roles.prefix + "#%") + "), rolname");
    for (std::size_t i = 0; i < r.rowCount(); ++i)
        conn.execNative("DROP ROLE IF EXISTS " + quoteNativeIdent(r.at(i, 0).asString()));
}

}  // namespace korvell::schema
