/*
 * Multiplies colour by tint, channel by channel, and leaves the hit test to the transform.
 */
#include "engine/Graphic.hpp"

#include "engine/Transform.hpp"

namespace ludo::engine {

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

bool Graphic::contains(Vec2 world) const {
    return transform().containsWorldPoint(world);
}

} // namespace ludo::engine
