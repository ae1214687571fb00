/*
 * Flips a flag under the rules of an optional group, then mirrors it in the graphic's enabled
 * state. Membership is held on both sides, so setGroup and the destructor keep the group's list in
 * step.
 */
#include "engine/ui/Toggle.hpp"

#include "engine/ui/ToggleGroup.hpp"

namespace ludo::engine {

Toggle::~Toggle() {
    if (ToggleGroup* g = group_.get()) g->unregisterToggle(*this);
}

void Toggle::setGroup(ToggleGroup* g) {
    ToggleGroup* old = group_.get();
    if (old == g) return;
    if (old) old->unregisterToggle(*this);
    group_ = Weak<ToggleGroup>(g);
    if (!g) return;
    g->registerToggle(*this);
    if (isOn_ && g->isActiveAndEnabled()) g->notifyToggleOn(*this, true);
}

void Toggle::setGraphic(Graphic* g) {
    graphic_ = Weak<Graphic>(g);
    refreshGraphic();
}

void Toggle::onEnable() {
    Selectable::onEnable();
    refreshGraphic();
}

void Toggle::onDestroy() {
    setGroup(nullptr);
}

void Toggle::set(bool on, bool notify) {
    const bool was = isOn_;
    // Stored before the group is asked: when switching off, anyTogglesOn must not count this
    // toggle; when switching on, the others may go off because this one already counts.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    // The group rules only while both it and this toggle take part in the scene.
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        if (isOn_ || (!g->allowSwitchOff && !g->anyTogglesOn())) {
            isOn_ = true;
            g->notifyToggleOn(*this, notify);
        }
    }
    refreshGraphic();
    // A refused switch-off ends with isOn_ equal to was, so no event is raised.
    if (notify && isOn_ != was) onValueChanged.raise(isOn_);
}

void Toggle::refreshGraphic() {
    if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

} // namespace ludo::engine
