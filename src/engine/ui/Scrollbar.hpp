// Scrollbar: a value 0..1 shown by a handle that covers `size` of the bar. Dragging moves the value;
// a ScrollRect links one per axis to show and set its position.
#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/ui/Selectable.hpp"

namespace ludo::engine {

class GameObject;

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Scrollbar : public Selectable {
public:
    float value() const { return value_; }
    /// Clamped to 0..1; raises onValueChanged when it changed.
    void setValue(float v) { set(v, true); }
    void setValueWithoutNotify(float v) { set(v, false); }
    Event<float> onValueChanged;

    /// Share of the bar the handle covers, 0..1.
    float size() const { return size_; }
    void setSize(float s);

    ScrollbarDirection direction() const { return direction_; }
    void setDirection(ScrollbarDirection d);
    bool vertical() const {
        return direction_ == ScrollbarDirection::BottomToTop || direction_ == ScrollbarDirection::TopToBottom;
    }

    /// The handle object (a child of the bar), sized and placed from value and size.
    GameObject* handleRect() const { return handle_.get(); }
    void setHandleRect(GameObject* h);
    void updateHandle();

protected:
    friend class EventSystem;
    void beginDrag(Vec2 world);
    void drag(Vec2 world);

private:
    void set(float v, bool notify);
    /// A world point as a distance along the bar from its start edge.
    float along(Vec2 world) const;
    float length() const;

    float value_ = 0;
    float size_ = 0.2f;
    ScrollbarDirection direction_ = ScrollbarDirection::LeftToRight;
    Weak<GameObject> handle_;
    float dragStartAlong_ = 0;
    float dragStartValue_ = 0;
};

} // namespace ludo::engine
