#pragma once

#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>

namespace ludo::rules {

namespace seeded_detail {

// Remainders by the small bounds the dice ask for (a bag of up to twelve) without a division, which
// costs more than the rest of a draw: for a 32-bit a and d, a mod d is the high half of
// (frac * d) where frac is the low 64 bits of a * ceil(2^64 / d) (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation", 2019). Exact for every 32-bit value, so the draws do not change.
inline constexpr std::uint32_t kSmallBounds = 16;

struct SmallBound {
    std::uint64_t inverse = 0; // ceil(2^64 / d)
    std::uint64_t limit = 0;   // 2^32 - 2^32 mod d
};

inline constexpr std::array<SmallBound, kSmallBounds + 1> kSmall = [] {
    std::array<SmallBound, kSmallBounds + 1> table{};
    for (std::uint32_t d = 2; d <= kSmallBounds; ++d) {
        table[d].inverse = ~std::uint64_t{0} / d + 1;
        table[d].limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % d;
    }
    return table;
}();

inline std::uint32_t remainder(std::uint32_t a, std::uint32_t d, std::uint64_t inverse) {
    const std::uint64_t fraction = inverse * a;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * d) >> 64);
}

} // namespace seeded_detail

// A RandomSource on std::mt19937. The bounded draw is done here rather than with
// std::uniform_int_distribution so that one seed gives the same game with every standard library.
//
// The engine's words are computed here by the algorithm the standard fixes for mt19937, on 32-bit words
// so that the compiler regenerates a block of the state four words at a time (the standard library keeps
// 64-bit words and regenerates them one at a time: seeding and the first block took about three times
// as long, a tenth of a game). The standard engine itself is made only when engine() is asked for.
// The draw is defined here so that a caller holding a SeededRandom (the dice bag) inlines it.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed);

    std::size_t index(std::size_t size) override {
        if (size <= 1) return 0;
        if (size > seeded_detail::kSmallBounds) return indexBelowLarge(size);
        // Rejection sampling: drop the top slice of the 32-bit range that would favour small values.
        const auto d = static_cast<std::uint32_t>(size);
        const seeded_detail::SmallBound& b = seeded_detail::kSmall[d];
        for (;;) {
            const std::uint32_t value = next();
            if (value < b.limit) return seeded_detail::remainder(value, d, b.inverse);
        }
    }

    // The standard engine, in the state the draws so far have left; from then on every draw comes
    // from it, so that draws taken from it directly and through index() follow one sequence.
    std::mt19937& engine();

private:
    static constexpr std::size_t kWords = std::mt19937::state_size;
    using Block = std::array<std::uint32_t, kWords>;

    // One test on the way: once the standard engine is made, position_ stays at the end of the block,
    // so that every draw takes the slow way to it.
    std::uint32_t next() {
        if (position_ == kWords) [[unlikely]]
            return nextAtEnd();
        return outputs_[position_++];
    }
    std::uint32_t nextAtEnd();
    void regenerate();
    std::size_t indexBelowLarge(std::size_t size);

    // The engine's state is blocks_[current_], of which position_ words have been drawn; the other block
    // holds the state before the last regeneration, from which engine() rebuilds the standard engine.
    // outputs_ holds the current block's words tempered, done a block at a time when it is made (which
    // vectorises) rather than one word per draw, on the way from the draw to the face.
    std::array<Block, 2> blocks_{};
    Block outputs_{};
    std::size_t current_ = 0;
    std::size_t position_ = kWords;
    std::optional<std::mt19937> engine_;
};

} // namespace ludo::rules
