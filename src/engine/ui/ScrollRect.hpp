// ScrollRect: a viewport onto a larger content object. Dragging or the wheel moves the content,
// clamped so that it never leaves a gap inside the viewport; the normalized position reads and sets
// where it stands (0 = left/bottom, 1 = right/top). Linked scrollbars follow it and move it.
//
// Geometry is taken in the viewport's space: the viewport is this object unless one is set; the
// content is usually a child of the viewport. Pointer hits inside the content count only within the
// viewport (the EventSystem clips them).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

class GameObject;
class Scrollbar;

enum class MovementType { Unrestricted, Clamped };

class ScrollRect : public Component {
public:
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    /// Canvas units the content moves per wheel step.
    float scrollSensitivity = 50.0f;

    GameObject* content() const { return content_.get(); }
    void setContent(GameObject* c);
    /// The clipping rectangle; this object when none is set.
    GameObject& viewport() const;
    void setViewport(GameObject* v);
    bool viewportContains(Vec2 world) const;

    Scrollbar* horizontalScrollbar() const { return hbar_.get(); }
    Scrollbar* verticalScrollbar() const { return vbar_.get(); }
    void setHorizontalScrollbar(Scrollbar* s);
    void setVerticalScrollbar(Scrollbar* s);

    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float v) { setAxis(0, v); }
    void setVerticalNormalizedPosition(float v) { setAxis(1, v); }
    /// Raised with the normalized position whenever the content moved.
    Event<Vec2> onValueChanged;

    /// Moves the content by `delta` (viewport units) on the scrollable axes, then clamps.
    void scrollBy(Vec2 delta);
    /// Clamps the content and updates the scrollbars now (after the content changed size).
    void refresh();

protected:
    friend class EventSystem;
    void lateUpdate() override;
    void beginDrag(Vec2 world);
    void drag(Vec2 world);
    /// Wheel steps: positive moves the content up (or left when only horizontal).
    void wheel(float delta);

private:
    struct Bounds {
        Vec2 min, max;
        Vec2 size() const { return max - min; }
    };
    Bounds viewBounds() const;
    /// Content bounds in viewport space, widened to the view where the content is smaller.
    Bounds contentBounds() const;
    void moveContent(Vec2 viewDelta);
    void clamp();
    void setAxis(int axis, float v);
    void changed();

    Weak<GameObject> content_;
    Weak<GameObject> viewport_;
    Weak<Scrollbar> hbar_, vbar_;
    Subscription hbarSub_, vbarSub_;
    Vec2 dragStartPointer_{};
    Vec3 dragStartContent_{};
    Vec2 lastReported_{-1, -1};
    bool updatingBars_ = false;
};

} // namespace ludo::engine
