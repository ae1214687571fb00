/*
 * Issues reset codes for password accounts and checks codes typed back. request() hands only a
 * digest and an expiry time to the database; matches() digests the typed code the same way and
 * compares the two texts, so both must go through digest().
 */
#include "server/PasswordReset.hpp"

#include <ctime>

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "server/PasswordHasher.hpp"
#include "server/RequestHash.hpp"

namespace ludo::server::PasswordReset {

namespace {
// Stored as a digest, so the database alone does not hand out live codes.
std::string digest(std::string_view code) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(code.data(), code.size(), out, &n, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        hex += kHex[out[i] >> 4];
        hex += kHex[out[i] & 15];
    }
    return hex;
}
} // namespace

void request(Database& db, const std::string& email) {
    const auto a = db.accountByUserName(email);
    // Social accounts have no password to reset.
    if (!a || a->passwordHash.empty()) return;
    // Five bytes become ten lower-case hex characters. The digest covers the exact text, so a code
    // typed in upper case does not match.
    const std::string code = PasswordHasher::randomHex(5);
    // The expiry is an absolute time in Unix seconds, 1800 after now.
    db.storePasswordReset(a->id, digest(code), static_cast<std::int64_t>(std::time(nullptr)) + kCodeSeconds);
    spdlog::info("password reset for {}: reset code {}", a->userName, code);
}

bool matches(Database& db, std::int64_t userId, std::string_view code) {
    if (code.empty()) return false;
    const auto stored = db.passwordReset(userId);
    return stored && RequestHash::same(digest(code), *stored);
}

} // namespace ludo::server::PasswordReset
