#pragma once

// What the database itself keeps whole, whoever writes to it: the chain's references (an order's
// cells, review and route rows go with it; an order with a bill, plans, purchase entries,
// receipts, issues or reports, and a customer, supplier, material or category in use, is not
// deleted) and every stored quantity finite and within ±1e12. PostgreSQL: foreign keys and
// CHECK constraints (triggers for the master data, referred to by code as text); SQLite:
// triggers, which an existing file can be given.

#include <string>
#include <vector>

#include "db/connection.h"

namespace korvell::schema {

// The largest quantity a row may store, either sign.
inline constexpr double kQuantityLimit = 1e12;

// The statements that add the rules (DROP-then-CREATE where the backend allows, so that an
// upgrade can run them again).
std::vector<std::string> integrityStatements(db::Backend backend);

// The stored rows that break a rule, one line each ("xsdds id 7: order D-1 does not exist"),
// at most `limit` lines per rule. Empty: the rules can be added.
std::vector<std::string> integrityViolations(db::Connection& conn, int limit = 20);

// Whether the database has the rules already.
bool hasIntegrity(db::Connection& conn);

// The rules added to a database whose rows meet them, in one transaction; the violations
// (nothing changed) otherwise. A database of the program's tests, filled with rows of no order,
// is made without them: createSchema leaves them to init and upgrade.
std::vector<std::string> addIntegrity(db::Connection& conn);

}  // namespace korvell::schema
