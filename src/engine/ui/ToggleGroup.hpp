// ToggleGroup: makes its toggles exclusive: turning one on turns the others off. Unless
// allowSwitchOff is set, the one that is on cannot be turned off by itself, and a group that starts
// with none on turns its first toggle on.
#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

class Toggle;

class ToggleGroup : public Component {
public:
    ~ToggleGroup() override;

    bool allowSwitchOff = false;

    /// The member toggles in the order they joined.
    std::vector<Toggle*> toggles() const;
    bool anyTogglesOn() const;
    /// The members that are on.
    std::vector<Toggle*> activeToggles() const;
    Toggle* firstActiveToggle() const;
    /// Turns every member off, whatever allowSwitchOff says.
    void setAllTogglesOff(bool notify = true);
    /// `t` is on: turns every other member off.
    void notifyToggleOn(Toggle& t, bool notify = true);
    /// At most one on; exactly one when switching off is not allowed and there are members.
    void ensureValidState();

protected:
    void start() override { ensureValidState(); }

private:
    friend class Toggle;
    void registerToggle(Toggle& t);
    void unregisterToggle(Toggle& t);

    std::vector<Weak<Toggle>> toggles_;
};

} // namespace ludo::engine
