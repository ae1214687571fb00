/*
 * Copies the preferred size of the object's LayoutGroup into sizeDelta, separately per axis. An
 * axis with another fit mode keeps its size, as do both without a group.
 */
#include "engine/ContentSizeFitter.hpp"

#include "engine/GameObject.hpp"
#include "engine/LayoutGroup.hpp"

namespace ludo::engine {

void ContentSizeFitter::apply() {
    const LayoutGroup* group = gameObject().getComponent<LayoutGroup>();
    if (!group) return;
    const Vec2 preferred = group->preferredSize();
    Vec2& size = transform().sizeDelta;
    if (horizontalFit == FitMode::PreferredSize) size.x = preferred.x;
    if (verticalFit == FitMode::PreferredSize) size.y = preferred.y;
}

} // namespace ludo::engine
