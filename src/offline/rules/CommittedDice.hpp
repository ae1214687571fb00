#pragma once

// CommittedDice: the dice of one table drawn from a 32-byte seed, so that whoever learns the seed
// afterwards can replay every face, and whoever was shown its SHA-256 beforehand knows it was not
// chosen later.
//
// Expansion (both the game server and the client replay it this way):
//   - every seat has a stream of its own, so the order in which the seats roll does not matter;
//   - block k (k = 0, 1, ...) of seat p's stream is SHA-256(seed || "ludo-dice" || p || k), with p one
//     byte and k eight bytes big-endian; the stream is the blocks one after another;
//   - a draw of an index below n takes the stream's next 4 bytes as a big-endian word w; when
//     w < 2^32 - (2^32 mod n) it returns w mod n, otherwise it takes the next word (no modulo bias);
//   - the seat's DiceBag (the offline game's own bag) turns those draws into faces.
// The commitment is SHA-256(seed). Seeds and commitments travel as 64 lower-case hex digits.

#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::rules {

using DiceSeed = std::array<std::uint8_t, 32>;

// One seat's stream.
class SeatDiceStream final : public RandomSource {
public:
    SeatDiceStream(const DiceSeed& seed, int seat);

    std::size_t index(std::size_t size) override;

private:
    std::uint32_t nextWord();

    DiceSeed seed_;
    std::uint8_t seat_;
    std::uint64_t counter_ = 0;
    std::array<std::uint8_t, 32> block_{};
    std::size_t used_ = block_.size(); ///< bytes of block_ already handed out
};

class CommittedDice {
public:
    static constexpr int kSeats = 4;

    explicit CommittedDice(const DiceSeed& seed);

    /// The source the bag of seat `seat` (0-3) draws from; other values are taken modulo 4.
    RandomSource& seat(int seat);
    const DiceSeed& seed() const { return seed_; }
    DiceSeed commitment() const { return commitmentOf(seed_); }

    /// SHA-256 of the seed.
    static DiceSeed commitmentOf(const DiceSeed& seed);
    /// The first `count` faces of a seat, from a fresh bag.
    static std::vector<int> replay(const DiceSeed& seed, int seat, std::size_t count);

    /// A fresh seed from the system's cryptographic generator; none when it has nothing to give.
    static std::optional<DiceSeed> randomSeed();
    /// A repeatable seed for tests and runs started with a fixed number: SHA-256 of the number (4 bytes
    /// big-endian) after the text "ludo-dice-seed".
    static DiceSeed derivedSeed(std::uint32_t number);

    static std::string toHex(const DiceSeed& bytes);
    /// 64 hex digits (either case) back to bytes; none for anything else.
    static std::optional<DiceSeed> fromHex(std::string_view text);

private:
    DiceSeed seed_;
    std::array<SeatDiceStream, kSeats> seats_;
};

} // namespace ludo::rules
