// Base64: the standard alphabet with "=" padding and no line breaks, on OpenSSL's block coder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ludo::net {

class Base64 {
public:
    /// Encodes bytes as one line of padded Base64.
    static std::string encode(std::string_view bytes);
    /// Appends the encoding of `bytes` to `out` (saves a copy on hot paths).
    static void encodeAppend(std::string_view bytes, std::string& out);

    /// Decodes padded Base64. Anything else (a character outside the alphabet, white space, a length
    /// that is not a multiple of four, padding before the end) gives no value.
    static std::optional<std::string> decode(std::string_view text);
};

} // namespace ludo::net
