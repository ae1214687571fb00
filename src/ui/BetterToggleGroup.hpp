// BetterToggleGroup: a radio group of toggles (one on at a time) whose direct children are its
// toggles. It reports the toggle that has just come on, and can be set by a child's name.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/ui/ToggleGroup.hpp"

namespace ludo::engine {
class Toggle;
}

namespace ludo::ui {

class BetterToggleGroup : public engine::ToggleGroup {
public:
    /// Raised with the toggle that is now on; turning a toggle off raises nothing.
    engine::Event<engine::Toggle*> OnChange;

    /// The first toggle of the group that is on, or nullptr.
    engine::Toggle* Active() const;
    /// Turns on the child toggle named `toggleName` and every other child off. Always true; with no
    /// such child the group keeps the toggle it has on (the group never has none on).
    bool select(std::string_view toggleName);
    /// Raises OnChange with `newactive`.
    virtual void DoOnChange(engine::Toggle* newactive);

protected:
    void awake() override;
    void start() override;

private:
    /// Child toggles that belong to no group join this one.
    void adoptChildren();

    std::vector<engine::Subscription> changes_;
};

} // namespace ludo::ui
