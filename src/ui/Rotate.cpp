#include "ui/Rotate.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.hpp"
#include "engine/core/Transform.hpp"

namespace ludo::ui {

namespace {

float cosDegrees(float degrees) {
    return static_cast<float>(std::cos(static_cast<double>(degrees) * std::numbers::pi / 180.0));
}

} // namespace

void Rotate::start() {
    // A flat object faces the viewer: only its screen-plane angle is its own.
    angle = {0.0f, 0.0f, transform().localRotation};
    baseScale_ = transform().localScale;
}

void Rotate::update() {
    // A slow spin: it steps at the decorative rate, by the time gathered since its last step.
    const double dt = engine::Engine::instance().time().decorativeDeltaTime;
    // Kept within one turn so that a long spin loses no precision.
    if (!engine::Engine::instance().time().decorativeFrame) return;
    angle.y = static_cast<float>(std::fmod(angle.y + degreesPerSecond * dt, 360.0));
    apply();
}

void Rotate::apply() {
    engine::Transform& t = transform();
    t.localRotation = angle.z;
    t.localScale.x = baseScale_.x * cosDegrees(angle.y);
    t.localScale.y = baseScale_.y * cosDegrees(angle.x);
}

} // namespace ludo::ui
