#pragma once

#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>

namespace ludo::rules {

// A RandomSource on std::mt19937. The bounded draw is done here rather than with
// std::uniform_int_distribution so that one seed gives the same game with every standard library.
//
// The engine's words are computed here by the algorithm the standard fixes for mt19937, on 32-bit words
// so that the compiler regenerates a block of the state four words at a time (the standard library keeps
// 64-bit words and regenerates them one at a time: seeding and the first block took about three times
// as long, a tenth of a game). The standard engine itself is made only when engine() is asked for.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed);

    std::size_t index(std::size_t size) override;

    // The standard engine, in the state the draws so far have left; from then on every draw comes
    // from it, so that draws taken from it directly and through index() follow one sequence.
    std::mt19937& engine();

private:
    static constexpr std::size_t kWords = std::mt19937::state_size;
    using Block = std::array<std::uint32_t, kWords>;

    std::uint32_t next();
    void regenerate();

    // The engine's state is blocks_[current_], of which position_ words have been drawn; the other block
    // holds the state before the last regeneration, from which engine() rebuilds the standard engine.
    // outputs_ holds the current block's words tempered, done a block at a time when it is made (which
    // vectorises) rather than one word per draw, on the way from the draw to the face. Once the
    // standard engine is made, position_ stays at the end of the block, so that next() tests one thing.
    std::array<Block, 2> blocks_{};
    Block outputs_{};
    std::size_t current_ = 0;
    std::size_t position_ = kWords;
    // Made only when asked for: the operator keeps a source for every table (thousands), and the
    // standard engine is five kilobytes that no table of it uses.
    std::unique_ptr<std::mt19937> engine_;
};

} // namespace ludo::rules
