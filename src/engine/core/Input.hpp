// Input events handed to the engine by a backend (window, driver or test), in canvas coordinates.
#pragma once

#include <string>

#include "engine/core/Math.hpp"

namespace ludo::engine {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{}; ///< canvas units, origin at the centre, y up
    int pointerId = 0;
};

struct WheelEvent {
    Vec2 position{};
    float delta = 0; ///< positive scrolls content up
};

enum class EditKey { Backspace, Delete, Left, Right, Home, End, Enter };

struct TextEvent {
    std::string text; ///< UTF-8 typed or pasted text
};

} // namespace ludo::engine
