#pragma once

// A database on the PostgreSQL test server set up as an office's: the owner, base and group
// roles, the schema made as the owner, every operator a login role of his own with a password.
// Roles are server-wide, so every name begins with this process's test schema name (the role
// prefix); test processes running side by side never share one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/quoting.h"
#include "schema/integrity.h"
#include "schema/roles.h"
#include "schema/schema.h"
#include "support/test_db.h"

namespace korvell::test {

inline constexpr const char* kAdminPassword = "admin-pw 1";

// The test server's conninfo words (host, port, dbname, user, password).
inline std::map<std::string, std::string> testServerWords() {
    std::map<std::string, std::string> kv;
    const char* env = std::getenv("KORVELL_TEST_PG");
    std::istringstream words(env ? env : "");
    for (std::string w; words >> w;)
        if (auto eq = w.find('='); eq != std::string::npos) kv[w.substr(0, eq)] = w.substr(eq + 1);
    return kv;
}

// host:port of the test server.
inline std::string testServerAddress() {
    auto kv = testServerWords();
    return (kv.count("host") ? kv["host"] : "127.0.0.1") + ":" +
           (kv.count("port") ? kv["port"] : "5432");
}

class RoleServer {
  public:
    // Sets everything up through the test role (which may create roles), as setup-roles and
    // init do: roles first, then the schema as the owner.
    RoleServer() : roles{pgSchemaName()} {
        owned_ = openFresh(db::Backend::PostgreSQL, false);
        setup = owned_.get();
        schema::dropRoles(*setup, roles);
        setupRoles();
        setup->execNative("SET ROLE " + db::quoteNativeIdent(roles.owner()));
        schema::createSchema(*setup);
        EXPECT_EQ(schema::addIntegrity(*setup), std::vector<std::string>{});
        schema::secureSchema(*setup, roles);
        setup->execNative("RESET ROLE");
    }
    // Turns the schema a test fixture made on conn (as the test role, with its rows) into an
    // office's, as upgrade does with a database made by an earlier build.
    explicit RoleServer(db::Connection& conn) : roles{pgSchemaName()}, setup(&conn) {
        schema::dropRoles(*setup, roles);
        setupRoles();
        schema::handSchemaToOwner(*setup, roles);
        setup->execNative("SET ROLE " + db::quoteNativeIdent(roles.owner()));
        EXPECT_EQ(schema::addIntegrity(*setup), std::vector<std::string>{});
        schema::secureSchema(*setup, roles);
        setup->execNative("RESET ROLE");
    }
    // A converted fixture's schema is the fixture's to drop; then dropRolesOf.
    ~RoleServer() {
        try {
            setup->execNative("RESET ROLE");
            if (owned_) {
                setup->execNative("SET search_path TO public");
                setup->execNative("DROP SCHEMA IF EXISTS " + pgSchemaName() + " CASCADE");
                schema::dropRoles(*setup, roles);
            }
        } catch (const std::exception&) {
        }
    }
    // For a fixture that converted its own schema: after the schema is gone.
    static void dropRolesOf(db::Connection& conn) {
        try {
            conn.execNative("RESET ROLE");
            schema::dropRoles(conn, schema::RoleNames{pgSchemaName()});
        } catch (const std::exception&) {
        }
    }

    // The conninfo of the test database as the operator's own role.
    std::string conninfo(const std::string& code, const std::string& password) const {
        auto kv = testServerWords();
        std::string out;
        for (const char* k : {"host", "port", "dbname"})
            if (kv.count(k)) out += std::string(k) + "=" + kv[k] + " ";
        out += "user=" + db::quoteLiteral(roles.operatorRole(code)) +
               " password=" + db::quoteLiteral(password);
        return out;
    }

    // A session as the operator, in the test schema.
    std::unique_ptr<db::Connection> login(const std::string& code,
                                          const std::string& password) const {
        auto c = db::Connection::openPostgres(conninfo(code, password));
        c->execNative("SET search_path TO " + pgSchemaName());
        return c;
    }
    std::unique_ptr<db::Connection> admin() const { return login("admin", kAdminPassword); }

    // Adds an operator as 权限设置 does (row, rights list as 初始权限 makes it, the given rights
    // ticked) through admin's session, and gives him a password (not a one-time one).
    void addOperator(const std::string& code, const std::string& name,
                     const std::vector<std::string>& rights, const std::string& password) {
        auto a = admin();
        a->execNative("INSERT INTO yhb (yhbm, yhxm, yhmm) VALUES (" + db::quoteLiteral(code) +
                      ", " + db::quoteLiteral(name) + ", '')");
        a->execNative("INSERT INTO yhqx (yhid, qxid, sfqx) SELECT " + db::quoteLiteral(code) +
                      ", qxid, 0 FROM yhqx WHERE yhid = 'admin' AND qxid NOT LIKE '0%'");
        for (const std::string& r : rights) tick(*a, code, r, true);
        schema::setOperatorPassword(*a, code,
                                    a->passwordVerifier(password, roles.operatorRole(code)));
        // The operator sets his own, so that the one-time mark goes.
        auto own = login(code, password);
        schema::setOwnPassword(*own, own->passwordVerifier(password, roles.operatorRole(code)));
    }

    static void tick(db::Connection& conn, const std::string& code, const std::string& qxid,
                     bool on) {
        db::ResultSet r = conn.execNative("UPDATE yhqx SET sfqx = " + std::string(on ? "1" : "0") +
                                          " WHERE yhid = " + db::quoteLiteral(code) +
                                          " AND qxid = " + db::quoteLiteral(qxid));
        if (r.affected == 0)
            conn.execNative("INSERT INTO yhqx (yhid, qxid, sfqx) VALUES (" +
                            db::quoteLiteral(code) + ", " + db::quoteLiteral(qxid) + ", " +
                            (on ? "1" : "0") + ")");
    }

    schema::RoleNames roles;
    db::Connection* setup = nullptr;  // the test role's session

  private:
    void setupRoles() {
        schema::setupRoles(*setup, roles,
                           setup->passwordVerifier(kAdminPassword, roles.operatorRole("admin")),
                           false);
    }
    std::unique_ptr<db::Connection> owned_;
};

// The SQLSTATE a statement fails with, or "" when it runs.
inline std::string stateOf(db::Connection& conn, const std::string& sql) {
    try {
        conn.execNative(sql);
        return "";
    } catch (const db::DbError& e) {
        return e.sqlState().empty() ? std::string("error: ") + e.what() : e.sqlState();
    }
}

inline bool testServerConfigured() {
    const char* env = std::getenv("KORVELL_TEST_PG");
    return env && *env;
}

}  // namespace korvell::test
