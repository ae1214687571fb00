// TextAnchor: the nine anchor points of a rectangle, used to align text in its box and children in a
// layout group.
#pragma once

namespace ludo::engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Horizontal share of the anchor: 0 left, 0.5 centre, 1 right.
constexpr float anchorX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// Vertical share of the anchor: 0 bottom, 0.5 middle, 1 top.
constexpr float anchorY(TextAnchor a) {
    return 1.0f - static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

} // namespace ludo::engine
