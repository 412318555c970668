#include "state/passwords.h"

#include <sodium.h>

#include <atomic>
#include <cstdint>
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

std::string OneTimePassword() {
    initSodium();
    static constexpr char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string out;
    for (int i = 0; i < 10; ++i)
        out += kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(sizeof kAlphabet - 1))];
    return out;
}

bool IsPasswordHash(std::string_view stored) {
    // crypto_pwhash_str writes "$argon2id$"; older libsodium releases wrote "$argon2i$".
    return stored.size() < crypto_pwhash_STRBYTES &&
           (stored.starts_with(crypto_pwhash_argon2id_STRPREFIX) ||
            stored.starts_with(crypto_pwhash_argon2i_STRPREFIX));
}

bool VerifyPassword(std::string_view typed, std::string_view stored) {
    if (stored.empty()) return typed.empty();
    initSodium();
    if (!IsPasswordHash(stored)) {
        // In the clear: compared in constant time, so the time taken tells nothing.
        return typed.size() == stored.size() &&
               sodium_memcmp(typed.data(), stored.data(), stored.size()) == 0;
    }
    char hash[crypto_pwhash_STRBYTES] = {};
    std::memcpy(hash, stored.data(), stored.size());
    return crypto_pwhash_str_verify(hash, typed.data(), typed.size()) == 0;
}

}  // namespace korvell::state
