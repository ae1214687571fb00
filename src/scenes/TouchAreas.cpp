/*
 * Walks an object tree and gives each control with too small a tap area a clear child image that
 * catches taps around it. The walk carries the accumulated scale downwards, so that the minimum
 * size can be converted into a control's own units, and a second recursion measures the present
 * tap area in those units. The added child's name marks a control as done, so a control resized
 * afterwards keeps the area it got first.
 */
#include "scenes/TouchAreas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"

namespace ludo::scenes {

namespace {

constexpr const char* areaName = "TouchArea";

/// A scale of 0 is a closed pop-up: it opens at its full size.
float opened(float s) {
    // The absolute value keeps the sizes of mirrored objects positive: -2 gives 2, 0.5 stays 0.5
    // and 0 gives 1, which also rules out a division by zero in widen.
    return std::abs(s) < 1e-6f ? 1.0f : std::abs(s);
}

// Starts inside out, so the first graphic sets all four sides; left > right therefore still means
// that nothing was collected.
struct Box {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    bool empty() const { return left > right; }
};

/// The area, in `control`'s own units, of the graphics that send their taps to it: its own and those
/// of the objects under it up to the next control.
void collect(const engine::GameObject& o, float x, float y, float sx, float sy, Box& box, bool self) {
    // A nested control takes its own taps, so its whole subtree is left out; `self` lets the
    // starting control past this test.
    if (!self && o.getComponent<engine::Selectable>()) return;
    const auto& t = o.transform();
    for (const auto& c : o.components()) {
        const auto* g = dynamic_cast<const engine::Graphic*>(c.get());
        if (!g || !g->raycastTarget) continue;
        const float w = t.sizeDelta.x * sx, h = t.sizeDelta.y * sy;
        // Finds the centre from the pivot: with pivot y 1 and height 100, an object at y 0 has its
        // centre at -50.
        const float cx = x + (0.5f - t.pivot.x) * w, cy = y + (0.5f - t.pivot.y) * h;
        box.left = std::min(box.left, cx - w / 2);
        box.right = std::max(box.right, cx + w / 2);
        box.bottom = std::min(box.bottom, cy - h / 2);
        box.top = std::max(box.top, cy + h / 2);
    }
    for (const auto& c : o.children()) {
        const auto& ct = c->transform();
        collect(*c, x + sx * ct.localPosition.x, y + sy * ct.localPosition.y, sx * opened(ct.localScale.x),
                sy * opened(ct.localScale.y), box, false);
    }
}

void widen(engine::GameObject& o, float worldX, float worldY) {
    if (o.getComponent<engine::Selectable>() && !o.find(areaName)) {
        Box box;
        collect(o, 0, 0, 1, 1, box, true);
        if (!box.empty()) {
            const float w = box.right - box.left, h = box.top - box.bottom;
            // Converts the minimum into the control's units: at scale 0.5 it must be 288 units
            // wide to cover 144 on the canvas.
            const float needX = minTouch / worldX, needY = minTouch / worldY;
            if (w < needX - 0.01f || h < needY - 0.01f) {
                engine::GameObject& area = o.createChild(areaName);
                area.transform().localPosition = {(box.left + box.right) / 2, (box.bottom + box.top) / 2, 0};
                // A side that is already long enough keeps its length: 300 by 80 at scale 1
                // becomes 300 by 144.
                area.transform().sizeDelta = {std::max(w, needX), std::max(h, needY)};
                // Drawn first, under the control's own pictures; clear, so nothing shows.
                area.setAsFirstSibling();
                auto& img = area.addComponent<engine::Image>(nullptr);
                img.color = engine::Color{0, 0, 0, 0};
            }
        }
    }
    // The new area is added before this loop begins, so the child list does not change while it is
    // being walked.
    for (const auto& c : o.children()) {
        const auto& ct = c->transform();
        widen(*c, worldX * opened(ct.localScale.x), worldY * opened(ct.localScale.y));
    }
}

} // namespace

void widenTouchAreas(engine::GameObject& root) {
    // The walk starts with the root's own scale; scales of objects above it are not counted.
    const auto& t = root.transform();
    widen(root, opened(t.localScale.x), opened(t.localScale.y));
}

void widenTouchAreas(engine::Scene& scene) {
    for (const auto& root : scene.roots())
        widenTouchAreas(*root);
}

} // namespace ludo::scenes
