/*
 * Hashes text in one OpenSSL call and spells out the digest in hexadecimal.
 */
#include "model/Encrypt.hpp"

#include <openssl/evp.h>

namespace LudoGame {

std::string Encrypt::sha256_hash(std::string_view value) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(value.data(), value.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // SHA-256 yields 32 bytes, hence 64 digits.
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first, so byte 0xa5 becomes "a5".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0f];
    }
    return out;
}

} // namespace LudoGame
