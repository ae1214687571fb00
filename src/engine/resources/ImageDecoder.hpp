// ImageDecoder: PNG and JPEG bytes to sprites, and pixels back to PNG or JPEG bytes.
//
// The one home of the stb_image and stb_image_write implementations in the program; everything
// else that needs pictures (HTTP picture loading, screenshots, uploads) calls these functions.
// Bad input gives none and one log line. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/resources/Sprite.hpp"

namespace ludo::engine {

class ImageDecoder {
public:
    /// Pictures from this device (assets, the player's own photos) wider or taller than this are
    /// refused; the encoders take no more either.
    static constexpr int maxSide = 8192;
    /// The bound for pictures from outside. Avatars and identity photos are shown a few hundred
    /// points wide, so this is ample, and it keeps one small hostile picture from claiming more than
    /// 16 MiB of pixels.
    static constexpr int maxNetworkSide = 2048;

    /// Uncompressed pixels to encode: rows from the top, `channels` bytes per pixel (1 grey,
    /// 2 grey+alpha, 3 RGB, 4 RGBA), `stride` bytes per row (0: width * channels).
    struct Pixels {
        int width = 0;
        int height = 0;
        int channels = 4;
        std::span<const std::uint8_t> data;
        int stride = 0;
    };

    /// PNG or JPEG bytes to an RGBA sprite named `name`; none for anything else. A picture whose
    /// header gives a side above `sideLimit` (at most maxSide) is refused before any pixel memory is
    /// taken, and so is one whose data unpacks to more than such a picture holds.
    static SpritePtr decode(std::span<const std::uint8_t> bytes, std::string name = {},
                            int sideLimit = maxNetworkSide);
    /// Reads and decodes a picture file of this device (bound: maxSide); none when it is missing or
    /// not a picture.
    static SpritePtr decodeFile(const std::filesystem::path& file, std::string name = {});

    /// PNG bytes of the pixels; none when the description does not fit the data.
    static std::optional<std::vector<std::uint8_t>> encodePng(const Pixels& pixels);
    /// JPEG bytes at `quality` 1..100 (alpha is dropped); none when the description is bad.
    static std::optional<std::vector<std::uint8_t>> encodeJpeg(const Pixels& pixels, int quality = 90);

    /// The sprite's RGBA pixels as the encoders take them.
    static Pixels pixelsOf(const Sprite& sprite);
};

} // namespace ludo::engine
