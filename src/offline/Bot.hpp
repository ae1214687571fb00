// Bot: the computer opponent of a game against the computer. It rolls for every seat but the user's
// and picks the piece with the rules' preference order; the engine keeps the timing around it.
#pragma once

#include <cstdint>

namespace ludo::offline {

class LocalBoardView;

class Bot {
public:
    explicit Bot(LocalBoardView& engine) : engine_(engine) {}

    /// The seat it last rolled for.
    std::int32_t playerNum = -1;

    /// Rolls for `seat` as a tap on its dice would.
    void diceClick(std::int32_t seat);
    /// Chooses one of the mover's pieces for the last roll and moves it; nothing when none can move.
    void pinClick();

private:
    LocalBoardView& engine_;
};

} // namespace ludo::offline
