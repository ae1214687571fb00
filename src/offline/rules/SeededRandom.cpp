#include "offline/rules/SeededRandom.hpp"

namespace ludo::rules {

std::size_t SeededRandom::index(std::size_t size) {
    if (size <= 1) return 0;
    // Rejection sampling: drop the top slice of the 32-bit range that would favour small values.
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
