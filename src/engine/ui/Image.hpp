// Image: a sprite (or a plain rectangle when there is none) drawn in its object's rectangle, tinted
// by its colour, optionally cut by a fill (progress bars, the radial turn ring) and with rounded
// corners.
#pragma once

#include <array>

#include "engine/resources/Sprite.hpp"
#include "engine/ui/Graphic.hpp"

namespace ludo::engine {

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

/// Where a fill starts. Horizontal: Left/Right; Vertical: Bottom/Top; radial: the edge the sweep
/// starts from (Bottom, Right, Top, Left for Radial360 and Radial180; the corners map to the same
/// four values for Radial90: BottomLeft=0, TopLeft=1, TopRight=2, BottomRight=3).
namespace FillOrigin {
inline constexpr int Left = 0, Right = 1;
inline constexpr int Bottom = 0, Top = 1;
inline constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;
} // namespace FillOrigin

class Image : public Graphic {
public:
    Image() = default;
    explicit Image(SpritePtr s) : sprite(std::move(s)) {}

    SpritePtr sprite; ///< none draws a plain rectangle of the colour
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    /// Corner radii in canvas units: top-left, top-right, bottom-right, bottom-left.
    std::array<float, 4> cornerRadii{0, 0, 0, 0};

    /// Share of the picture shown, 0..1 (1: all of it).
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float amount);

    void setCornerRadii(float topLeft, float topRight, float bottomRight, float bottomLeft) {
        cornerRadii = {topLeft, topRight, bottomRight, bottomLeft};
    }
    /// Resizes the object's rectangle to the sprite's pixel size (nothing without a sprite).
    void setNativeSize();

private:
    float fillAmount_ = 1.0f;
};

} // namespace ludo::engine
