// EventSystem: routes pointer, wheel and text input to the widgets and remembers the currently
// selected object (the last control pressed).
#pragma once

#include <vector>

#include "engine/Input.hpp"
#include "engine/Tracked.hpp"

namespace ludo::engine {

class GameObject;

class EventSystem {
public:
    void pushPointer(PointerEvent e) { pointers_.push_back(e); }
    void pushWheel(WheelEvent e) { wheels_.push_back(e); }
    void pushText(TextEvent e) { texts_.push_back(std::move(e)); }
    void pushEditKey(EditKey k) { keys_.push_back(k); }

    GameObject* currentSelectedGameObject() const;
    void setSelectedGameObject(GameObject* o);

    /// Frame input phase: delivers what was pushed since the last frame.
    void processInput();

private:
    std::vector<PointerEvent> pointers_;
    std::vector<WheelEvent> wheels_;
    std::vector<TextEvent> texts_;
    std::vector<EditKey> keys_;
    Weak<GameObject> selected_;
};

} // namespace ludo::engine
