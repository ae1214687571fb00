/*
 * Keeps the fill share within 0..1, storing 0 for NaN or infinity, and copies a sprite's size only
 * when both dimensions are positive.
 */
#include "engine/ui/Image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.hpp"

namespace ludo::engine {

void Image::setFillAmount(float amount) {
    fillAmount_ = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

void Image::setNativeSize() {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0) return;
    transform().sizeDelta = {static_cast<float>(sprite->width), static_cast<float>(sprite->height)};
}

} // namespace ludo::engine
