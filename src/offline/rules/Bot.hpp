#pragma once

#include "offline/rules/GameState.hpp"

#include <optional>

namespace ludo::rules {

// The computer opponent's choice of piece: a fixed order of preferences over the mover's pins, with
// ties to the lowest slot. It looks no further ahead than this roll.
class Bot {
public:
    // The id of the mover's (state.numberOfPlayer's) pin to move with `roll`, or none when no pin can move.
    static std::optional<int> choosePin(const GameState& state, int roll);
};

} // namespace ludo::rules
