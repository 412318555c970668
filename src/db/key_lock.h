#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"

namespace korvell::db {

// Check-then-write across workstations.
//
// A screen that checks something and then writes on the strength of it (a code not taken
// yet, a category nobody files under, the next free order number, a rights list to rebuild)
// must not let another workstation slip in between. Every writer of the same key takes the
// same key lock first, inside its transaction; the second waits until the first has
// committed or rolled back, and its check then sees what the first wrote:
//
//     db::KeyLock lock(conn, "lcda", name);   // opens the transaction, then waits for the key
//     ... check (select), refuse or write ...
//     lock.commit();                          // the key is free again
//
// A writer already inside a db::Transaction calls lockKey(conn, scope, key) instead. The
// lock lasts until the outermost transaction ends; there is no unlocking early.
//
// What a key is: scope names the thing checked (by convention the table whose rows are
// checked, e.g. "khda" for a customer code, "xsdd.djh" for order numbers), key the value
// (parts joined with joinKey()). Letter case is ignored, so writers whose checks compare
// codes without regard to case meet on one key. Keys are hashed to 64 bits; a rare collision
// only makes two unrelated writers wait for each other.
//
// Deletes use the same key: a delete that is refused while rows refer to X takes X's key,
// and so does every writer that makes a row refer to X (a child category, a material filed
// under it, an order naming a customer). Take at most one key per transaction, or several
// always in the same order, so that two writers never wait for each other.
//
// PostgreSQL: a transaction-level advisory lock (pg_advisory_xact_lock). SQLite: every
// transaction begins IMMEDIATE and so already holds the one write lock of the file; the key
// adds nothing there.
void lockKey(Connection& conn, std::string_view scope, std::string_view key);

// The 64-bit number a key locks on PostgreSQL (FNV-1a of scope, a separator and the key with
// ASCII letters folded to lower case).
std::int64_t keyLockId(std::string_view scope, std::string_view key);

// Parts of a composite key (category and title, fabric and yarn) in one text that cannot
// be confused with another split of the same characters.
std::string joinKey(std::string_view a, std::string_view b);

// A transaction that holds the lock on one key from its start. Rolls back unless committed.
class KeyLock {
  public:
    KeyLock(Connection& conn, std::string_view scope, std::string_view key) : tx_(conn) {
        lockKey(conn, scope, key);
    }
    void commit() { tx_.commit(); }

  private:
    Transaction tx_;
};

}  // namespace korvell::db
