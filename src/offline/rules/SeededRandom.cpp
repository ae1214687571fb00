#include "offline/rules/SeededRandom.hpp"

#include <array>
#include <memory>

namespace ludo::rules {

namespace {

// Remainders by the small bounds the dice ask for (a bag of up to twelve) without a division, which
// costs more than the rest of a draw: for a 32-bit a and d, a mod d is the high half of
// (frac * d) where frac is the low 64 bits of a * ceil(2^64 / d) (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation", 2019). Exact for every 32-bit value, so the draws do not change.
constexpr std::uint32_t kSmallBounds = 16;

struct SmallBound {
    std::uint64_t inverse = 0; // ceil(2^64 / d)
    std::uint64_t limit = 0;   // 2^32 - 2^32 mod d
};

constexpr std::array<SmallBound, kSmallBounds + 1> kSmall = [] {
    std::array<SmallBound, kSmallBounds + 1> table{};
    for (std::uint32_t d = 2; d <= kSmallBounds; ++d) {
        table[d].inverse = ~std::uint64_t{0} / d + 1;
        table[d].limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % d;
    }
    return table;
}();

std::uint32_t remainder(std::uint32_t a, std::uint32_t d, std::uint64_t inverse) {
    const std::uint64_t fraction = inverse * a;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * d) >> 64);
}

// mt19937's parameters, as the standard gives them.
constexpr std::size_t kShift = std::mt19937::shift_size; // m
constexpr std::uint32_t kUpper = 0x80000000U;            // the top w - r bits
constexpr std::uint32_t kLower = 0x7fffffffU;
constexpr auto kXor = static_cast<std::uint32_t>(std::mt19937::xor_mask);
constexpr auto kInit = static_cast<std::uint32_t>(std::mt19937::initialization_multiplier);
constexpr auto kTemperB = static_cast<std::uint32_t>(std::mt19937::tempering_b);
constexpr auto kTemperC = static_cast<std::uint32_t>(std::mt19937::tempering_c);

std::uint32_t twisted(std::uint32_t word, std::uint32_t nextWord, std::uint32_t far) {
    const std::uint32_t y = (word & kUpper) | (nextWord & kLower);
    return far ^ (y >> 1) ^ ((0U - (y & 1U)) & kXor); // arithmetic, so that the loops vectorise
}

std::uint32_t tempered(std::uint32_t y) {
    y ^= y >> std::mt19937::tempering_u;
    y ^= (y << std::mt19937::tempering_s) & kTemperB;
    y ^= (y << std::mt19937::tempering_t) & kTemperC;
    return y ^ (y >> std::mt19937::tempering_l);
}

// Hands the standard engine a whole state as it is: seeding from a seed sequence takes the generated
// words as the state words unchanged.
struct StateWords {
    using result_type = std::uint32_t;
    const std::uint32_t* words;
    template <class It> void generate(It first, It last) const {
        for (const std::uint32_t* w = words; first != last; ++first, ++w)
            *first = *w;
    }
};

} // namespace

SeededRandom::SeededRandom(std::uint32_t seed) {
    Block& state = blocks_[0];
    state[0] = seed;
    for (std::size_t i = 1; i < kWords; ++i)
        state[i] = kInit * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
}

// The standard's regeneration of the state, written into the other block rather than in place: word i
// takes words i and i + 1 of the state before and word i + m, which for the later words is one already
// regenerated (in place, the standard reads those after overwriting them).
// Kept out of the draw (once in 624 draws), so that the draw itself stays small enough to inline.
[[gnu::noinline]] void SeededRandom::regenerate() {
    const std::uint32_t* before = blocks_[current_].data();
    std::uint32_t* now = blocks_[current_ ^ 1U].data();
    for (std::size_t i = 0; i < kWords - kShift; ++i)
        now[i] = twisted(before[i], before[i + 1], before[i + kShift]);
    for (std::size_t i = kWords - kShift; i < kWords - 1; ++i)
        now[i] = twisted(before[i], before[i + 1], now[i - (kWords - kShift)]);
    now[kWords - 1] = twisted(before[kWords - 1], now[0], now[kShift - 1]);
    for (std::size_t i = 0; i < kWords; ++i)
        outputs_[i] = tempered(now[i]);
    current_ ^= 1U;
    position_ = 0;
}

std::uint32_t SeededRandom::next() {
    if (position_ == kWords) [[unlikely]] {
        if (engine_) return static_cast<std::uint32_t>((*engine_)());
        regenerate();
    }
    return outputs_[position_++];
}

std::mt19937& SeededRandom::engine() {
    if (!engine_) {
        // A standard engine seeded with a state regenerates it on its first draw. So: the state itself
        // when all of it has been drawn (or none of it made yet), otherwise the state before it, with
        // the words already drawn skipped.
        if (position_ == kWords) {
            StateWords words{blocks_[current_].data()};
            engine_ = std::make_unique<std::mt19937>(words);
        } else {
            StateWords words{blocks_[current_ ^ 1U].data()};
            engine_ = std::make_unique<std::mt19937>(words);
            engine_->discard(position_);
        }
        position_ = kWords; // every later draw comes from the engine (see next())
    }
    return *engine_;
}

std::size_t SeededRandom::index(std::size_t size) {
    if (size <= 1) return 0;
    // Rejection sampling: drop the top slice of the 32-bit range that would favour small values.
    if (size <= kSmallBounds) {
        const auto d = static_cast<std::uint32_t>(size);
        const SmallBound& b = kSmall[d];
        for (;;) {
            const auto value = next();
            if (value < b.limit) return remainder(value, d, b.inverse);
        }
    }
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t bound = size;
    if (bound > range) return static_cast<std::size_t>(next()); // every 32-bit value is in range
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const std::uint64_t value = next();
        if (value < limit) return static_cast<std::size_t>(value % bound);
    }
}

} // namespace ludo::rules
