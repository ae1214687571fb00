// The 2-D transform of a GameObject: local position (x, y, and z for ordering only), per-axis scale,
// rotation about the screen axis in degrees (counter-clockwise), and the layout rectangle (size and
// pivot) used by widgets and hit-testing. Units are those of the 1080x1920 reference canvas, origin at
// its centre, y up.
#pragma once

#include "engine/core/Math.hpp"

namespace ludo::engine {

class GameObject;

/// A 2-D affine map: world = m * local.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // [a c tx; b d ty]
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 inverse() const;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0; ///< degrees
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    GameObject& gameObject() const { return owner_; }

    Vec3 position() const; ///< world position (z summed along the parents)
    void setPosition(Vec3 world);
    float rotation() const; ///< world rotation in degrees
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const; ///< product of the scales up to the root
    void setLocalScale(float uniform) { localScale = {uniform, uniform, uniform}; }

    Affine2 localMatrix() const;
    Affine2 worldMatrix() const;
    /// World point -> this object's local space (before pivot/size).
    Vec2 inverseTransformPoint(Vec2 world) const;
    /// Whether a world point falls inside this object's layout rectangle.
    bool containsWorldPoint(Vec2 world) const;

private:
    GameObject& owner_;
};

} // namespace ludo::engine
