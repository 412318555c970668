/*
 * Turns passwords into libsodium hash strings and checks typed passwords against them. Each
 * direction settles the empty password first and initialises the library before using it. One
 * atomic flag selects the cost of new hashes.
 */
#include "state/passwords.h"

#include <sodium.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace korvell::state {

namespace {

// Only a test switches it on; the programs never read it from anywhere else.
std::atomic<bool> g_fast{false};

void initSodium() {
    // The static runs sodium_init once, even with several threads; a failed result is kept, so
    // later calls throw too.
    static const int rc = sodium_init();  // 0 first time, 1 when already done
    if (rc < 0) throw std::runtime_error("libsodium could not be initialised");
}

bool fastHashing() {
    return g_fast.load();
}

}  // namespace

void useFastPasswordHashing(bool fast) {
    g_fast.store(fast);
}

std::string HashPassword(std::string_view plain) {
    if (plain.empty()) return {};
    initSodium();
    const bool fast = fastHashing();
    const unsigned long long ops =
        fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.data(), plain.size(), ops, mem) != 0) {
        throw std::runtime_error("password hashing failed (out of memory)");
    }
    return std::string(out);
}

bool VerifyPassword(std::string_view typed, std::string_view stored) {
    if (stored.empty()) return typed.empty();
    // Leaves room for the terminating zero and keeps the copy below inside the buffer.
    if (stored.size() >= crypto_pwhash_STRBYTES) return false;
    initSodium();
    // The zero fill ends the copied text, which need not be terminated in stored.
    char hash[crypto_pwhash_STRBYTES] = {};
    std::memcpy(hash, stored.data(), stored.size());
    return crypto_pwhash_str_verify(hash, typed.data(), typed.size()) == 0;
}

}  // namespace korvell::state
