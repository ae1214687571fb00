#pragma once

#include "offline/rules/RandomSource.hpp"

#include <cstdint>
#include <random>

namespace ludo::rules {

// A RandomSource on std::mt19937. The bounded draw is done here rather than with
// std::uniform_int_distribution so that one seed gives the same game with every standard library.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}

    std::size_t index(std::size_t size) override;

    std::mt19937& engine() { return engine_; }

private:
    std::mt19937 engine_;
};

} // namespace ludo::rules
