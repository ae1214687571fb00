// ClickBindings: the button-to-operation wiring a screen owns. The scene binds each button of a
// screen to one of its operations; the subscriptions live as long as the screen.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
}

namespace ludo::lobby {

class ClickBindings {
public:
    /// Runs `action` on every click of `button`; a null button is skipped.
    void bind(engine::Button* button, std::function<void()> action);
    void clear() { subscriptions_.clear(); }

private:
    std::vector<engine::Subscription> subscriptions_;
};

} // namespace ludo::lobby
