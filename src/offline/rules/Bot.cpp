#include "offline/rules/Bot.hpp"

#include "offline/rules/Rules.hpp"

namespace ludo::rules {

std::optional<int> Bot::choosePin(const GameState& state, int roll) {
    const int mover = state.numberOfPlayer;
    if (mover < 0 || mover >= kSeats) return std::nullopt;
    const auto& pins = state.players[mover].pins;

    bool allInYard = true;
    for (const Pin& pin : pins)
        allInYard = allInYard && pin.currentPosition == kYard;
    if (roll == 6 && allInYard) return pins[0].id;

    for (const Pin& pin : pins)
        if (pin.currentPosition >= kStart && captureTarget(state, mover, pin.currentPosition, roll) != 0)
            return pin.id;

    if (roll == 6)
        for (const Pin& pin : pins)
            if (pin.currentPosition == kYard) return pin.id;

    // A safe square, or into the home column or home.
    for (const Pin& pin : pins) {
        const int target = pin.currentPosition + roll;
        if (isSafePosition(target) ||
            (pin.currentPosition >= kStart && target > kLastLoop && canMove(pin.currentPosition, roll)))
            return pin.id;
    }

    for (const Pin& pin : pins)
        if (pin.currentPosition >= kStart && canMove(pin.currentPosition, roll)) return pin.id;
    return std::nullopt;
}

} // namespace ludo::rules
