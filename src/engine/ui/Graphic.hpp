// Graphic: the common part of everything drawn by the widget layer (Image, Text): a colour, a tint
// that controls (buttons, toggles) set to show their state, and whether it catches pointer hits.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace ludo::engine {

class Graphic : public Component {
public:
    /// The authored colour (alpha included); tweens animate this one.
    Color color = Color::white();
    /// Whether a pointer over this graphic hits it (and blocks whatever lies beneath).
    bool raycastTarget = true;

    /// Multiplier set by a control for its normal/pressed/disabled look; white when no control.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    /// What the renderer draws: colour times tint, component by component.
    Color drawColor() const;

    /// Whether a world point lies inside this graphic's rectangle.
    bool contains(Vec2 world) const;

private:
    Color tint_ = Color::white();
};

} // namespace ludo::engine
