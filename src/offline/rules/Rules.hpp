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
inline bool seatInUse(const GameConfig& config, int seat) {
    if (seat < 0 || seat >= kSeats) return false;
    switch (config.seats) {
    case 4:
        return true;
    case 3:
        return seat <= 2;
    default:
        return seat == 0 || seat == 2;
    }
}

constexpr int partnerOf(int player) {
    return (player + 2) % kSeats;
}

// How far a pin at `position` moves with `roll`: one step from the yard on a six, `roll` squares on
// the board when that does not overshoot home, and 0 when it cannot move.
// The small rules below are defined here so that every caller inlines them: a game asks them for every
// pin on every roll and move.
inline int stepsFor(int position, int roll) {
    if (roll < 1 || roll > 6) return 0;
    if (position == kYard) return roll == 6 ? 1 : 0;
    if (position < kStart || position + roll > kHome) return 0;
    return roll;
}
inline bool canMove(int position, int roll) {
    return stepsFor(position, roll) > 0;
}

// The id of the piece that the mover's pin at `position` captures with `roll`, or 0. A capture needs
// exactly one opposing piece on the target loop square (team partners do not count); never when
// entering, in the home column, or on a safe square.
inline int captureTarget(const GameState& state, int mover, int position, int roll) {
    if (mover < 0 || mover >= kSeats) return 0;
    const int target = position + roll;
    // Whether the square can be a capture at all, and the count below, without branches: where pieces
    // stand and how far they move is as good as random to the branch predictor.
    const unsigned open =
        (position >= kStart ? 1U : 0U) & (target <= kLastLoop ? 1U : 0U) & (isSafePosition(target) ? 0U : 1U);
    const bool team = state.config.mode == PlayMode::TeamUp;
    int found = 0;
    int hits = 0;
    // d: how many seats after the mover player j sits.
    for (int d = 1; d < kSeats; ++d) {
        if (team && d == 2) continue; // the partner
        const int j = (mover + d) % kSeats;
        // The one position of player j that lies on the target square: positionInFrame(j, q, mover) ==
        // target solved for q once per player instead of once per piece. Player j's 51 is in its home
        // column, so nothing of j can stand there.
        int wanted = target - d * kSeatDistance;
        wanted += wanted < 0 ? kLoopSquares : 0;
        const unsigned onLoop = wanted <= kLastLoop ? 1U : 0U;
        for (const Pin& pin : state.players[static_cast<std::size_t>(j)].pins) {
            const unsigned here = onLoop & (pin.currentPosition == wanted ? 1U : 0U);
            hits += static_cast<int>(here);
            found = here != 0 ? pin.id : found;
        }
    }
    // Two or more pieces on one square (of one player or several) protect each other.
    return (open & (hits == 1 ? 1U : 0U)) != 0 ? found : 0;
}

// Whose pieces a roll of `seat` moves: in team play a finished player rolls for the partner.
inline int moverFor(const GameState& state, int seat) {
    if (state.config.mode == PlayMode::TeamUp &&
        state.players[static_cast<std::size_t>(seat)].status == PlayerStatus::WINNER)
        return partnerOf(seat);
    return seat;
}

// A seat takes its turn when it is in use and, in single play, its player has not finished.
inline bool seatPlays(const GameState& state, int seat) {
    if (!seatInUse(state.config, seat)) return false;
    if (state.config.mode == PlayMode::TeamUp) return true;
    return state.players[static_cast<std::size_t>(seat)].status != PlayerStatus::WINNER;
}

// Due after a six, a capture by the last move (kept across rolls until the next move) or a move home.
inline bool extraTurnDue(const GameState& state) {
    return state.numberGot == 6 || state.bytePinId > 0 || state.AgainDiceTrunOnReachDestination == kHome;
}

inline int pinsAtHome(const Player& player) {
    int n = 0;
    for (const Pin& pin : player.pins)
        if (pin.currentPosition == kHome) ++n;
    return n;
}

// Places of the seats' players as the win screen shows them (see GameOver).
std::array<int, kSeats> places(const GameState& state);

// The one piece the last roll can move, which is then moved without asking.
inline std::optional<int> automaticPin(const GameState& state) {
    if (state.phase != Phase::AwaitingMove || state.numberOfPinIdTrue != 1) return std::nullopt;
    return state.pinIdForAutomaticMove;
}

// Against the computer every seat but 0 rolls by itself, and the computer picks the piece whenever the
// mover is not the user and there is a choice.
bool computerRolls(const GameState& state);
bool computerChooses(const GameState& state);

} // namespace ludo::rules
