#pragma once

// The rules as pure functions of the game state. Game applies them step by step; the computer
// opponent and the board read them too.

#include "offline/rules/GameState.hpp"

#include <array>
#include <optional>

namespace ludo::rules {

// Team play always uses four seats; any seat count other than 3 or 4 means two.
GameConfig normalised(GameConfig config);

// A fresh game before its first turn step: every pin in its yard, ids 1-16, no seat to play yet.
GameState newGame(GameConfig config);

// Two seats use seats 0 and 2, three use 0, 1 and 2.
bool seatInUse(const GameConfig& config, int seat);

constexpr int partnerOf(int player) {
    return (player + 2) % kSeats;
}

// How far a pin at `position` moves with `roll`: one step from the yard on a six, `roll` squares on
// the board when that does not overshoot home, and 0 when it cannot move.
int stepsFor(int position, int roll);
inline bool canMove(int position, int roll) {
    return stepsFor(position, roll) > 0;
}

// The id of the piece that the mover's pin at `position` captures with `roll`, or 0. A capture needs
// exactly one opposing piece on the target loop square (team partners do not count); never when
// entering, in the home column, or on a safe square.
int captureTarget(const GameState& state, int mover, int position, int roll);

// Whose pieces a roll of `seat` moves: in team play a finished player rolls for the partner.
int moverFor(const GameState& state, int seat);

// A seat takes its turn when it is in use and, in single play, its player has not finished.
bool seatPlays(const GameState& state, int seat);

// Due after a six, a capture by the last move (kept across rolls until the next move) or a move home.
bool extraTurnDue(const GameState& state);

int pinsAtHome(const Player& player);

// Places of the seats' players as the win screen shows them (see GameOver).
std::array<int, kSeats> places(const GameState& state);

// The one piece the last roll can move, which is then moved without asking.
std::optional<int> automaticPin(const GameState& state);

// Against the computer every seat but 0 rolls by itself, and the computer picks the piece whenever the
// mover is not the user and there is a choice.
bool computerRolls(const GameState& state);
bool computerChooses(const GameState& state);

} // namespace ludo::rules
