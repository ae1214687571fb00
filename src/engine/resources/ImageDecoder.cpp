#include "engine/resources/ImageDecoder.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <turbojpeg.h>

#include "engine/core/Log.hpp"

namespace ludo::engine::stbMemory {
namespace {

// The largest block the decoder may take during one decode on this thread. A header's size is
// checked before decoding, but a PNG's compressed data can unpack to far more than its header says
// (a few hundred KiB to gigabytes); the decoder would keep growing its buffer.
thread_local std::size_t blockLimit = SIZE_MAX;
thread_local bool refused = false;

void* take(std::size_t size) {
    if (size > blockLimit) {
        refused = true;
        return nullptr;
    }
    return std::malloc(size);
}

void* grow(void* block, std::size_t size) {
    if (size > blockLimit) {
        refused = true;
        return nullptr;
    }
    return std::realloc(block, size);
}

} // namespace
} // namespace ludo::engine::stbMemory

// Only the formats the client meets, only from memory, and a bound on the size.
#define STBI_MALLOC(size) ludo::engine::stbMemory::take(size)
#define STBI_REALLOC(block, size) ludo::engine::stbMemory::grow(block, size)
#define STBI_FREE(block) std::free(block)
#define STBI_MAX_DIMENSIONS 16384
// JPEG goes to libjpeg-turbo: stb's JPEG reader trusts a file's Huffman tables (counts that add up
// past 256 write beyond its table, and a scan may use a table the file never defined).
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace ludo::engine {
namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Checks that the description fits its data; returns the stride to use, or 0 when it does not.
int checkedStride(const ImageDecoder::Pixels& p, const char* what) {
    if (p.width <= 0 || p.height <= 0 || p.width > ImageDecoder::maxSide ||
        p.height > ImageDecoder::maxSide || p.channels < 1 || p.channels > 4) {
        Log::warn("{} encoding refused: {}x{} with {} channels", what, p.width, p.height, p.channels);
        return 0;
    }
    const int row = p.width * p.channels;
    const int stride = p.stride == 0 ? row : p.stride;
    const auto needed = static_cast<std::size_t>(stride) * static_cast<std::size_t>(p.height - 1) +
                        static_cast<std::size_t>(row);
    if (stride < row || p.data.size() < needed) {
        Log::warn("{} encoding refused: {} bytes of pixels for {}x{}x{} (stride {})", what, p.data.size(),
                  p.width, p.height, p.channels, stride);
        return 0;
    }
    return stride;
}

bool isJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The PNG's bytes without its empty IDAT chunks, or none when it has none. stb copies each IDAT into
// a buffer it grows on demand and has not made yet before the first non-empty one (a copy to
// nowhere); an empty chunk adds no data, and stb does not check chunk checksums, so leaving it out
// changes nothing else.
std::optional<std::vector<std::uint8_t>> withoutEmptyImageData(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t signature = 8, header = 8, checksum = 4;
    auto be32 = [&](std::size_t at) {
        return static_cast<std::size_t>(bytes[at]) << 24 | static_cast<std::size_t>(bytes[at + 1]) << 16 |
               static_cast<std::size_t>(bytes[at + 2]) << 8 | static_cast<std::size_t>(bytes[at + 3]);
    };
    auto isEmptyData = [&](std::size_t at) {
        return be32(at) == 0 && bytes[at + 4] == 'I' && bytes[at + 5] == 'D' && bytes[at + 6] == 'A' &&
               bytes[at + 7] == 'T';
    };
    bool found = false;
    for (std::size_t at = signature; at + header <= bytes.size();) {
        if (isEmptyData(at)) found = true;
        const std::size_t length = be32(at);
        if (length > bytes.size()) break;
        at += header + length + checksum;
    }
    if (!found) return std::nullopt;
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + signature);
    std::size_t at = signature;
    for (; at + header <= bytes.size();) {
        const std::size_t length = be32(at);
        if (length > bytes.size()) break;
        const std::size_t end = std::min(bytes.size(), at + header + length + checksum);
        if (!isEmptyData(at))
            out.insert(out.end(), bytes.begin() + static_cast<long>(at),
                       bytes.begin() + static_cast<long>(end));
        at = end;
    }
    if (at < bytes.size()) out.insert(out.end(), bytes.begin() + static_cast<long>(at), bytes.end());
    return out;
}

struct TurboJpegHandle {
    tjhandle handle = tjInitDecompress();
    ~TurboJpegHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboJpegHandle() = default;
    TurboJpegHandle(const TurboJpegHandle&) = delete;
    TurboJpegHandle& operator=(const TurboJpegHandle&) = delete;
};

SpritePtr decodeJpeg(std::span<const std::uint8_t> bytes, std::string name, const std::string& label,
                     int limit) {
    TurboJpegHandle tj;
    if (!tj.handle) {
        Log::warn("Cannot decode {}: the JPEG decoder did not start", label);
        return nullptr;
    }
    // The library takes a non-const buffer but only reads it.
    auto* data = const_cast<unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.handle, data, size, &w, &h, &subsampling, &colorspace) != 0) {
        Log::warn("Cannot decode {}: not a JPEG picture ({})", label, tjGetErrorStr2(tj.handle));
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > limit || h > limit) {
        Log::warn("Cannot decode {}: {}x{} is larger than {} on a side", label, w, h, limit);
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // A progressive file may hold any number of scans, each a pass over the whole picture; real
    // encoders write a dozen, so a cap keeps a small file from costing minutes.
    if (tjDecompress2(tj.handle, data, size, sprite->rgba.data(), w, 0, h, TJPF_RGBA, TJFLAG_LIMITSCANS) !=
            0 &&
        tjGetErrorCode(tj.handle) != TJERR_WARNING) {
        Log::warn("Cannot decode {}: {}", label, tjGetErrorStr2(tj.handle));
        return nullptr;
    }
    // A warning is damaged data after a readable start (a cut-off download): what was read is shown,
    // as browsers do.
    sprite->name = std::move(name);
    sprite->width = w;
    sprite->height = h;
    return sprite;
}

} // namespace

SpritePtr ImageDecoder::decode(std::span<const std::uint8_t> bytes, std::string name, int sideLimit) {
    const int limit = std::clamp(sideLimit, 1, maxSide);
    const auto label = name.empty() ? std::string("picture") : name;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        Log::warn("Cannot decode {}: {} bytes", label, bytes.size());
        return nullptr;
    }
    if (isJpeg(bytes)) return decodeJpeg(bytes, std::move(name), label, limit);
    const auto cleaned = withoutEmptyImageData(bytes);
    if (cleaned) bytes = *cleaned;
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &comp)) {
        Log::warn("Cannot decode {}: not a PNG or JPEG picture ({})", label, stbi_failure_reason());
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > limit || h > limit) {
        Log::warn("Cannot decode {}: {}x{} is larger than {} on a side", label, w, h, limit);
        return nullptr;
    }
    // No block of a real picture this size is larger: 16-bit RGBA rows with their filter bytes,
    // doubled once as the PNG reader grows its buffer, or the compressed data gathered (twice its size).
    const auto side = [](int n) { return static_cast<std::size_t>(n) + 32; };
    stbMemory::blockLimit = std::max(16 * side(w) * side(h), 2 * bytes.size()) + (1u << 20);
    stbMemory::refused = false;
    const int headerWidth = w, headerHeight = h;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &w, &h, &comp, 4);
    stbMemory::blockLimit = SIZE_MAX;
    if (!pixels) {
        if (stbMemory::refused)
            Log::warn("Cannot decode {}: its data unpacks to more than a {}x{} picture holds", label,
                      headerWidth, headerHeight);
        else
            Log::warn("Cannot decode {}: {}", label, stbi_failure_reason());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->width = w;
    sprite->height = h;
    sprite->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return sprite;
}

SpritePtr ImageDecoder::decodeFile(const std::filesystem::path& file, std::string name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::warn("Cannot read picture {}", file.string());
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return decode(bytes, name.empty() ? file.string() : std::move(name), maxSide);
}

std::optional<std::vector<std::uint8_t>> ImageDecoder::encodePng(const Pixels& p) {
    const int stride = checkedStride(p, "PNG");
    if (stride == 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    if (!stbi_write_png_to_func(appendBytes, &out, p.width, p.height, p.channels, p.data.data(), stride)) {
        Log::warn("PNG encoding of {}x{} failed", p.width, p.height);
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ImageDecoder::encodeJpeg(const Pixels& p, int quality) {
    if (quality < 1 || quality > 100) {
        Log::warn("JPEG encoding refused: quality {} is outside 1..100", quality);
        return std::nullopt;
    }
    const int stride = checkedStride(p, "JPEG");
    if (stride == 0) return std::nullopt;
    // The JPEG writer takes tightly packed rows only.
    std::vector<std::uint8_t> packed;
    const std::uint8_t* data = p.data.data();
    const int row = p.width * p.channels;
    if (stride != row) {
        packed.reserve(static_cast<std::size_t>(row) * static_cast<std::size_t>(p.height));
        for (int y = 0; y < p.height; ++y) {
            const auto* start = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            packed.insert(packed.end(), start, start + row);
        }
        data = packed.data();
    }
    std::vector<std::uint8_t> out;
    if (!stbi_write_jpg_to_func(appendBytes, &out, p.width, p.height, p.channels, data, quality)) {
        Log::warn("JPEG encoding of {}x{} failed", p.width, p.height);
        return std::nullopt;
    }
    return out;
}

ImageDecoder::Pixels ImageDecoder::pixelsOf(const Sprite& sprite) {
    return Pixels{sprite.width, sprite.height, 4, sprite.rgba, 0};
}

} // namespace ludo::engine
