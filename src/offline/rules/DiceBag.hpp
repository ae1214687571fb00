#pragma once

#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ludo::rules {

// One seat's dice: twelve values (two of each face) drawn without putting them back, refilled when
// empty. The bag is kept as a count per face, the six counts (0-2 each) packed as the digits of one
// base-3 number: the values left are always in the fill's order (highest first), so a table of the
// 729 possible bags gives the i-th value with one load and a shift, and a draw removes by subtracting
// the face's digit. The counters keep a seat from rolling three sixes in a row and give a seat that
// rolled no six in its first two rolls a six on its third. They start at 0 and are never reset during a
// game.
class DiceBag {
public:
    static constexpr std::array<int, 12> kFill{6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1};

    DiceBag() { refill(); }

    // The next roll, 1-6.
    int next(RandomSource& random);

    std::size_t size() const { return size_; }
    // The i-th value left, highest first (i below size()).
    int at(std::size_t i) const {
        // Four bits a value; past the values left the entry holds zeros.
        const unsigned shift = 4U * static_cast<unsigned>(i < kFill.size() ? i : kFill.size());
        return static_cast<int>((kLeft[counts_] >> shift) & 15U);
    }
    int continueNum() const { return continueNum_; }
    int sequence() const { return sequence_; }
    int numforsix() const { return numforsix_; }

    bool operator==(const DiceBag&) const = default;

private:
    void refill() {
        counts_ = kFull;
        size_ = kFill.size();
    }
    void remove(int face) { counts_ -= kDigit[static_cast<std::size_t>(face)]; }

    static constexpr int kFaces = 6;
    static constexpr std::size_t kBags = 729; // 3^6

    // The digit of each face (index 1-6) in counts_.
    static constexpr std::array<unsigned, kFaces + 1> kDigit{0, 1, 3, 9, 27, 81, 243};

    // A full bag's counts.
    static constexpr unsigned kFull = [] {
        for (std::size_t k = 1; k < kFill.size(); ++k)
            if (kFill[k] > kFill[k - 1])
                throw "the values left are kept highest first: the fill must be in that order";
        std::array<unsigned, kFaces + 1> counts{};
        unsigned full = 0;
        for (int value : kFill) {
            if (++counts[static_cast<std::size_t>(value)] > 2) throw "a count is one base-3 digit";
            full += kDigit[static_cast<std::size_t>(value)];
        }
        return full;
    }();

    // [counts]: the values left, highest first, four bits each from the lowest.
    static constexpr std::array<std::uint64_t, kBags> kLeft = [] {
        std::array<std::uint64_t, kBags> table{};
        for (unsigned counts = 0; counts < kBags; ++counts) {
            unsigned k = 0;
            for (int face = kFaces; face >= 1; --face)
                for (unsigned n = counts / kDigit[static_cast<std::size_t>(face)] % 3; n > 0; --n, ++k)
                    table[counts] |= static_cast<std::uint64_t>(face) << (4 * k);
        }
        return table;
    }();

    unsigned counts_ = 0;
    std::size_t size_ = 0;
    int continueNum_ = 0; // sixes taken from the bag
    int sequence_ = 0;    // rolls handed out
    int numforsix_ = 0;   // sixes in a row, counting refused draws
};

} // namespace ludo::rules
