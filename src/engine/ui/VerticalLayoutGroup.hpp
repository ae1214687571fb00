// VerticalLayoutGroup: a LayoutGroup along the vertical axis (a column, top to bottom).
#pragma once

#include "engine/ui/LayoutGroup.hpp"

namespace ludo::engine {

class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(LayoutAxis::Vertical) {}
};

} // namespace ludo::engine
