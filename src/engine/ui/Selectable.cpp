/*
 * State changes end in refreshTint, which picks one colour from the interactable and pressed flags
 * and pushes it to the target graphic.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/core/GameObject.hpp"

namespace ludo::engine {

void Selectable::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) pressed_ = false;
    refreshTint();
}

void Selectable::setColors(const ColorBlock& c) {
    colors_ = c;
    refreshTint();
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    // A target that was set and has since gone gives null; the control's own graphic stands in
    // only when none was set.
    return target_.address() ? nullptr : gameObject().getComponent<Graphic>();
}

void Selectable::setTargetGraphic(Graphic* g) {
    // Resolved before target_ changes, so the outgoing graphic, whether set or the control's own,
    // loses its state tint.
    if (Graphic* old = targetGraphic(); old && old != g) old->setTint(Color::white());
    target_ = Weak<Graphic>(g);
    refreshTint();
}

void Selectable::onDisable() {
    pressed_ = false;
    refreshTint();
}

void Selectable::pointerDown() {
    pressed_ = true;
    refreshTint();
}

void Selectable::pointerUp() {
    pressed_ = false;
    refreshTint();
}

void Selectable::refreshTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    // Disabled wins over pressed.
    const Color base = !interactable_ ? colors_.disabledColor
                       : pressed_     ? colors_.pressedColor
                                      : colors_.normalColor;
    const float m = colors_.colorMultiplier;
    g->setTint({base.r * m, base.g * m, base.b * m, base.a * m});
}

} // namespace ludo::engine
