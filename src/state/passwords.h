#pragma once

#include <string>
#include <string_view>

namespace korvell::state {

// Operator passwords (yhb.yhmm) are stored as salted Argon2id hashes (libsodium's
// crypto_pwhash_str); empty text means "no password".

// The hash to store for plain; empty text for an empty password. std::runtime_error when the
// hash cannot be computed (out of memory).
std::string HashPassword(std::string_view plain);

// Whether typed matches stored: an empty stored value accepts only an empty typed password;
// anything else must be a hash of typed (a stored value that is no hash matches nothing).
bool VerifyPassword(std::string_view typed, std::string_view stored);

// Hashing costs about 64 MB and a good fraction of a second, which is right for a login and
// far too slow for test suites that set many passwords. Tests call this to hash with
// libsodium's minimum limits instead; the programs never do, and nothing outside them (no
// environment variable, no setting) can weaken their hashes. Verification reads the limits
// from the stored hash, so both kinds verify either way.
void useFastPasswordHashing(bool fast);

}  // namespace korvell::state
