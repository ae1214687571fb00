// HorizontalLayoutGroup: a LayoutGroup along the horizontal axis (a row, left to right).
#pragma once

#include "engine/ui/LayoutGroup.hpp"

namespace ludo::engine {

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(LayoutAxis::Horizontal) {}
};

} // namespace ludo::engine
