// A picture the widgets can draw: decoded RGBA pixels or a named resource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace ludo::engine {

struct Sprite {
    std::string name; ///< resource path ("Avtar/default-user") or a label of a loaded picture
    int width = 0;    ///< pixels
    int height = 0;   ///< pixels
    std::vector<std::uint8_t>
        rgba;               ///< width*height*4 bytes, row-major from the top; empty for a named sprite
    Vec2 pivot{0.5f, 0.5f}; ///< in 0..1 of the picture
    float pixelsPerUnit = 100.0f;
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace ludo::engine
