// WireCodec: the payload transforms of the game-server protocol as the server applies them: outgoing
// JSON is gzip-compressed and Base64-encoded, then enciphered and Base64-encoded again; incoming
// frames go the other way. Frames are a 4-byte big-endian length followed by the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "net/CryptoUtils.hpp"

namespace ludo::server {

class WireCodec {
public:
    /// Largest decompressed message accepted from a client.
    static constexpr std::size_t kMaxPlainBytes = 1u << 20;

    explicit WireCodec(std::string_view key);

    /// The wire text of a plain JSON text.
    std::string encode(std::string_view plain) const;
    /// The plain text of a received payload; no value (and `error` set) when any step fails.
    std::optional<std::string> decode(std::string_view wire, std::string* error = nullptr) const;

    /// {"_URI": command, "param": param} as compact JSON.
    static std::string messageText(std::string_view command, const boost::json::object& param);
    /// A whole frame: the length prefix and the encoded message.
    std::string frame(std::string_view command, const boost::json::object& param) const;
    static std::string lengthPrefix(std::uint32_t length);

private:
    net::CryptoUtils crypto_;
};

} // namespace ludo::server
