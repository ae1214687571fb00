// ContentSizeFitter: resizes its object to the preferred size of the LayoutGroup on the same object
// (a list that grows with its rows, inside a ScrollRect). The group applies it before placing its
// children.
#pragma once

#include "engine/core/Component.hpp"

namespace ludo::engine {

enum class FitMode { Unconstrained, PreferredSize };

class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    /// Resizes now; nothing without a LayoutGroup on the object.
    void apply();
};

} // namespace ludo::engine
