/*
 * Turns text into AES-encrypted Base64 and back. The constructor derives key and vector once from
 * the key text. The one-argument methods use that stored setting and add the Base64 step around
 * the static two-argument ones, which work on raw bytes. Both directions end in one helper that
 * handles a whole message per call and keeps nothing between calls.
 */
#include "net/CryptoUtils.hpp"

#include <algorithm>
#include <climits>
#include <memory>

#include <openssl/evp.h>

#include "net/Base64.hpp"

namespace ludo::net {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

enum class Direction { Decrypt = 0, Encrypt = 1 };

// One whole message through a fresh context; PKCS#7 padding is OpenSSL's default.
std::optional<std::string> run(std::string_view in, const CryptoUtils::Rijndael& c, Direction dir) {
    // OpenSSL takes and reports lengths as int. The margin keeps both the input length and the
    // padded output length within that range.
    if (in.size() > static_cast<std::size_t>(INT_MAX) - 32) return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, c.key.data(), c.iv.data(),
                          static_cast<int>(dir)) != 1) {
        return std::nullopt;
    }
    std::string out;
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes become 16, and 16 bytes
    // become 32.
    out.resize(in.size() + 16);
    int n = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                         reinterpret_cast<const unsigned char*>(in.data()),
                         static_cast<int>(in.size())) != 1) {
        return std::nullopt;
    }
    int tail = 0;
    // The final step writes behind the first n bytes. Enciphering 20 bytes gives n = 16 and tail =
    // 16. When deciphering, this is where wrong padding or an incomplete block is noticed.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

} // namespace

CryptoUtils::CryptoUtils(std::string_view secretKey) : rijndaelManaged_(GetRijndaelManaged(secretKey)) {}

CryptoUtils::Rijndael CryptoUtils::GetRijndaelManaged(std::string_view secretKey) {
    // The key text is taken as UTF-8 already; longer keys are cut at 16 bytes, shorter ones zero-filled.
    Rijndael r;
    const std::size_t n = std::min<std::size_t>(16, secretKey.size());
    std::copy_n(reinterpret_cast<const std::uint8_t*>(secretKey.data()), n, r.key.begin());
    r.iv = r.key;
    return r;
}

std::string CryptoUtils::Encrypt(std::string_view plainBytes, const Rijndael& rijndaelManaged) {
    auto out = run(plainBytes, rijndaelManaged, Direction::Encrypt);
    // An empty result can only mean failure, since padding turns even an empty plain text into 16
    // bytes.
    return out ? std::move(*out) : std::string();
}

std::optional<std::string> CryptoUtils::Decrypt(std::string_view encryptedData,
                                                const Rijndael& rijndaelManaged) {
    return run(encryptedData, rijndaelManaged, Direction::Decrypt);
}

std::string CryptoUtils::Encrypt(std::string_view plainText) const {
    return Base64::encode(Encrypt(plainText, rijndaelManaged_));
}

std::optional<std::string> CryptoUtils::Decrypt(std::string_view encryptedText) const {
    const auto bytes = Base64::decode(encryptedText);
    if (!bytes) return std::nullopt;
    return Decrypt(*bytes, rijndaelManaged_);
}

} // namespace ludo::net
