// libFuzzer target over the game-server receive path: bytes -> frames -> payload transforms ->
// JSON -> event -> callbacks. No socket: the bytes are fed to the pump's read step.
//
// The first byte picks how far in the input reaches:
//   0: a raw stream under both transforms (mostly fails the decipher step);
//   1: the rest is cut into frames whose payloads are enciphered and compressed here first, so
//      the gzip, Base64 and JSON layers and the dispatch see the fuzzer's bytes;
//   2: a raw stream with the transforms off (JSON straight off the frames).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.hpp"
#include "net/CryptoUtils.hpp"
#include "net/GZipUtils.hpp"
#include "net/PvArray.hpp"
#include "net/PvServer.hpp"

namespace {

using ludo::net::PvEvent;
using ludo::net::PvServer;

constexpr const char* kKey = "FuzzKey-0123456789abcdefXYZ";

// Touches what a screen would: the text, members and arrays of every event.
void attach(PvServer& s, std::size_t& seen) {
    const std::string_view names[] = {PvEvent::LOGIN,           PvEvent::LOGIN_ERROR, PvEvent::REGISTER,
                                      PvEvent::REGISTER_ERROR,  PvEvent::LOGOUT,      PvEvent::CONNECTION,
                                      PvEvent::CONNECTION_LOST, PvEvent::PING_PONG,   PvEvent::ROOM_JOIN,
                                      PvEvent::ROOM_LEAVE,      PvEvent::RESPONSE};
    for (auto n : names) {
        s.addEvent(n, [&seen](const PvEvent& e) {
            seen += e.Command.size() + e.Data().ToString().size();
            seen += static_cast<std::size_t>(e.Data().GetInt("status") & 1);
            seen += e.Data().GetUtfString("message").size();
            seen += e.Data().GetPvArray("rooms").size();
        });
    }
}

// Feeds `bytes` through the read step in pieces whose sizes come from the input itself.
void feed(PvServer& s, std::string_view bytes) {
    std::size_t pos = 0;
    std::size_t rounds = 0;
    while (pos < bytes.size() && rounds++ < 100000) {
        const std::size_t step = 1 + static_cast<unsigned char>(bytes[pos]) % 97;
        s.readStep([&](char* into, std::size_t want) -> std::size_t {
            const std::size_t n = std::min({want, step, bytes.size() - pos});
            std::copy_n(bytes.data() + pos, n, into);
            pos += n;
            return n;
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludo::engine::Log::setEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int mode = data[0] % 3;
    std::size_t seen = 0;
    PvServer s(mode != 2, mode != 2, kKey, PvServer::Pump::Manual);
    s.setLimits({.maxFrameBytes = 1u << 20, .maxMessageBytes = 1u << 20});
    attach(s, seen);
    if (mode == 1) {
        // Payloads separated by 0xff bytes, each made into a well-formed wire text.
        std::string stream;
        std::size_t start = 0;
        while (start <= in.size()) {
            std::size_t end = in.find('\xff', start);
            if (end == std::string_view::npos) end = in.size();
            const std::string wire = s.encodeOutgoing(in.substr(start, end - start));
            stream += PvServer::IntToBytes(static_cast<std::uint32_t>(wire.size())) + wire;
            start = end + 1;
        }
        feed(s, stream);
    } else {
        feed(s, in);
    }
    return seen == SIZE_MAX ? 1 : 0;
}
