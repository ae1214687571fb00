/*
 * Stores the clamped value and pushes it to the fill image before raising the event.
 */
#include "engine/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.hpp"

namespace ludo::engine {

void Slider::setFillImage(Image* image) {
    fill_ = image;
    showValue();
}

void Slider::set(float v, bool notify) {
    // std::clamp would pass NaN through, and since NaN equals nothing, the check below would not
    // stop it.
    const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (clamped == value_) return;
    value_ = clamped;
    showValue();
    if (notify) onValueChanged.raise(value_);
}

void Slider::showValue() {
    if (auto* fill = fill_.get()) fill->setFillAmount(value_);
}

} // namespace ludo::engine
