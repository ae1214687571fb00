#pragma once

#include "offline/rules/Board.hpp"
#include "offline/rules/GameState.hpp"

#include <array>
#include <bit>
#include <cstddef>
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

// The preferences read one rule at a time, piece by piece; for rolls outside 1-6 and boards with an
// opposing piece without an id.
std::optional<int> chooseByRules(const GameState& state, int mover, int roll);

// Positions are looked up below by position + 1, with every position outside the yard-to-home range
// sharing the last entry (nothing can be done with such a piece). Unsigned, so any position is defined.
inline constexpr unsigned kOutside = kHome + 2;
constexpr unsigned lookup(int position) {
    const unsigned i = static_cast<unsigned>(position) + 1U;
    return i < kOutside ? i : kOutside;
}
// [d][lookup(q)]: the bit of the loop square that position q of the player d seats after the mover is
// on, in the mover's frame; none off the loop. Bits rather than square numbers: a shift by a variable
// amount costs more than the load.
inline constexpr auto kSquareBits = [] {
    std::array<std::array<std::uint64_t, kOutside + 1>, kSeats> table{};
    for (int d = 0; d < kSeats; ++d)
        for (int q = kStart; q <= kLastLoop; ++q)
            table[static_cast<std::size_t>(d)][lookup(q)] = std::uint64_t{1}
                                                            << ((q + d * kSeatDistance) % kLoopSquares);
    return table;
}();

// The loop squares, in the mover's frame, that hold exactly one opposing piece: the squares a move
// captures on (safe squares aside). Built once per choice instead of scanning every opponent's pieces for
// each of the mover's, and without a branch: where pieces stand is as good as random to the branch
// predictor. `lowestId` comes back as the lowest of the opposing pieces' ids (as unsigned): a piece
// without an id (only in arranged states) is never reported taken, which this mask does not know.
inline std::uint64_t lonePieces(const GameState& state, int mover, unsigned& lowestId) {
    const bool team = state.config.mode == PlayMode::TeamUp;
    // Squares held at least once and at least twice, merged pairwise (a tree rather than a chain, so
    // that the players' pieces are counted side by side).
    std::uint64_t once = 0;
    std::uint64_t twice = 0;
    unsigned lowest = ~0U;
    for (int d = 1; d < kSeats; ++d) {
        if (team && d == 2) continue; // the partner
        const int j = (mover + d) % kSeats;
        const auto& squares = kSquareBits[static_cast<std::size_t>(d)];
        std::array<std::uint64_t, kPinsPerPlayer> bits{};
        for (std::size_t k = 0; k < kPinsPerPlayer; ++k) {
            const Pin& pin = state.players[static_cast<std::size_t>(j)].pins[k];
            bits[k] = squares[lookup(pin.currentPosition)];
            const auto id = static_cast<unsigned>(pin.id);
            lowest = id < lowest ? id : lowest;
        }
        const std::uint64_t once01 = bits[0] | bits[1];
        const std::uint64_t once23 = bits[2] | bits[3];
        const std::uint64_t player = once01 | once23;
        const std::uint64_t playerTwice = (bits[0] & bits[1]) | (bits[2] & bits[3]) | (once01 & once23);
        twice |= playerTwice | (once & player);
        once |= player;
    }
    lowestId = lowest;
    return once & ~twice;
}

// What a piece at one position can do with one roll, for the preferences below: the bit of the square
// a move there could capture on (none when the move is no capture whoever stands there: entering, the
// home column, a safe square), and the preferences it meets besides as bits 4 (entering on a six),
// 8 (a safe square, or into the home column or home) and 12 (any move).
struct PieceChoice {
    std::uint64_t captureBit = 0;
    unsigned preferences = 0;
};
inline constexpr auto kPieceChoices = [] {
    std::array<std::array<PieceChoice, kOutside + 1>, 7> table{};
    for (int roll = 1; roll <= 6; ++roll) {
        for (int position = kYard; position <= kHome; ++position) {
            const int target = position + roll;
            const bool onBoard = position >= kStart;
            const bool moves = onBoard && target <= kHome;
            PieceChoice& c = table[static_cast<std::size_t>(roll)][lookup(position)];
            if (onBoard && target <= kLastLoop && !isSafePosition(target))
                c.captureBit = std::uint64_t{1} << target;
            c.preferences = (roll == 6 && position == kYard ? 1U << 4 : 0U) |
                            (isSafePosition(target) || (moves && target > kLastLoop) ? 1U << 8 : 0U) |
                            (moves ? 1U << 12 : 0U);
        }
    }
    return table;
}();

} // namespace bot_detail

// Defined here so that callers inline it: the computer chooses on most of its moves.
inline std::optional<int> Bot::choosePin(const GameState& state, int roll) {
    const int mover = state.numberOfPlayer;
    if (mover < 0 || mover >= kSeats) return std::nullopt;
    if (roll < 1 || roll > 6) return bot_detail::chooseByRules(state, mover, roll);
    const auto& pins = state.players[static_cast<std::size_t>(mover)].pins;

    // Each preference as a mask of slots, in the order they are tried: a capture (bits 0-3), entering on
    // a six, a safe square or into the home column or home, any move. The first slot of the first
    // preference any piece meets wins; masks rather than early returns, as which rule decides is as good
    // as random. A six with every piece in the yard picks the first: no piece can capture, all can enter.
    unsigned lowestId = 0;
    const std::uint64_t lone = bot_detail::lonePieces(state, mover, lowestId);
    const auto& choices = bot_detail::kPieceChoices[static_cast<std::size_t>(roll)];
    unsigned ranked = 0;
    for (unsigned k = 0; k < kPinsPerPlayer; ++k) {
        const bot_detail::PieceChoice& c = choices[bot_detail::lookup(pins[k].currentPosition)];
        ranked |= (((lone & c.captureBit) != 0 ? 1U : 0U) | c.preferences) << k;
    }
    // An opposing piece without an id is no capture; the rules one by one know that.
    if (lowestId == 0) return bot_detail::chooseByRules(state, mover, roll);
    if (ranked == 0) return std::nullopt;
    return pins[static_cast<unsigned>(std::countr_zero(ranked)) % kPinsPerPlayer].id;
}

} // namespace ludo::rules
