// PasswordHasher: salted PBKDF2-HMAC-SHA256 for stored passwords, and random access tokens.
#pragma once

#include <string>
#include <string_view>

namespace ludo::server {

class PasswordHasher {
public:
    /// Iterations of a newly stored hash; stored alongside it, so raising it later keeps old hashes valid.
    static constexpr int kIterations = 120000;

    /// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh 16-byte salt.
    static std::string hash(std::string_view password, int iterations = kIterations);
    /// Whether `password` matches a text made by hash(); compares in constant time.
    static bool verify(std::string_view password, std::string_view stored);
    /// `bytes` random bytes (RAND_bytes) as lower-case hex.
    static std::string randomHex(std::size_t bytes);
    /// A random decimal code of `digits` digits (one-time codes).
    static std::string randomDigits(std::size_t digits);
    /// A random text of `length` characters drawn evenly from `alphabet` (at most 256 characters).
    static std::string randomCode(std::size_t length, std::string_view alphabet);
};

} // namespace ludo::server
