// A picture the widgets can draw: decoded RGBA pixels or a named resource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace ludo::engine {

struct Sprite {
    std::string name; ///< resource path ("Avtar/default-user") or a label of a loaded picture
    int width = 0;    ///< pixels
    int height = 0;   ///< pixels
    /// width*height*4 bytes, row-major from the top; empty when only the window can decode the
    /// picture (vector art in `file`)
    std::vector<std::uint8_t> rgba;
    std::string file;       ///< the picture file the window decodes itself when `rgba` is empty
    Vec2 pivot{0.5f, 0.5f}; ///< in 0..1 of the picture
    float pixelsPerUnit = 100.0f;
};

using SpritePtr = std::shared_ptr<const Sprite>;

} // namespace ludo::engine
