/*
 * Hashes scope and key to one number and has PostgreSQL hold an advisory lock on it; other
 * backends get only the transaction check.
 */
#include "db/key_lock.h"

#include <string>

#include "db/value.h"

namespace korvell::db {

std::int64_t keyLockId(std::string_view scope, std::string_view key) {
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](char c) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    };
    for (char c : scope) add(c);
    // The zero byte marks where scope ends: "ab" with "c" and "a" with "bc" feed different bytes.
    add('\0');
    for (char c : key) add(c);
    // Hashes above the signed maximum become negative, which bigint accepts.
    return static_cast<std::int64_t>(h);
}

// ("ab", "c") gives "2:abc", ("a", "bc") gives "1:abc".
std::string joinKey(std::string_view a, std::string_view b) {
    // The length first: "ab"+"c" and "a"+"bc" stay apart.
    return std::to_string(a.size()) + ':' + std::string(a) + std::string(b);
}

void lockKey(Connection& conn, std::string_view scope, std::string_view key) {
    if (conn.transactionDepth() == 0)
        throw DbError("a key lock needs an open transaction: it would be released at once");
    // Comes after the depth check, so a caller without a transaction fails on SQLite too.
    if (conn.backend() != Backend::PostgreSQL) return;
    const Value id(keyLockId(scope, key));
    // Blocks while another transaction holds the same number.
    conn.execNative(
        "select 1 from (select pg_advisory_xact_lock(" + conn.placeholder(1) + "::bigint)) l",
        std::span<const Value>(&id, 1));
}

}  // namespace korvell::db
