/*
 * Scrolls by moving the content object and derives everything else from where it stands: both
 * rectangles are expressed in the viewport's local space and compared per axis. Drag and wheel go
 * through scrollBy, scrollbars and normalized positions through setAxis; both move the content and
 * finish in changed, which updates the bars and raises onValueChanged if the position differs from
 * the last one reported. lateUpdate rebuilds the content's layout, then clamps and reports, so
 * growth or an outside move is picked up each frame.
 */
#include "engine/ui/ScrollRect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/Scrollbar.hpp"

namespace ludo::engine {

namespace {
// Leaves out the translation, because v is a displacement and not a point.
Vec2 linear(const Affine2& m, Vec2 v) {
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}
float axisOf(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
} // namespace

void ScrollRect::setContent(GameObject* c) {
    content_ = Weak<GameObject>(c);
}

GameObject& ScrollRect::viewport() const {
    GameObject* v = viewport_.get();
    return v ? *v : gameObject();
}

void ScrollRect::setViewport(GameObject* v) {
    viewport_ = Weak<GameObject>(v);
}

bool ScrollRect::viewportContains(Vec2 world) const {
    const Affine2 m = viewport().transform().worldMatrix();
    if (std::abs(m.a * m.d - m.b * m.c) < 1e-12f) return false; // scaled to nothing
    return viewport().transform().containsWorldPoint(world);
}

void ScrollRect::setHorizontalScrollbar(Scrollbar* s) {
    hbarSub_.reset();
    hbar_ = Weak<Scrollbar>(s);
    if (s)
        hbarSub_ = s->onValueChanged.add([this](float v) {
            // changed() sets updatingBars_ while it writes to the bars, so the content can move a
            // bar without the bar moving the content in return.
            if (!updatingBars_) setAxis(0, v);
        });
    refresh();
}

void ScrollRect::setVerticalScrollbar(Scrollbar* s) {
    vbarSub_.reset();
    vbar_ = Weak<Scrollbar>(s);
    if (s)
        vbarSub_ = s->onValueChanged.add([this](float v) {
            if (!updatingBars_) setAxis(1, v);
        });
    refresh();
}

ScrollRect::Bounds ScrollRect::viewBounds() const {
    const Transform& t = viewport().transform();
    // The pivot is the origin: a 200 by 100 viewport with a centred pivot spans -100..100 and
    // -50..50.
    const Vec2 min{-t.pivot.x * t.sizeDelta.x, -t.pivot.y * t.sizeDelta.y};
    return {min, min + t.sizeDelta};
}

ScrollRect::Bounds ScrollRect::contentBounds() const {
    GameObject* c = content_.get();
    const Bounds view = viewBounds();
    // Missing content counts as exactly view-sized, so nothing is hidden and the bars are full.
    if (!c) return view;
    const Transform& ct = c->transform();
    // Going through world space makes this hold for any parents between viewport and content.
    const Affine2 toView = viewport().transform().worldMatrix().inverse() * ct.worldMatrix();
    const Vec2 lo{-ct.pivot.x * ct.sizeDelta.x, -ct.pivot.y * ct.sizeDelta.y};
    const Vec2 hi = lo + ct.sizeDelta;
    Bounds b{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    // All four corners are needed, since under rotation any of them can be the extreme one.
    for (Vec2 corner : {lo, Vec2{hi.x, lo.y}, Vec2{lo.x, hi.y}, hi}) {
        const Vec2 p = toView.apply(corner);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view is treated as view-sized, anchored at its pivot, so a short list
    // with its pivot at the top stays at the top.
    const Vec2 pivot = ct.pivot;
    for (int axis = 0; axis < 2; ++axis) {
        float& mn = axis == 0 ? b.min.x : b.min.y;
        float& mx = axis == 0 ? b.max.x : b.max.y;
        const float excess = axisOf(view.size(), axis) - (mx - mn);
        // With view height 600, content height 200 and pivot y 1, the excess of 400 all goes below
        // and the top edge stays put.
        if (excess > 0) {
            const float p = axisOf(pivot, axis);
            mn -= excess * p;
            mx += excess * (1 - p);
        }
    }
    return b;
}

void ScrollRect::moveContent(Vec2 viewDelta) {
    GameObject* c = content_.get();
    if (!c || (viewDelta.x == 0 && viewDelta.y == 0)) return;
    // The displacement goes from viewport units to world and then into the space of the content's
    // parent, where localPosition is measured. Without a parent, world space is that space.
    const Vec2 world = linear(viewport().transform().worldMatrix(), viewDelta);
    Vec2 local = world;
    if (GameObject* p = c->parent()) local = linear(p->transform().worldMatrix().inverse(), world);
    c->transform().localPosition.x += local.x;
    c->transform().localPosition.y += local.y;
}

void ScrollRect::clamp() {
    if (movementType != MovementType::Clamped || !content_.get()) return;
    const Bounds view = viewBounds(), content = contentBounds();
    Vec2 offset{};
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        // A negative minOffset is a gap at the low edge, a positive maxOffset one at the high
        // edge. View 0..100 with content 10..210 gives -10, which closes the gap. Since
        // contentBounds is never smaller than the view, both gaps cannot be open at once. The
        // 0.001 tolerance ignores rounding noise.
        const float minOffset = axisOf(view.min, axis) - axisOf(content.min, axis);
        const float maxOffset = axisOf(view.max, axis) - axisOf(content.max, axis);
        float o = 0;
        if (minOffset < -0.001f)
            o = minOffset;
        else if (maxOffset > 0.001f)
            o = maxOffset;
        (axis == 0 ? offset.x : offset.y) = o;
    }
    moveContent(offset);
}

Vec2 ScrollRect::normalizedPosition() const {
    const Bounds view = viewBounds(), content = contentBounds();
    float out[2];
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = axisOf(content.size(), axis) - axisOf(view.size(), axis);
        const float fromMin = axisOf(view.min, axis) - axisOf(content.min, axis);
        // With nothing hidden there is no range to divide by, so the result is 0 unless the
        // content reaches past the view's low edge.
        if (hidden <= 0.001f)
            out[axis] = fromMin > 0.001f ? 1.0f : 0.0f;
        else
            out[axis] = fromMin / hidden;
    }
    return {out[0], out[1]};
}

void ScrollRect::setAxis(int axis, float v) {
    // NaN would pass through the clamp and end up in the content's position.
    if (!content_.get() || !std::isfinite(v)) return;
    if (movementType == MovementType::Clamped) v = std::clamp(v, 0.0f, 1.0f);
    const Bounds view = viewBounds(), content = contentBounds();
    const float hidden = axisOf(content.size(), axis) - axisOf(view.size(), axis);
    if (hidden <= 0) {
        // Nothing can move, but the scrollbar that asked may have, so it is set back to the real
        // position.
        changed();
        return;
    }
    // For v 0.25 and 400 hidden, the content's low edge belongs 100 below the view's; d is the
    // distance still to go.
    const float wantedMin = axisOf(view.min, axis) - v * hidden;
    const float d = wantedMin - axisOf(content.min, axis);
    moveContent(axis == 0 ? Vec2{d, 0} : Vec2{0, d});
    changed();
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
    // Each axis moves and reports on its own, so a diagonal jump can raise onValueChanged twice.
    setAxis(0, p.x);
    setAxis(1, p.y);
}

void ScrollRect::scrollBy(Vec2 delta) {
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    moveContent(delta);
    // Runs after the move, so an overshoot is pulled back before anyone is told the position.
    clamp();
    changed();
}

void ScrollRect::lateUpdate() {
    // Lay the content out first so this frame's clamp sees this frame's size (rows just added).
    if (GameObject* c = content_.get()) LayoutGroup::rebuildTree(*c);
    refresh();
}

void ScrollRect::refresh() {
    clamp();
    changed();
}

void ScrollRect::changed() {
    const Vec2 n = normalizedPosition();
    const Bounds view = viewBounds(), content = contentBounds();
    updatingBars_ = true;
    if (Scrollbar* h = hbar_.get()) {
        h->setSize(content.size().x > 0 ? view.size().x / content.size().x : 1.0f);
        h->setValueWithoutNotify(n.x);
    }
    if (Scrollbar* v = vbar_.get()) {
        v->setSize(content.size().y > 0 ? view.size().y / content.size().y : 1.0f);
        v->setValueWithoutNotify(n.y);
    }
    updatingBars_ = false;
    // lateUpdate comes here every frame; without this test listeners would be called every frame
    // too.
    if (n == lastReported_) return;
    // Stored before raising, so a handler that calls refresh() without moving the content does not
    // set off another event.
    lastReported_ = n;
    onValueChanged.raise(n);
}

void ScrollRect::beginDrag(Vec2 world) {
    // Kept in viewport units together with the content's position; drag relies on both, so
    // beginDrag has to come first.
    dragStartPointer_ = viewport().transform().inverseTransformPoint(world);
    if (GameObject* c = content_.get()) dragStartContent_ = c->transform().localPosition;
}

void ScrollRect::drag(Vec2 world) {
    GameObject* c = content_.get();
    if (!c) return;
    // Follow the pointer from where the drag began, so the content catches up after a clamp.
    c->transform().localPosition = dragStartContent_;
    // The full distance since the start is applied each time, not the step since the last call.
    scrollBy(viewport().transform().inverseTransformPoint(world) - dragStartPointer_);
}

void ScrollRect::wheel(float delta) {
    // Vertical wins when both axes are on. A positive delta moves the content up, or left when
    // only horizontal is on, hence the opposite sign.
    if (vertical)
        scrollBy({0, delta * scrollSensitivity});
    else if (horizontal)
        scrollBy({-delta * scrollSensitivity, 0});
}

} // namespace ludo::engine
