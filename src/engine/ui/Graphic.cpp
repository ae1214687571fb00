#include "engine/ui/Graphic.hpp"

#include <cmath>

#include "engine/core/Transform.hpp"

namespace ludo::engine {

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

bool Graphic::contains(Vec2 world) const {
    // A graphic scaled to nothing (a pop-up animating in from scale 0) covers no point; the
    // inverse of its matrix would otherwise map every point onto its pivot.
    const Affine2 m = transform().worldMatrix();
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    return transform().containsWorldPoint(world);
}

} // namespace ludo::engine
