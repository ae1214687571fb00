/*
 * Turns the children's sizes into slots along the main axis and offsets across it, then writes
 * each child's size and local position. Every frame the topmost enabled group calls rebuildTree,
 * which makes two passes over the subtree: setLayout from the innermost group outwards, then
 * arrange from the top down. Sizes thus travel up first and stretched sizes travel back down. The
 * child's sizeDelta is both input and output, so a stretched size is what the next pass measures.
 */
#include "engine/ui/LayoutGroup.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/ui/ContentSizeFitter.hpp"

namespace ludo::engine {

namespace {

// Inactive and dying children are left out, so they take neither a slot nor a gap.
std::vector<GameObject*> layoutChildren(const GameObject& o, bool reverse) {
    std::vector<GameObject*> out;
    for (auto& c : o.children())
        if (c->activeSelf() && !c->destroying()) out.push_back(c.get());
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

float& comp(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float comp(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// An inactive object ends the descent, while a disabled group is merely skipped and its children
// are still searched.
void collectGroups(GameObject& o, std::vector<LayoutGroup*>& out) {
    if (!o.activeInHierarchy() || o.destroying()) return;
    if (auto* g = o.getComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) out.push_back(g);
    for (auto& c : o.children())
        collectGroups(*c, out);
}

} // namespace

Vec2 LayoutGroup::preferredSize() const {
    const int m = axis_ == LayoutAxis::Horizontal ? 0 : 1, c = 1 - m;
    const auto kids = layoutChildren(gameObject(), false);
    float mainSum = 0, crossMax = 0;
    for (GameObject* k : kids) {
        mainSum += comp(k->transform().sizeDelta, m);
        crossMax = std::max(crossMax, comp(k->transform().sizeDelta, c));
    }
    // Gaps lie only between children: three of 40 with spacing 10 need 140 before padding. The
    // empty test avoids subtracting 1 from an unsigned 0.
    if (!kids.empty()) mainSum += spacing * static_cast<float>(kids.size() - 1);
    Vec2 out;
    comp(out, m) = mainSum;
    comp(out, c) = crossMax;
    return {out.x + padding.left + padding.right, out.y + padding.top + padding.bottom};
}

void LayoutGroup::setLayout() {
    // The fitter runs first because arrange reads this object's sizeDelta.
    if (auto* fitter = gameObject().getComponent<ContentSizeFitter>(); fitter && fitter->enabled())
        fitter->apply();
    arrange();
}

void LayoutGroup::arrange() {
    const int m = axis_ == LayoutAxis::Horizontal ? 0 : 1, c = 1 - m;
    const auto kids = layoutChildren(gameObject(), reverseArrangement);
    if (kids.empty()) return;

    const Transform& t = transform();
    const Vec2 inner{t.sizeDelta.x - padding.left - padding.right,
                     t.sizeDelta.y - padding.top - padding.bottom};
    const bool controlMain = m == 0 ? childControlWidth : childControlHeight;
    const bool forceMain = m == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool controlCross = c == 0 ? childControlWidth : childControlHeight;
    const bool forceCross = c == 0 ? childForceExpandWidth : childForceExpandHeight;
    // Offsets are measured from the leading edge: left for x, top for y.
    const float fracX = anchorX(childAlignment), fracY = 1 - anchorY(childAlignment);
    const float fracMain = m == 0 ? fracX : fracY, fracCross = c == 0 ? fracX : fracY;

    const float n = static_cast<float>(kids.size());
    float total = spacing * (n - 1);
    for (GameObject* k : kids)
        total += comp(k->transform().sizeDelta, m);
    // An inner size of 320 with three children of 80 and spacing 10 gives total 260 and extra 20,
    // so slots are 100. Once children are stretched to 100 the total is 320 and extra is 0, so
    // repeated passes are stable. Children that overflow are not shrunk.
    const float extra = forceMain && comp(inner, m) > total ? (comp(inner, m) - total) / n : 0;
    const float block = total + extra * n;
    // Negative when the children overflow: inner 100, block 140 and fraction 0.5 start at -20,
    // spilling equally at both ends.
    float cursor = (comp(inner, m) - block) * fracMain;

    // Local coordinates have their origin at the pivot and y pointing up: width 200, pivot 0.5 and
    // left padding 10 give -90.
    const float left = -t.pivot.x * t.sizeDelta.x + padding.left;
    const float top = (1 - t.pivot.y) * t.sizeDelta.y - padding.top;
    for (GameObject* k : kids) {
        Transform& kt = k->transform();
        Vec2 size = kt.sizeDelta;
        const float slot = comp(size, m) + extra;
        float offMain = cursor;
        if (controlMain)
            comp(size, m) = slot;
        else
            offMain += (slot - comp(size, m)) * fracMain;
        if (controlCross && forceCross) comp(size, c) = comp(inner, c);
        const float offCross = (comp(inner, c) - comp(size, c)) * fracCross;
        kt.sizeDelta = size;

        const float offX = m == 0 ? offMain : offCross, offY = m == 0 ? offCross : offMain;
        // A position places the child's pivot, not its edge. With top 0, offset 30, height 20 and
        // pivot 0.5, y is -40.
        kt.localPosition.x = left + offX + kt.pivot.x * size.x;
        kt.localPosition.y = top - offY - (1 - kt.pivot.y) * size.y;
        cursor += slot + spacing;
    }
}

void LayoutGroup::lateUpdate() {
    // The topmost group lays out the whole subtree, so nested sizes settle in one frame.
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* g = p->getComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) return;
    rebuildTree(gameObject());
}

void LayoutGroup::rebuildTree(GameObject& root) {
    std::vector<LayoutGroup*> groups; // pre-order: parents before children
    collectGroups(root, groups);
    // Reversed pre-order reaches nested groups before the groups that contain them.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        (*it)->setLayout();
    for (LayoutGroup* g : groups)
        g->arrange();
}

} // namespace ludo::engine
