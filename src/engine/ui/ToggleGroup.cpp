/*
 * Holds weak references to its toggles in joining order and enforces exclusivity by calling back
 * into Toggle::set, which in turn consults this group. Queries and loops work on the pointer list
 * from toggles(), which skips expired entries.
 */
#include "engine/ui/ToggleGroup.hpp"

#include <algorithm>

#include "engine/ui/Toggle.hpp"

namespace ludo::engine {

ToggleGroup::~ToggleGroup() {
    for (auto& w : toggles_)
        if (Toggle* t = w.get()) t->group_.reset();
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (auto& w : toggles_)
        if (Toggle* t = w.get()) out.push_back(t);
    return out;
}

bool ToggleGroup::anyTogglesOn() const {
    return firstActiveToggle() != nullptr;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles())
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::firstActiveToggle() const {
    for (Toggle* t : toggles())
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
    const bool keep = allowSwitchOff;
    // Toggle::set would otherwise turn the last member back on, so switching off is allowed during
    // the loop and the setting restored after it.
    allowSwitchOff = true;
    for (Toggle* t : toggles())
        t->set(false, notify);
    allowSwitchOff = keep;
}

// The toggle passed in must already be on, or the last other member would refuse to go off when
// allowSwitchOff is false.
void ToggleGroup::notifyToggleOn(Toggle& on, bool notify) {
    // Handlers may change the membership; walk a snapshot.
    for (Toggle* t : toggles())
        if (t != &on && t->isOn()) t->set(false, notify);
}

void ToggleGroup::ensureValidState() {
    auto members = toggles();
    if (members.empty()) return;
    if (!allowSwitchOff && !anyTogglesOn()) {
        members.front()->setIsOn(true);
        return;
    }
    // The earliest joined member that is on stays on: with A off and B and C on, C is turned off.
    auto on = activeToggles();
    for (std::size_t i = 1; i < on.size(); ++i)
        on[i]->setIsOn(false);
}

void ToggleGroup::registerToggle(Toggle& t) {
    for (auto& w : toggles_)
        if (w.get() == &t) return;
    toggles_.emplace_back(&t);
}

void ToggleGroup::unregisterToggle(Toggle& t) {
    // Expired entries are dropped in the same pass.
    std::erase_if(toggles_, [&t](const Weak<Toggle>& w) { return w.expired() || w.get() == &t; });
}

} // namespace ludo::engine
