/*
 * Converts bytes to and from padded Base64 on top of OpenSSL's block functions. These take int
 * lengths, so both directions size the output first, fill it chunk by chunk and trim it to what
 * was written. Decoding is strict: line breaks, blanks and missing padding give std::nullopt.
 */
#include "net/Base64.hpp"

#include <algorithm>

#include <openssl/evp.h>

namespace ludo::net {
namespace {

bool inAlphabet(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// EVP_DecodeBlock is lenient (skips surrounding blanks, keeps padding bytes as zeros), so the text is
// checked here first and the padding taken off its result afterwards.
std::optional<std::size_t> paddingOf(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    // The last `pad` characters are left out, so '=' anywhere earlier is refused: "QQ==" gives 2,
    // "Q=Q=" fails.
    for (std::size_t i = 0; i + pad < text.size(); ++i) {
        if (!inAlphabet(static_cast<unsigned char>(text[i]))) return std::nullopt;
    }
    return pad;
}

} // namespace

void Base64::encodeAppend(std::string_view bytes, std::string& out) {
    const std::size_t start = out.size();
    // Four characters per started group of three: 5 bytes need 8. `bytes` must not point into
    // `out`, as this resize may move the buffer.
    out.resize(start + 4 * ((bytes.size() + 2) / 3));
    // EVP_EncodeBlock takes an int length; split large inputs on a multiple of 3.
    constexpr std::size_t chunk = 3u << 28;
    std::size_t done = 0;
    std::size_t pos = start;
    while (done < bytes.size()) {
        const std::size_t n = std::min(chunk, bytes.size() - done);
        // EVP_EncodeBlock also writes a terminating zero that its result doesn't count; after the
        // last chunk it lands on the string's own terminator.
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + pos),
                            reinterpret_cast<const unsigned char*>(bytes.data() + done), static_cast<int>(n));
        pos += static_cast<std::size_t>(written);
        done += n;
    }
    out.resize(pos);
}

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    encodeAppend(bytes, out);
    return out;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    const auto pad = paddingOf(text);
    if (!pad) return std::nullopt;
    std::string out;
    if (text.empty()) return out;
    out.resize(3 * (text.size() / 4));
    constexpr std::size_t chunk = 4u << 28;
    std::size_t done = 0;
    std::size_t pos = 0;
    while (done < text.size()) {
        const std::size_t n = std::min(chunk, text.size() - done);
        const int written =
            EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + pos),
                            reinterpret_cast<const unsigned char*>(text.data() + done), static_cast<int>(n));
        if (written < 0) return std::nullopt;
        pos += static_cast<std::size_t>(written);
        done += n;
    }
    // "QUI=" decodes to 3 bytes, the last a zero from the padding; removing it leaves "AB".
    out.resize(pos - *pad);
    return out;
}

} // namespace ludo::net
