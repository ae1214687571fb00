#include "ui/BetterToggleGroup.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Toggle.hpp"

namespace ludo::ui {

using engine::Toggle;

void BetterToggleGroup::awake() {
    // Joined before anything can be tapped, so the group rules from the first frame on.
    adoptChildren();
}

void BetterToggleGroup::start() {
    adoptChildren();
    for (const auto& child : gameObject().children()) {
        if (auto* t = child->getComponent<Toggle>()) {
            changes_.push_back(t->onValueChanged.add([this](bool on) {
                if (on) DoOnChange(Active());
            }));
        }
    }
    // After listening: a group that starts with none on turns its first toggle on, and says so.
    engine::ToggleGroup::start();
}

void BetterToggleGroup::adoptChildren() {
    for (const auto& child : gameObject().children()) {
        if (auto* t = child->getComponent<Toggle>(); t && !t->group()) t->setGroup(this);
    }
}

Toggle* BetterToggleGroup::Active() const {
    return firstActiveToggle();
}

bool BetterToggleGroup::select(std::string_view toggleName) {
    for (const auto& child : gameObject().children()) {
        if (auto* t = child->getComponent<Toggle>()) t->setIsOn(child->name() == toggleName);
    }
    return true;
}

void BetterToggleGroup::DoOnChange(Toggle* newactive) {
    OnChange.raise(newactive);
}

} // namespace ludo::ui
