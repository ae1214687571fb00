// EventSystem: routes pointer, wheel and text input to the widgets and remembers the currently
// selected object (the last control pressed).
//
// Hits: the topmost active Graphic with raycastTarget under the pointer, in reverse draw order (the
// kept objects over the active scene, children over their parent, later siblings over earlier
// ones). Inside a ScrollRect's content only points within its viewport count. A hit goes to the
// nearest enabled control at or above the hit object; a non-interactable one swallows it.
// Down and up on the same control is a click; moving further than the drag threshold hands the
// pointer to the nearest ScrollRect or Scrollbar instead and cancels the click. The wheel scrolls
// the ScrollRect under the pointer. Typed text and edit keys go to the focused InputField.
//
// A press selects the control pressed (nothing when it is not interactable, or when no control was
// hit): selecting an InputField focuses it, and leaving it ends its edit.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Input.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {

class Component;
class GameObject;
class InputField;
class ScrollRect;
class Selectable;

/// The outcome of a programmatic tap or typing: ok, or why nothing happened.
struct WidgetResult {
    bool ok = true;
    std::string error;
    static WidgetResult success() { return {}; }
    static WidgetResult failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

class EventSystem {
public:
    /// Pointer travel (canvas units) after which a press becomes a drag.
    static constexpr float dragThreshold = 10.0f;

    // Input from the backends; delivered in order by the next processInput().
    void pushPointer(PointerEvent e) { queue_.emplace_back(e); }
    void pushWheel(WheelEvent e) { queue_.emplace_back(e); }
    void pushText(TextEvent e) { queue_.emplace_back(std::move(e)); }
    void pushEditKey(EditKey k) { queue_.emplace_back(k); }

    GameObject* currentSelectedGameObject() const;
    /// Selects `o` (nullptr: nothing). The old selection is told it lost it (an InputField ends its
    /// edit), the new one that it got it (an InputField takes the keyboard).
    void setSelectedGameObject(GameObject* o);
    /// The InputField that has the keyboard, or nullptr (the window backend starts text input while
    /// there is one and reads its caret).
    InputField* focusedInputField() const;

    /// Frame input phase: delivers what was pushed since the last frame.
    void processInput();

    /// The object whose graphic a pointer at `world` hits, or nullptr.
    GameObject* raycast(Vec2 world) const;
    /// The roots of the active scene, then the kept roots: the order they are drawn in.
    static std::vector<GameObject*> rootsInDrawOrder();

    /// Does what a tap on `o` does: selects the nearest control at or above it and clicks it.
    /// Errors: "missing", "inactive", "no clickable widget", "not interactable".
    WidgetResult click(GameObject* o);
    /// Sets the text of the InputField at or above `o` as typing it into the emptied field would:
    /// focuses it, filters and limits the text, raises onValueChanged, then ends the edit
    /// (onEndEdit). Errors: "missing", "inactive", "no input field", "not interactable".
    WidgetResult type(GameObject* o, std::string_view text);

private:
    struct Pointer {
        int id = 0;
        Vec2 downPosition{};
        Weak<Selectable> press;
        Weak<Component> dragTarget; ///< a ScrollRect or a Scrollbar
        bool dragging = false;
        bool eligibleForClick = false;
    };
    using Queued = std::variant<PointerEvent, WheelEvent, TextEvent, EditKey>;

    void deliver(const Queued& q);
    void pointerDown(const PointerEvent& e);
    void pointerMove(const PointerEvent& e);
    void pointerUp(const PointerEvent& e);
    void wheel(const WheelEvent& e);
    Pointer* findPointer(int id);

    std::vector<Queued> queue_;
    std::vector<Pointer> pointers_;
    Weak<GameObject> selected_;
};

} // namespace ludo::engine
