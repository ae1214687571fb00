#pragma once

#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>

namespace ludo::rules {

// One seat's dice: twelve values (two of each face) drawn without putting them back, refilled when
// empty. The bag is kept as a count per face: the values left are always in the fill's order (highest
// first), so the i-th value is found by walking the counts, and a draw removes by decrementing one. The
// counters keep a seat from rolling three sixes in a row and give a seat that rolled no six in its first two
// rolls a six on its third. They start at 0 and are never reset during a game.
class DiceBag {
public:
    static constexpr std::array<int, 12> kFill{6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1};

    DiceBag() { refill(); }

    // The next roll, 1-6.
    int next(RandomSource& random);

    std::size_t size() const { return size_; }
    // The i-th value left, highest first (i below size()).
    int at(std::size_t i) const {
        // 6 less the number of faces whose values all lie before i; without branches, as the index is
        // random.
        std::size_t before = 0;
        int value = 6;
        for (int face = 6; face > 1; --face) {
            before += counts_[static_cast<std::size_t>(face)];
            value -= i >= before ? 1 : 0;
        }
        return value;
    }
    int continueNum() const { return continueNum_; }
    int sequence() const { return sequence_; }
    int numforsix() const { return numforsix_; }

    bool operator==(const DiceBag&) const = default;

private:
    template <class Source> int draw(Source& random);

    void refill() {
        counts_ = kFullCounts;
        size_ = kFill.size();
    }

    // How many of each face (index 1-6) a full bag holds.
    static constexpr std::array<std::size_t, 7> kFullCounts = [] {
        for (std::size_t k = 1; k < kFill.size(); ++k)
            if (kFill[k] > kFill[k - 1])
                throw "at() walks the faces from 6 down: the fill must be in that order";
        std::array<std::size_t, 7> counts{};
        for (int value : kFill)
            ++counts[static_cast<std::size_t>(value)];
        return counts;
    }();

    std::array<std::size_t, 7> counts_{};
    std::size_t size_ = 0;
    int continueNum_ = 0; // sixes taken from the bag
    int sequence_ = 0;    // rolls handed out
    int numforsix_ = 0;   // sixes in a row, counting refused draws
};

} // namespace ludo::rules
