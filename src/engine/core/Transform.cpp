/*
 * Turns an object's local scale, rotation and offset into a matrix, multiplies matrices up the
 * parent chain to reach world space, and inverts them to come back. Nothing is cached, so a read
 * reflects the ancestors as they are now and costs a walk to the root. Depth stays outside the
 * matrices: z is summed along the chain, neither scaled nor rotated.
 */
#include "engine/core/Transform.hpp"

#include <numbers>

#include "engine/core/GameObject.hpp"

namespace ludo::engine {

Affine2 Affine2::inverse() const {
    const float det = a * d - b * c;
    // A zero scale has no inverse; the all-zero map sends every point to the origin instead of
    // dividing by zero.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine2 Transform::localMatrix() const {
    const float rad = localRotation * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Scale acts before rotation: at 90 degrees with scale (2, 3), the point (1, 0) goes to (0,
    // 2).
    return {cs * localScale.x, sn * localScale.x, -sn * localScale.y,
            cs * localScale.y, localPosition.x,   localPosition.y};
}

Affine2 Transform::worldMatrix() const {
    Affine2 m = localMatrix();
    // Each parent goes on the left, so a point passes through the child's matrix first and the
    // root's last.
    for (GameObject* p = owner_.parent(); p; p = p->parent())
        m = p->transform().localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Affine2 parentWorld;
    float z = localPosition.z;
    if (GameObject* p = owner_.parent()) {
        parentWorld = p->transform().worldMatrix();
        z += p->transform().position().z;
    }
    const Vec2 w = parentWorld.apply({localPosition.x, localPosition.y});
    return {w.x, w.y, z};
}

void Transform::setPosition(Vec3 world) {
    Affine2 parentWorld;
    float parentZ = 0;
    if (GameObject* p = owner_.parent()) {
        parentWorld = p->transform().worldMatrix();
        parentZ = p->transform().position().z;
    }
    const Vec2 l = parentWorld.inverse().apply({world.x, world.y});
    localPosition = {l.x, l.y, world.z - parentZ};
}

float Transform::rotation() const {
    float r = localRotation;
    for (GameObject* p = owner_.parent(); p; p = p->parent())
        r += p->transform().localRotation;
    return r;
}

void Transform::setRotation(float worldDegrees) {
    const float parentRot = owner_.parent() ? owner_.parent()->transform().rotation() : 0.0f;
    localRotation = worldDegrees - parentRot;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (GameObject* p = owner_.parent(); p; p = p->parent()) {
        const Vec3 ps = p->transform().localScale;
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
    return worldMatrix().inverse().apply(world);
}

bool Transform::containsWorldPoint(Vec2 world) const {
    const Affine2 m = worldMatrix();
    // Without this test the zero inverse would map every point to the origin, which a centred
    // pivot puts inside the rectangle.
    if (m.a * m.d - m.b * m.c == 0) return false; // scaled to nothing: covers no point
    const Vec2 l = m.inverse().apply(world);
    // Pivot 0.5 on a width of 100 gives edges at -50 and 50, both inclusive.
    const float left = -pivot.x * sizeDelta.x, bottom = -pivot.y * sizeDelta.y;
    return l.x >= left && l.x <= left + sizeDelta.x && l.y >= bottom && l.y <= bottom + sizeDelta.y;
}

} // namespace ludo::engine
