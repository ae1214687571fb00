#include "offline/rules/Bot.hpp"

#include "offline/rules/Rules.hpp"

namespace ludo::rules::bot_detail {

// Kept apart from the masks for rolls outside 1-6, where a target square behind the start would make
// the capture rule look at yards, and for boards with an opposing piece without an id, which the capture
// rule never reports taken.
std::optional<int> chooseByRules(const GameState& state, int mover, int roll) {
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

} // namespace ludo::rules::bot_detail
