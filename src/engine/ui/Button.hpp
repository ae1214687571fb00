// Button: a control that raises onClick when tapped while interactable.
#pragma once

#include "engine/core/Event.hpp"
#include "engine/ui/Selectable.hpp"

namespace ludo::engine {

class Button : public Selectable {
public:
    Event<> onClick;

protected:
    void pointerClick() override { onClick.raise(); }
};

} // namespace ludo::engine
