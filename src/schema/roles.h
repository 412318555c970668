#pragma once

// The server's own guard on a shared PostgreSQL database: an owner role that logs in for no one
// owns every object; one group role per right of the catalogue holds the table privileges of
// that right's screens; a base role holds what every operator reads; each operator logs in as a
// role of his own, member of the base role and of the group roles of his ticked rights.
//
// Role names are server-wide, so each begins with a prefix naming the database ("wqdata" for
// the program's database): "wqdata#owner", "wqdata#base", "wqdata#2001" for the groups (no
// operator's role can be spelt so) and "wqdata_" + the operator's code in lower case for an
// operator ("wqdata_admin").

#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace korvell::schema {

// The prefix of the program's own database.
inline constexpr const char* kDatabaseRolePrefix = "wqdata";

struct RoleNames {
    std::string prefix;

    std::string owner() const { return prefix + "#owner"; }
    std::string base() const { return prefix + "#base"; }
    std::string right(std::string_view qxid) const { return prefix + "#" + std::string(qxid); }
    // ASCII letters lowered only, exactly as the server's korvell_operator_role() does.
    std::string operatorRole(std::string_view code) const;
};

// What one right's screens write: INSERT, UPDATE and DELETE on these tables (every operator
// reads every table but yhb's password column through the base role). See right_privileges.cpp.
struct RightPrivileges {
    const char* qxid;
    std::vector<const char*> writes;
};
const std::vector<RightPrivileges>& rightPrivileges();

// The statements that create the owner, base and group roles and the administrator's login
// role (password: a SCRAM verifier), and hand the schema to the owner. Run once by a superuser
// or a role that may create roles (which becomes a member of the owner, so that it can act as
// it). withDatabase: also takes CONNECT and TEMP on the database from PUBLIC and gives them to
// the base role (not for a test schema inside a shared test database).
std::vector<std::string> setupRoleStatements(const RoleNames& roles, const std::string& schemaName,
                                             const std::string& databaseName,
                                             const std::string& adminVerifier, bool withDatabase);
void setupRoles(db::Connection& conn, const RoleNames& roles, const std::string& adminVerifier,
                bool withDatabase);

// Whether the owner role of roles exists on the server.
bool ownerRoleExists(db::Connection& conn, const RoleNames& roles);

// Hands every table, view and function of the current schema to the owner role (a database an
// earlier build made as a role of its own). Run by that role, a member of the owner.
void handSchemaToOwner(db::Connection& conn, const RoleNames& roles);

// Run as the owner (SET ROLE) over a schema createSchema made: the security functions and
// triggers, views with the caller's rights, the grants of every table, a login role for every
// operator without one (no password: he cannot log in until one is set) and the group roles of
// every ticked right granted. Idempotent.
std::vector<std::string> secureSchemaStatements(const RoleNames& roles,
                                                const std::string& schemaName);
void secureSchema(db::Connection& conn, const RoleNames& roles);

// Whether the database the connection is on keeps operators as roles (secureSchema ran).
bool operatorRolesEnabled(db::Connection& conn);

// The marker in yhb.yhmm of an operator whose password was set by an administrator and must be
// changed at the next login.
inline constexpr const char* kMustChangePassword = "须改密码";

// Sets an operator's password as an administrator (a holder of 权限设置): a one-time password
// the operator changes at his next login. verifier: a SCRAM verifier.
void setOperatorPassword(db::Connection& conn, const std::string& code,
                         const std::string& verifier);
// The session's operator sets his own password (and clears the one-time marker).
void setOwnPassword(db::Connection& conn, const std::string& verifier);
// Whether the session's operator logs in with a one-time password.
bool mustChangeOwnPassword(db::Connection& conn);

// Drops every role whose name begins with the prefix (for tests).
void dropRoles(db::Connection& conn, const RoleNames& roles);

}  // namespace korvell::schema
