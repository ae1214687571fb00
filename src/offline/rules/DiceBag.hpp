#pragma once

#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>

namespace ludo::rules {

// One seat's dice: twelve values (two of each face) drawn without putting them back, refilled when
// empty. The counters keep a seat from rolling three sixes in a row and give a seat that rolled no six
// in its first two rolls a six on its third. They start at 0 and are never reset during a game.
class DiceBag {
public:
    static constexpr std::array<int, 12> kFill{6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1};

    DiceBag() { refill(); }

    // The next roll, 1-6.
    int next(RandomSource& random);

    std::size_t size() const { return size_; }
    int at(std::size_t i) const { return numbers_[i]; }
    int continueNum() const { return continueNum_; }
    int sequence() const { return sequence_; }
    int numforsix() const { return numforsix_; }

    bool operator==(const DiceBag&) const = default;

private:
    void refill();
    void removeAt(std::size_t i);

    std::array<int, 12> numbers_{};
    std::size_t size_ = 0;
    int continueNum_ = 0; // sixes taken from the bag
    int sequence_ = 0;    // rolls handed out
    int numforsix_ = 0;   // sixes in a row, counting refused draws
};

} // namespace ludo::rules
