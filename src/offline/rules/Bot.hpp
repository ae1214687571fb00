#pragma once

#include "offline/rules/Board.hpp"
#include "offline/rules/GameState.hpp"

#include <bit>
#include <cstdint>
#include <optional>

namespace ludo::rules {

// The computer opponent's choice of piece: a fixed order of preferences over the mover's pins, with
// ties to the lowest slot. It looks no further ahead than this roll.
class Bot {
public:
    // The id of the mover's (state.numberOfPlayer's) pin to move with `roll`, or none when no pin can move.
    static std::optional<int> choosePin(const GameState& state, int roll);
};

namespace bot_detail {

// The preferences read one rule at a time, piece by piece; for rolls outside 1-6.
std::optional<int> chooseByRules(const GameState& state, int mover, int roll);

// The loop squares, in the mover's frame, that hold exactly one opposing piece with an id: the squares
// a move captures on (safe squares aside). Built once per choice instead of scanning every opponent's
// pieces for each of the mover's. Arithmetic rather than conditions, which the compiler would make
// branches of: where pieces stand is as good as random to the branch predictor.
inline std::uint64_t lonePieces(const GameState& state, int mover) {
    const bool team = state.config.mode == PlayMode::TeamUp;
    std::uint64_t once = 0;
    std::uint64_t twice = 0;
    std::uint64_t named = 0; // a piece without an id (only in arranged states) is never reported taken
    for (int d = 1; d < kSeats; ++d) {
        if (team && d == 2) continue; // the partner
        const int j = (mover + d) % kSeats;
        for (const Pin& pin : state.players[static_cast<std::size_t>(j)].pins) {
            // Unsigned, so that any position is defined.
            const auto position = static_cast<unsigned>(pin.currentPosition);
            const std::uint64_t onLoop = position <= static_cast<unsigned>(kLastLoop) ? 1 : 0;
            unsigned square = position + static_cast<unsigned>(d * kSeatDistance);
            square -= static_cast<unsigned>(square >= static_cast<unsigned>(kLoopSquares)) * kLoopSquares;
            const std::uint64_t bit = onLoop << (square & 63U);
            twice |= once & bit;
            once |= bit;
            named |= static_cast<std::uint64_t>(pin.id != 0) * bit;
        }
    }
    return once & ~twice & named;
}

} // namespace bot_detail

// Defined here so that callers inline it: the computer chooses on most of its moves.
inline std::optional<int> Bot::choosePin(const GameState& state, int roll) {
    const int mover = state.numberOfPlayer;
    if (mover < 0 || mover >= kSeats) return std::nullopt;
    if (roll < 1 || roll > 6) return bot_detail::chooseByRules(state, mover, roll);
    const auto& pins = state.players[static_cast<std::size_t>(mover)].pins;

    // Each preference as a mask of slots, in the order they are tried: a capture, entering on a six, a
    // safe square or into the home column or home, any move. The first slot of the first preference any
    // piece meets wins; masks rather than early returns, as which rule decides is as good as random. A
    // six with every piece in the yard picks the first: no piece can capture, and all can enter.
    // Squares a move captures on: no safe square, nothing past the mover's loop.
    constexpr std::uint64_t kLoop = (std::uint64_t{1} << (kLastLoop + 1)) - 1;
    const std::uint64_t captures = bot_detail::lonePieces(state, mover) & ~kSafeMask & kLoop;
    unsigned capture = 0;
    unsigned enter = 0;
    unsigned safe = 0;
    unsigned movable = 0;
    for (unsigned k = 0; k < kPinsPerPlayer; ++k) {
        // Bitwise rather than logical operators throughout, for the same reason as above.
        const int position = pins[k].currentPosition;
        const int target = position + roll;
        const auto square = static_cast<unsigned>(target);
        const unsigned inWord = square < 64 ? 1U : 0U; // a bit of a 64-bit mask, for any target
        const unsigned onBoard = position >= kStart ? 1U : 0U;
        const unsigned moves = onBoard & (target <= kHome ? 1U : 0U);
        const auto isSafe = static_cast<unsigned>((kSafeMask >> (square & 63U)) & inWord);
        capture |= (onBoard & inWord & static_cast<unsigned>((captures >> (square & 63U)) & 1U)) << k;
        enter |= (position == kYard ? 1U : 0U) << k;
        safe |= (isSafe | (moves & (target > kLastLoop ? 1U : 0U))) << k;
        movable |= moves << k;
    }
    enter &= roll == 6 ? 0xfU : 0U;
    const unsigned ranked = capture | enter << 4 | safe << 8 | movable << 12;
    if (ranked == 0) return std::nullopt;
    return pins[static_cast<unsigned>(std::countr_zero(ranked)) % kPinsPerPlayer].id;
}

} // namespace ludo::rules
