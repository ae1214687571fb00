/*
 * Turns a message into gzip bytes with one long-lived zlib stream: the constructor allocates it,
 * each gzip call resets it and runs deflate until the stream ends, and the destructor frees it. A
 * failed setup is remembered in ok, which makes every later call return no value.
 */
#include "net/Deflater.hpp"

#include <algorithm>
#include <climits>

#include <zlib.h>

namespace ludo::net {
namespace {

constexpr int kGzipWindow = 15 + 16;           // 32 KiB window, gzip header and trailer
constexpr std::size_t kMaxStep = UINT_MAX / 2; // zlib counts in uInt: large buffers go in pieces

} // namespace

struct Deflater::State {
    z_stream zs{};
    bool ok = false;
};

Deflater::Deflater(int level, int memLevel) : state_(std::make_unique<State>()) {
    state_->ok =
        deflateInit2(&state_->zs, level, Z_DEFLATED, kGzipWindow, memLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

Deflater::~Deflater() {
    if (state_->ok) deflateEnd(&state_->zs);
}

std::optional<std::string> Deflater::gzip(std::string_view input) {
    z_stream& zs = state_->zs;
    if (!state_->ok || deflateReset(&zs) != Z_OK) return std::nullopt;
    std::string out;
    out.resize(deflateBound(&zs, static_cast<uLong>(std::min<std::size_t>(input.size(), ULONG_MAX))) + 32);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    std::size_t inLeft = input.size();
    std::size_t produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const std::size_t step = std::min(inLeft, kMaxStep);
        zs.avail_in = static_cast<uInt>(step);
        if (produced == out.size()) out.resize(out.size() * 2);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxStep));
        const uInt outBefore = zs.avail_out;
        const uInt inBefore = zs.avail_in;
        // Z_FINISH goes out only when step covers all the input left; empty input gets it at once
        // and still yields a complete member. Any result but Z_STREAM_ERROR keeps the loop going,
        // so a full buffer is doubled and deflate called again.
        rc = deflate(&zs, inLeft == step ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR) return std::nullopt;
        produced += outBefore - zs.avail_out;
        inLeft -= inBefore - zs.avail_in;
    }
    out.resize(produced);
    return out;
}

} // namespace ludo::net
