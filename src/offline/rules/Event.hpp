#pragma once

// What a step of the game did, in the order it happened. The board animates from these; the game
// server forwards them.

#include <array>
#include <variant>

namespace ludo::rules {

struct Rolled {
    int seat;   // who rolled
    int player; // whose pieces the roll moves (the partner's after a team player finished)
    int face;
    bool operator==(const Rolled&) const = default;
};

// The roll moved nothing; the turn step follows at once.
struct NoMove {
    int seat;
    bool operator==(const NoMove&) const = default;
};

struct Moved {
    int player;
    int pinId;
    int from; // -1 when entering
    int to;
    bool operator==(const Moved&) const = default;
};

struct Captured {
    int player; // owner of the captured piece
    int pinId;
    int position; // where it stood, in its owner's frame; it is back at -1 now
    int byPinId;
    bool operator==(const Captured&) const = default;
};

struct ReachedHome {
    int player;
    int pinId;
    bool operator==(const ReachedHome&) const = default;
};

struct PlayerFinished {
    int player;
    int winPos;
    bool operator==(const PlayerFinished&) const = default;
};

// The seat that just played rolls again (a six, a capture, or a piece reaching home).
struct ExtraTurn {
    int seat;
    bool operator==(const ExtraTurn&) const = default;
};

struct NextTurn {
    int seat;
    bool operator==(const NextTurn&) const = default;
};

struct GameOver {
    // Place of each seat's player: 1 for the winner; 0 for a seat not in play. Single play: finished
    // players by their finishing place, the others share the last place (the number of seats).
    // Team play: 1 for both players of the team that finished, 2 for the other team.
    std::array<int, 4> places;
    bool operator==(const GameOver&) const = default;
};

using Event =
    std::variant<Rolled, NoMove, Moved, Captured, ReachedHome, PlayerFinished, ExtraTurn, NextTurn, GameOver>;

} // namespace ludo::rules
