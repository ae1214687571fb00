// Small value types of the engine: vectors and colours.
#pragma once

#include <cmath>

namespace ludo::engine {

struct Vec2 {
    float x = 0, y = 0;
    // Compares the floats exactly, with no tolerance, so results that were rounded differently are
    // unequal.
    friend bool operator==(const Vec2&, const Vec2&) = default;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Colour with components in 0..1, alpha last.
struct Color {
    // The default is opaque white, the same value as white().
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    /// From 0..255 components, as colours are written in the screens.
    static constexpr Color rgba8(int r, int g, int b, int a = 255) {
        // The float divisor avoids integer division: 51 becomes 0.2 and 255 becomes 1. Arguments
        // outside 0..255 are not clamped.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

// t is not clamped: 0 gives a, and values outside 0..1 extrapolate, so lerp(10, 20, 1.5) is 25.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}
inline Color lerp(Color a, Color b, float t) {
    // Alpha is blended like the other channels, without premultiplying: halfway from white() to
    // clear() is {0.5, 0.5, 0.5, 0.5}.
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

} // namespace ludo::engine
