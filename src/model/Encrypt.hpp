// The text digest behind the HTTP request hash.
#pragma once

#include <string>
#include <string_view>

namespace LudoGame {

class Encrypt {
public:
    /// SHA-256 of the bytes of `value` (UTF-8 text) as 64 lower-case hexadecimal digits. Empty only if
    /// the crypto library fails, which a caller can tell from any real digest.
    static std::string sha256_hash(std::string_view value);
};

} // namespace LudoGame
