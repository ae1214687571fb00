// libFuzzer target over `ludo-wire unframe` and `ludo-wire dump`: a capture -> frames -> payload
// transforms -> JSON -> masked command and parameters.
//
// The first byte picks the run: bit 0 gzip, bit 1 encipher, bit 2 unframe instead of dump, bit 3
// show secrets, bit 4 the rest is cut at 0xff bytes into payloads that are put through the
// transforms here first (so the JSON and masking steps see the fuzzer's bytes), else it is the
// capture as it is. A limit on the frame size comes from the second byte.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "WireDump.hpp"
#include "engine/core/Log.hpp"
#include "net/PvServer.hpp"

using ludo::tools::WireDump;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludo::engine::Log::setEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned flags = data[0];
    const std::size_t maxFrame = data[1] == 0 ? 16u << 20 : std::size_t{data[1]} * 64;
    const std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
    const WireDump::Codec codec{(flags & 1) != 0, (flags & 2) != 0,
                                ludo::net::CryptoUtils("FuzzKey-0123456789abcdefXYZ")};

    std::string capture;
    if (flags & 16) {
        std::size_t start = 0;
        while (start <= in.size()) {
            std::size_t end = in.find('\xff', start);
            if (end == std::string_view::npos) end = in.size();
            const std::string wire = codec.encode(in.substr(start, end - start));
            capture += ludo::net::PvServer::IntToBytes(static_cast<std::uint32_t>(wire.size())) + wire;
            start = end + 1;
        }
    } else {
        capture.assign(in);
    }
    std::ostringstream out, err;
    const int code =
        WireDump::run(capture, maxFrame, (flags & 4) ? nullptr : &codec, (flags & 8) != 0, out, err);
    if (code < 0 || code > 2) __builtin_trap();
    return 0;
}
