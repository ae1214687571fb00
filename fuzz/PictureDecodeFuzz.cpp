// libFuzzer target over the pictures the client downloads (avatars, uploaded photos): PNG or JPEG
// bytes -> sprite, through the same call the HTTP picture loader makes. A decoded sprite must hold
// exactly its pixels, and a small one must come back unchanged through PNG.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/Log.hpp"
#include "engine/resources/ImageDecoder.hpp"
#include "session/ApiClient.hpp"

using ludo::engine::ImageDecoder;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludo::engine::Log::setEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sprite = ludo::session::ApiClient::decodePicture(std::span(data, size), "fuzz");
    if (!sprite) return 0;
    if (sprite->width <= 0 || sprite->height <= 0 ||
        sprite->rgba.size() != static_cast<std::size_t>(sprite->width) * sprite->height * 4)
        __builtin_trap();
    if (sprite->rgba.size() > (64u << 10)) return 0;
    const auto png = ImageDecoder::encodePng(ImageDecoder::pixelsOf(*sprite));
    if (!png) __builtin_trap();
    const auto again = ImageDecoder::decode(*png);
    if (!again || again->width != sprite->width || again->height != sprite->height ||
        again->rgba != sprite->rgba)
        __builtin_trap();
    return 0;
}
