#pragma once

#include <cstddef>

namespace ludo::rules {

// Where the dice bag gets its randomness. Kept to one call so that tests can script the draws and the
// game server can plug in its own generator.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // A value uniform over [0, size); size is at least 1.
    virtual std::size_t index(std::size_t size) = 0;
};

} // namespace ludo::rules
