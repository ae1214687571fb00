// CryptoUtils: the cipher step of the payload transforms, AES-128-CBC with PKCS#7 padding.
//
// Key and initialisation vector are both the first 16 UTF-8 bytes of the key text, zero-filled, so
// every message starts from the same vector and equal texts give equal cipher texts (what the game
// server expects).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ludo::net {

class CryptoUtils {
public:
    /// The configured block cipher: AES-128-CBC, PKCS#7, key = IV = the 16-byte array.
    struct Rijndael {
        std::array<std::uint8_t, 16> key{};
        std::array<std::uint8_t, 16> iv{};
    };

    explicit CryptoUtils(std::string_view secretKey);

    static Rijndael GetRijndaelManaged(std::string_view secretKey);

    /// Base64 of the enciphered UTF-8 bytes of `plainText`.
    std::string Encrypt(std::string_view plainText) const;
    /// The deciphered bytes of Base64 `encryptedText`; no value when the text is not Base64 or the
    /// padding is wrong after deciphering.
    std::optional<std::string> Decrypt(std::string_view encryptedText) const;

    static std::string Encrypt(std::string_view plainBytes, const Rijndael& rijndaelManaged);
    static std::optional<std::string> Decrypt(std::string_view encryptedData,
                                              const Rijndael& rijndaelManaged);

    const Rijndael& rijndaelManaged() const { return rijndaelManaged_; }

private:
    Rijndael rijndaelManaged_;
};

} // namespace ludo::net
