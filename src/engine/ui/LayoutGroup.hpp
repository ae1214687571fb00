// LayoutGroup: places the active children of its object in a column (VerticalLayoutGroup) or a row
// (HorizontalLayoutGroup), in child order, inside its rectangle less the padding.
//
// A child's own size is its preferred size. Along the main axis, childForceExpand shares leftover
// space among the children's slots (childControl then stretches the children to their slots);
// across it, childControl with childForceExpand stretches them to the full width (or height).
// Children that are not stretched sit in their slot by childAlignment. The topmost enabled group
// of a tree lays out its whole subtree in lateUpdate, innermost groups first; rebuildTree() does
// the same on demand (after adding rows, before reading positions).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/ui/TextAnchor.hpp"

namespace ludo::engine {

class GameObject;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class LayoutAxis { Horizontal, Vertical };

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    /// Lays the children out from the last to the first.
    bool reverseArrangement = false;

    LayoutAxis axis() const { return axis_; }
    /// Width and height the active children need with padding and spacing.
    Vec2 preferredSize() const;
    /// Sizes this object (when it has a ContentSizeFitter) and places its children now.
    void setLayout();
    /// Lays out every enabled group in `root`'s subtree, innermost first, then once more from the
    /// top so that children resized by their parents place their own children again.
    static void rebuildTree(GameObject& root);

protected:
    explicit LayoutGroup(LayoutAxis axis) : axis_(axis) {}
    void lateUpdate() override;

private:
    void arrange();
    LayoutAxis axis_;
};

} // namespace ludo::engine
