// PinView: one piece on the board: its colour, its identity in every message and the board's copy of
// its position (-1 yard, 0-50 loop from its own start, 51-55 home column, 56 home).
#pragma once

#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class Text;
class GameObject;
class Image;
} // namespace ludo::engine

namespace ludo::match {

class PinView : public engine::Component {
public:
    enum class PinColor : std::int32_t { RED = 0, GREEN = 1, YELLOW = 2, BLUE = 3 };

    static constexpr std::int32_t yardPosition = -1;
    static constexpr std::int32_t homePosition = 56;

    PinView() = default;
    explicit PinView(PinColor color) : pinColor(color) {}

    PinColor pinColor = PinColor::RED;
    std::int32_t id = 0;                           ///< 0: no piece yet
    std::int32_t currentPositon = -1;              ///< yardPosition .. homePosition
    engine::GameObject* hanger = nullptr;          ///< the piece's own yard anchor
    engine::Image* rotatePinBottomImage = nullptr; ///< ring shown while the piece may be chosen
    engine::Button* button = nullptr;              ///< pressing it asks the board to move the piece
    /// The round mark with the number of pieces on a square shared by more than two.
    engine::GameObject* countBadge = nullptr;
    engine::Text* countText = nullptr;
    /// The invisible area that takes the piece's taps, larger than the drawn piece.
    engine::GameObject* hitArea = nullptr;

    bool inYard() const { return currentPositon < 0; }

protected:
    void awake() override;

private:
    engine::Subscription click_;
};

} // namespace ludo::match
