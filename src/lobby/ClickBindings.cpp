/*
 * Turns each valid pair into a subscription kept in one list; an empty action is skipped like a
 * null button.
 */
#include "lobby/ClickBindings.hpp"

#include <utility>

#include "engine/ui/Button.hpp"

namespace ludo::lobby {

void ClickBindings::bind(engine::Button* button, std::function<void()> action) {
    if (!button || !action) return;
    subscriptions_.push_back(button->onClick.add(std::move(action)));
}

} // namespace ludo::lobby
