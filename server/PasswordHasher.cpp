/*
 * Turns passwords into self-describing hash texts, checks them, and draws random tokens and codes.
 * hash() joins scheme, iterations, salt and digest with '$'; verify() takes them apart and derives
 * again with the iterations and salt found there, so older texts still check after the default
 * changes. Every random byte comes through one helper that throws when the generator fails, so no
 * token is built from unfilled memory. Calls share no mutable state.
 */
#include "server/PasswordHasher.hpp"

#include <charconv>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace ludo::server {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string toHex(const unsigned char* data, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 0x0f]);
    }
    return out;
}

// Reads two digits at a time, in either case. The check on p matters for a pair like "4g":
// from_chars stops after the 4 without an error, and only the end position shows that a character
// was left over.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (ec != std::errc() || p != hex.data() + i + 2) return false;
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

void randomFill(unsigned char* into, std::size_t n) {
    if (RAND_bytes(into, static_cast<int>(n)) != 1) throw std::runtime_error("random generator failed");
}

// Always writes kHashBytes bytes, so `out` must have room for 32.
bool derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations,
            unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(kHashBytes), out) == 1;
}

} // namespace

std::string PasswordHasher::hash(std::string_view password, int iterations) {
    std::vector<unsigned char> salt(kSaltBytes);
    randomFill(salt.data(), salt.size());
    unsigned char out[kHashBytes];
    if (!derive(password, salt, iterations, out)) throw std::runtime_error("password hash failed");
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) +
           "$" + toHex(out, kHashBytes);
}

bool PasswordHasher::verify(std::string_view password, std::string_view stored) {
    // scheme$iterations$salt$hash
    std::string_view parts[4];
    // Only three separators are cut, so a surplus '$' stays in the last part and fails there as
    // hex.
    for (int i = 0; i < 3; ++i) {
        const auto sep = stored.find('$');
        if (sep == std::string_view::npos) return false;
        parts[i] = stored.substr(0, sep);
        stored.remove_prefix(sep + 1);
    }
    parts[3] = stored;
    if (parts[0] != kScheme) return false;
    int iterations = 0;
    auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The upper bound limits how much work one stored text can demand. The lower one also binds
    // hash(): a text made with fewer than 1000 iterations is never accepted here.
    if (ec != std::errc() || iterations < 1000 || iterations > 10000000) return false;
    std::vector<unsigned char> salt, expected;
    // The length must be settled before the comparison, which reads kHashBytes bytes from
    // `expected` whatever its size.
    if (!fromHex(parts[2], salt) || !fromHex(parts[3], expected) || expected.size() != kHashBytes)
        return false;
    unsigned char out[kHashBytes];
    if (!derive(password, salt, iterations, out)) return false;
    return CRYPTO_memcmp(out, expected.data(), kHashBytes) == 0;
}

std::string PasswordHasher::randomHex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randomFill(raw.data(), raw.size());
    return toHex(raw.data(), raw.size());
}

std::string PasswordHasher::randomDigits(std::size_t digits) {
    std::string out;
    while (out.size() < digits) {
        unsigned char b = 0;
        randomFill(&b, 1);
        // 250 values split evenly, 25 to a digit. A byte of 253 is drawn again; kept, it would
        // make 3 likelier than 9.
        if (b < 250) out.push_back(static_cast<char>('0' + b % 10)); // no modulo bias
    }
    return out;
}

std::string PasswordHasher::randomCode(std::size_t length, std::string_view alphabet) {
    // An empty alphabet would divide by zero below; one of 300 would make the limit 0, and the
    // loop would never end.
    if (alphabet.empty() || alphabet.size() > 256) throw std::invalid_argument("bad code alphabet");
    // Bytes at or above the largest multiple of the alphabet size are drawn again: no modulo bias.
    const unsigned limit = 256u - 256u % static_cast<unsigned>(alphabet.size());
    std::string out;
    while (out.size() < length) {
        unsigned char b = 0;
        randomFill(&b, 1);
        if (b < limit) out.push_back(alphabet[b % alphabet.size()]);
    }
    return out;
}

} // namespace ludo::server
