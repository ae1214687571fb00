#include "offline/rules/SeededRandom.hpp"

#include <array>

namespace ludo::rules {

namespace {

// Remainders by the small bounds the dice ask for (a bag of up to twelve) without a division, which
// costs more than the rest of a draw: for a 32-bit a and d, a mod d is the high half of
// (frac * d) where frac is the low 64 bits of a * ceil(2^64 / d) (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation", 2019). Exact for every 32-bit value, so the draws do not change.
constexpr std::uint32_t kSmallBounds = 16;

struct SmallBound {
    std::uint64_t inverse = 0; // ceil(2^64 / d)
    std::uint32_t limit = 0;   // 2^32 - 2^32 mod d, 0 standing for 2^32
};

constexpr std::array<SmallBound, kSmallBounds + 1> kSmall = [] {
    std::array<SmallBound, kSmallBounds + 1> table{};
    for (std::uint32_t d = 2; d <= kSmallBounds; ++d) {
        table[d].inverse = ~std::uint64_t{0} / d + 1;
        table[d].limit = 0U - (0U - d) % d;
    }
    return table;
}();

std::uint32_t remainder(std::uint32_t a, std::uint32_t d, std::uint64_t inverse) {
    const std::uint64_t fraction = inverse * a;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * d) >> 64);
}

} // namespace

std::size_t SeededRandom::index(std::size_t size) {
    if (size <= 1) return 0;
    // Rejection sampling: drop the top slice of the 32-bit range that would favour small values.
    if (size <= kSmallBounds) {
        const auto d = static_cast<std::uint32_t>(size);
        const SmallBound& b = kSmall[d];
        for (;;) {
            const auto value = static_cast<std::uint32_t>(engine_());
            if (b.limit == 0 || value < b.limit) return remainder(value, d, b.inverse);
        }
    }
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t bound = size;
    if (bound > range) return static_cast<std::size_t>(engine_()); // every 32-bit value is in range
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const std::uint64_t value = engine_();
        if (value < limit) return static_cast<std::size_t>(value % bound);
    }
}

} // namespace ludo::rules
