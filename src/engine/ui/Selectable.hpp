// Selectable: the common part of the controls a tap can press (Button, Toggle, InputField, Dropdown,
// Scrollbar): whether it is interactable, and the tint of its target graphic for the normal, pressed
// and non-pressable states. The EventSystem delivers presses and clicks to it.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/ui/Graphic.hpp"

namespace ludo::engine {

/// Tints of a control's target graphic by state.
struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor = Color::rgba8(200, 200, 200);
    Color disabledColor = Color::rgba8(200, 200, 200, 128); ///< the non-pressable state
    float colorMultiplier = 1.0f;
};

class Selectable : public Component {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    /// Active in hierarchy, enabled and interactable: a tap would reach it now.
    bool isInteractableNow() const { return interactable_ && isActiveAndEnabled(); }

    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& c);

    /// The graphic tinted by state; without one set, the Graphic on this control's own object.
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g);

    bool pressed() const { return pressed_; }

protected:
    friend class EventSystem;

    void onEnable() override { refreshTint(); }
    void onDisable() override;

    /// A pointer went down on this control (only when interactable).
    virtual void pointerDown();
    /// The pointer that went down on it was released or dragged away.
    virtual void pointerUp();
    /// Down and up on this control: a tap. The EventSystem calls it only when interactable.
    virtual void pointerClick() {}
    /// It became, or stopped being, the EventSystem's selected object.
    virtual void select() {}
    virtual void deselect() {}

    void refreshTint();

private:
    ColorBlock colors_;
    Weak<Graphic> target_;
    bool interactable_ = true;
    bool pressed_ = false;
};

} // namespace ludo::engine
