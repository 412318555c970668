#pragma once

#include <string>
#include <string_view>

namespace korvell::state {

// Operator passwords (yhb.yhmm) are stored as salted Argon2id hashes (libsodium's
// crypto_pwhash_str); empty text means "no password".

// The hash to store for plain; empty text for an empty password. std::runtime_error when the
// hash cannot be computed (out of memory).
std::string HashPassword(std::string_view plain);

// Whether typed matches stored: an empty stored value accepts only an empty typed password; a
// hash must be a hash of typed; any other value is a password kept in the clear (data from an
// earlier installation, or set with SQL) and must equal typed exactly.
bool VerifyPassword(std::string_view typed, std::string_view stored);

// A password for an operator to log in once with and change at once: ten letters and digits
// that cannot be mistaken for each other when read out, from the system's random source.
std::string OneTimePassword();

// Whether stored is one of our hashes (as opposed to empty text or a password in the clear).
bool IsPasswordHash(std::string_view stored);
// A non-empty stored value that is no hash: it should be replaced by its hash.
inline bool IsPlainPassword(std::string_view stored) {
    return !stored.empty() && !IsPasswordHash(stored);
}

// Hashing costs about 64 MB and a good fraction of a second, which is right for a login and
// far too slow for test suites that set many passwords. Tests call this to hash with
// libsodium's minimum limits instead; the programs never do, and nothing outside them (no
// environment variable, no setting) can weaken their hashes. Verification reads the limits
// from the stored hash, so both kinds verify either way.
void useFastPasswordHashing(bool fast);

}  // namespace korvell::state
