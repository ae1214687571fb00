/*
 * Keeps a clamped value and lays the handle out from it along one of four directions. The setters
 * store their field and then call updateHandle, which writes the handle's size and position on the
 * bar's axis alone. A drag runs the other way: beginDrag stores the pointer's distance and the
 * value, and drag derives a new value from that pair, so beginDrag has to come first.
 */
#include "engine/ui/Scrollbar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"

namespace ludo::engine {

namespace {
float clamp01(float v) {
    // NaN and both infinities become 0, so even positive infinity does not end up at 1.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
} // namespace

void Scrollbar::setSize(float s) {
    size_ = clamp01(s);
    updateHandle();
}

void Scrollbar::setDirection(ScrollbarDirection d) {
    direction_ = d;
    updateHandle();
}

void Scrollbar::setHandleRect(GameObject* h) {
    handle_ = Weak<GameObject>(h);
    updateHandle();
}

void Scrollbar::set(float v, bool notify) {
    const float before = value_;
    value_ = clamp01(v);
    updateHandle();
    // Compared after clamping: setting 1.5 on a bar already at 1 raises nothing. The handle is
    // already in place when handlers run.
    if (notify && value_ != before) onValueChanged.raise(value_);
}

float Scrollbar::length() const {
    const Vec2 s = transform().sizeDelta;
    return vertical() ? s.y : s.x;
}

float Scrollbar::along(Vec2 world) const {
    const Vec2 l = transform().inverseTransformPoint(world);
    const Vec2 s = transform().sizeDelta, p = transform().pivot;
    // Local coordinates start at the pivot. With width 200 and pivot 0.5, local x 30 is 130 along
    // LeftToRight and 70 along RightToLeft.
    switch (direction_) {
    case ScrollbarDirection::LeftToRight:
        return l.x + p.x * s.x;
    case ScrollbarDirection::RightToLeft:
        return (1 - p.x) * s.x - l.x;
    case ScrollbarDirection::BottomToTop:
        return l.y + p.y * s.y;
    case ScrollbarDirection::TopToBottom:
        return (1 - p.y) * s.y - l.y;
    }
    return 0;
}

void Scrollbar::updateHandle() {
    GameObject* h = handle_.get();
    if (!h) return;
    const Vec2 barSize = transform().sizeDelta, barPivot = transform().pivot;
    Transform& ht = h->transform();
    const float len = length();
    const float handleLen = size_ * len;
    // Length 200, size 0.2 and value 0.5 give a handle 40 long starting at 80; value 1 starts it
    // at 160, flush with the end.
    const float start = value_ * (1 - size_) * len; // handle's leading edge from the bar's start edge
    switch (direction_) {
    case ScrollbarDirection::LeftToRight:
        ht.sizeDelta.x = handleLen;
        ht.localPosition.x = -barPivot.x * barSize.x + start + ht.pivot.x * handleLen;
        break;
    case ScrollbarDirection::RightToLeft:
        ht.sizeDelta.x = handleLen;
        ht.localPosition.x = (1 - barPivot.x) * barSize.x - start - (1 - ht.pivot.x) * handleLen;
        break;
    case ScrollbarDirection::BottomToTop:
        ht.sizeDelta.y = handleLen;
        ht.localPosition.y = -barPivot.y * barSize.y + start + ht.pivot.y * handleLen;
        break;
    case ScrollbarDirection::TopToBottom:
        ht.sizeDelta.y = handleLen;
        ht.localPosition.y = (1 - barPivot.y) * barSize.y - start - (1 - ht.pivot.y) * handleLen;
        break;
    }
}

void Scrollbar::beginDrag(Vec2 world) {
    dragStartAlong_ = along(world);
    dragStartValue_ = value_;
}

void Scrollbar::drag(Vec2 world) {
    const float travel = (1 - size_) * length();
    // A handle that fills the bar has no travel, and the division below would be by zero.
    if (travel <= 0) return;
    setValue(dragStartValue_ + (along(world) - dragStartAlong_) / travel);
}

} // namespace ludo::engine
