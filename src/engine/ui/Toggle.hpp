// Toggle: an on/off control. A tap flips it; in a ToggleGroup turning one on turns the others off.
// Its graphic (the check mark) is enabled exactly while it is on.
#pragma once

#include "engine/core/Event.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Selectable.hpp"

namespace ludo::engine {

class ToggleGroup;

class Toggle : public Selectable {
public:
    ~Toggle() override;

    bool isOn() const { return isOn_; }
    /// Sets the value; raises onValueChanged when it changed. In a group that allows no switch-off,
    /// the last toggle that is on stays on.
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    Event<bool> onValueChanged;

    ToggleGroup* group() const { return group_.get(); }
    /// Joins `g` (nullptr leaves the current group). Joining while on turns the group's others off.
    void setGroup(ToggleGroup* g);

    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* g);

protected:
    void onEnable() override;
    void onDestroy() override;
    void pointerClick() override { setIsOn(!isOn_); }

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void refreshGraphic();

    bool isOn_ = false;
    Weak<ToggleGroup> group_;
    Weak<Graphic> graphic_;
};

} // namespace ludo::engine
