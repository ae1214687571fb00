// Rotate: a steady spin about the vertical axis, 100 degrees per second of frame time.
//
// The transform is flat, so the angles are applied as a flat picture turned in space looks on the
// screen: the Z angle is the rotation in the screen plane, the Y angle narrows the object by its
// cosine (mirrored past 90 degrees) and the X angle flattens it the same way vertically. X and Z stay
// as they were when the object started.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace ludo::ui {

class Rotate : public engine::Component {
public:
    static constexpr float degreesPerSecond = 100.0f;

    /// The current Euler angles in degrees; taken from the object when it starts.
    engine::Vec3 angle{};

protected:
    void start() override;
    void update() override;

private:
    void apply();

    engine::Vec3 baseScale_{1, 1, 1}; ///< the scale the object had face-on
};

} // namespace ludo::ui
