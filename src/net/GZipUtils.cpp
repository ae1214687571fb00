/*
 * Packs text as gzip inside Base64 and unpacks it again. zip compresses, then encodes; UnZip
 * decodes, then inflates through unzipBytes, turning a failure into a log line and an empty
 * string. The zlib states are thread-local and reset before each message, so threads share no
 * stream and a message that failed halfway does not disturb the next one.
 */
#include "net/GZipUtils.hpp"

#include <algorithm>
#include <climits>

#include <zlib.h>

#include "engine/core/Log.hpp"
#include "net/Base64.hpp"
#include "net/Deflater.hpp"

namespace ludo::net {
namespace {

constexpr int kGzipWindow = 15 + 16; // 32 KiB window, gzip header and trailer

// zlib counts in uInt; feed large buffers in pieces.
constexpr std::size_t kMaxStep = UINT_MAX / 2;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// One inflate state per thread, reset between messages (the deflate side is a Deflater per thread).
struct Inflater {
    z_stream zs{};
    bool ok = false;
    Inflater() { ok = inflateInit2(&zs, kGzipWindow) == Z_OK; }
    ~Inflater() {
        if (ok) inflateEnd(&zs);
    }
    z_stream* get() {
        if (!ok || inflateReset(&zs) != Z_OK) return nullptr;
        return &zs;
    }
};

} // namespace

// An empty result means the compressor failed, since even empty input gives a gzip header and
// trailer.
std::string GZipUtils::zipBytes(std::string_view input) {
    thread_local Deflater deflater;
    return deflater.gzip(input).value_or(std::string{});
}

std::string GZipUtils::zip(std::string_view input) {
    return Base64::encode(zipBytes(input));
}

std::optional<std::string> GZipUtils::unzipBytes(std::string_view gz, std::size_t maxBytes,
                                                 std::string* error) {
    if (gz.empty()) {
        setError(error, "no gzip data");
        return std::nullopt;
    }
    thread_local Inflater inflater;
    z_stream* zsp = inflater.get();
    if (!zsp) {
        setError(error, "inflate could not start");
        return std::nullopt;
    }
    z_stream& zs = *zsp;
    std::string out;
    // The buffer may reach maxBytes + 1, so that one byte too many is enough to detect an
    // oversized message. With maxBytes 1000, 100 gzip bytes start at 400, then grow to 800 and
    // 1001.
    out.resize(std::min<std::size_t>(std::max<std::size_t>(gz.size() * 4, 256), maxBytes + 1));
    std::size_t produced = 0;
    const auto* next = reinterpret_cast<const Bytef*>(gz.data());
    std::size_t inLeft = gz.size();
    std::optional<std::string> result;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() > maxBytes) {
                setError(error, "decompressed size exceeds " + std::to_string(maxBytes) + " bytes");
                break;
            }
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        const std::size_t inStep = std::min(inLeft, kMaxStep);
        zs.next_in = const_cast<Bytef*>(next);
        zs.avail_in = static_cast<uInt>(inStep);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        zs.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxStep));
        const uInt outBefore = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += outBefore - zs.avail_out;
        const std::size_t used = inStep - zs.avail_in;
        next += used;
        inLeft -= used;
        if (produced > maxBytes) {
            setError(error, "decompressed size exceeds " + std::to_string(maxBytes) + " bytes");
            break;
        }
        if (rc == Z_STREAM_END) {
            if (inLeft == 0) {
                out.resize(produced);
                result = std::move(out);
                break;
            }
            // Another gzip member follows; a concatenation is still one valid gzip file.
            if (inflateReset(&zs) != Z_OK) {
                setError(error, "inflate reset failed");
                break;
            }
            // produced carries on across members, so their texts are joined in out and maxBytes
            // bounds the sum. Trailing bytes that are not gzip make a later inflate call fail.
            continue;
        }
        // Z_BUF_ERROR means inflate could make no progress. With no input left and room in the
        // output, the stream stopped before its end; with a full output, the next pass just
        // provides more room.
        if (rc == Z_BUF_ERROR && inLeft == 0 && zs.avail_out != 0) {
            setError(error, "gzip data is cut short");
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            setError(error, zs.msg ? zs.msg : "invalid gzip data");
            break;
        }
    }
    return result;
}

// A valid gzip of empty text also returns an empty string; only the log line, or calling
// unzipBytes directly, tells it from a failure.
std::string GZipUtils::UnZip(std::string_view str, std::size_t maxBytes) {
    const auto bytes = Base64::decode(str);
    if (!bytes) {
        engine::Log::error("Unzip Exception: the text is not valid Base64");
        return {};
    }
    std::string why;
    auto text = unzipBytes(*bytes, maxBytes, &why);
    if (!text) {
        engine::Log::error("Unzip Exception: {}", why);
        return {};
    }
    return std::move(*text);
}

} // namespace ludo::net
