// WireDump: reads a stream of length-prefixed frames for `ludo-wire unframe` and `ludo-wire dump`,
// apart from the command line so that the fuzz target drives the same code on any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "net/CryptoUtils.hpp"

namespace ludo::tools {

class WireDump {
public:
    /// The payload transforms as the game server applies them, each of which may be off.
    struct Codec {
        bool gzip;
        bool encrypt;
        net::CryptoUtils crypto;

        std::string encode(std::string_view plain) const;
        /// The plain text of a payload; none (and `why` set) when a step fails.
        std::optional<std::string> decode(std::string_view wire, std::string& why) const;
    };

    /// Reads every frame of `data`. Without a codec each payload is written to `out` on its own
    /// line (unframe); with one, each message's command and parameters (dump), passwords and tokens
    /// masked unless `showSecrets`. Problems go to `err`. Returns the exit code: 0, 1 when the
    /// stream cannot be read to its end, 2 when some messages were dropped.
    static int run(std::string_view data, std::size_t maxFrame, const Codec* codec, bool showSecrets,
                   std::ostream& out, std::ostream& err);
};

} // namespace ludo::tools
