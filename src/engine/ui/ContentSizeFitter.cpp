/*
 * Copies the layout group's preferred width and height into the object's sizeDelta, each axis only
 * when its own fit mode asks for it.
 */
#include "engine/ui/ContentSizeFitter.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/LayoutGroup.hpp"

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
