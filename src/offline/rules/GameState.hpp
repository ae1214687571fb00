#pragma once

#include "offline/rules/Board.hpp"
#include "offline/rules/DiceBag.hpp"

#include <array>

namespace ludo::rules {

// Each for themselves, or players 0 and 2 against players 1 and 3.
enum class PlayMode { Single, TeamUp };

// Against the computer, seat 0 is the user and the game ends as soon as the user finishes.
enum class Opponents { People, Computer };

// The values of the player records' `status` that the offline rules use.
enum class PlayerStatus { ACTIVE = 0, WINNER = 3 };

enum class Phase { AwaitingRoll, AwaitingMove, Over };

struct GameConfig {
    int seats = 2; // 2 (seats 0 and 2), 3 (seats 0, 1, 2) or 4; team play always uses four
    PlayMode mode = PlayMode::Single;
    Opponents opponents = Opponents::People;

    bool operator==(const GameConfig&) const = default;
};

struct Pin {
    int id = 0;
    int currentPosition = kYard;
    bool moveble = false; // may move with the last roll (set for the mover's pins on each roll)

    bool operator==(const Pin&) const = default;
};

struct Player {
    std::array<Pin, kPinsPerPlayer> pins{};
    PlayerStatus status = PlayerStatus::ACTIVE;
    int winPos = 0; // finishing place 1-3 once WINNER

    bool operator==(const Player&) const = default;
};

// The whole of a game: plain data, copyable, so the game server can keep and send it as it likes.
// Players are indexed by seat (player i sits in seat i).
struct GameState {
    GameConfig config;
    std::array<Player, kSeats> players{};
    std::array<DiceBag, kSeats> bags{}; // one per seat: a finished team player rolls its own bag
    Phase phase = Phase::AwaitingRoll;

    int playerIndex = -1;          // the seat whose turn it is
    int tmpPlayerIndex = -1;       // the seat that rolled last
    int numberGot = 0;             // the last roll
    int numberOfPlayer = 0;        // the player whose pieces the last roll moves
    int numberOfPinIdTrue = 0;     // how many pieces the last roll can move
    int pinIdForAutomaticMove = 0; // the last of them in pin order
    int numberOfFalse = 0;         // pieces that cannot move with a roll of 1-5
    int changeDiceTrun = 0;        // pieces that cannot move with a 6
    int bytePinId = 0;             // captured by the last move; kept until the next move, across rolls
    int pinIntoHome = 0;           // the last mover's pieces at home after the last move
    int numberOfWin = 0;           // players finished so far
    int AgainDiceTrunOnReachDestination = 0; // where the last move ended; 0 after a roll with no move

    bool operator==(const GameState&) const = default;
};

} // namespace ludo::rules
