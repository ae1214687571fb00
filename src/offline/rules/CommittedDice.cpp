/*
 * Hashes a seed into four independent streams of 32-bit words and turns those words into unbiased
 * indexes for the dice bags. SeatDiceStream does the drawing, hashing a new block whenever the
 * last one is used up; CommittedDice holds one stream per seat and converts, creates and commits
 * to seeds. Streams only move forward, so a face can be reproduced only by repeating the same
 * draws from the start, as replay does.
 */
#include "offline/rules/CommittedDice.hpp"

#include "offline/rules/DiceBag.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace ludo::rules {

namespace {

// Part of the hashed input: changing it changes every face drawn from a given seed, while the
// seed's commitment stays the same.
constexpr std::string_view kStreamLabel = "ludo-dice";
constexpr std::string_view kDerivedLabel = "ludo-dice-seed";

DiceSeed sha256(const std::uint8_t* data, std::size_t size) {
    DiceSeed out{};
    unsigned int length = 0;
    // A one-shot digest of a few dozen bytes in memory cannot fail short of memory exhaustion; the
    // zero block that would be left then is still a defined value.
    EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr);
    return out;
}

} // namespace

SeatDiceStream::SeatDiceStream(const DiceSeed& seed, int seat)
    : seed_(seed), seat_(static_cast<std::uint8_t>(seat & 3)) {}

std::uint32_t SeatDiceStream::nextWord() {
    // used_ starts at 32, so the first call hashes block 0. Each block gives exactly eight words,
    // with no bytes left over.
    if (used_ + 4 > block_.size()) {
        std::array<std::uint8_t, 32 + kStreamLabel.size() + 1 + 8> input{};
        std::size_t at = 0;
        std::memcpy(input.data(), seed_.data(), seed_.size());
        at += seed_.size();
        std::memcpy(input.data() + at, kStreamLabel.data(), kStreamLabel.size());
        at += kStreamLabel.size();
        input[at++] = seat_;
        for (int shift = 56; shift >= 0; shift -= 8)
            input[at++] = static_cast<std::uint8_t>(counter_ >> shift);
        block_ = sha256(input.data(), input.size());
        ++counter_;
        used_ = 0;
    }
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w = (w << 8) | block_[used_++];
    return w;
}

std::size_t SeatDiceStream::index(std::size_t size) {
    // Takes no word from the stream, so a bag down to its last value draws without advancing it. A
    // replay must keep this to stay in step.
    if (size <= 1) return 0;
    const std::uint64_t range = std::uint64_t{1} << 32;
    const std::uint64_t bound = size;
    if (bound > range) return nextWord();
    // For 12 values, 2^32 mod 12 is 4, so the limit is 4294967292 and the top four words are
    // redrawn.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        const std::uint64_t w = nextWord();
        if (w < limit) return static_cast<std::size_t>(w % bound);
    }
}

CommittedDice::CommittedDice(const DiceSeed& seed)
    : seed_(seed), seats_{SeatDiceStream(seed, 0), SeatDiceStream(seed, 1), SeatDiceStream(seed, 2),
                          SeatDiceStream(seed, 3)} {}

// The reference points into this object and shares its position: every draw through it advances
// the seat's stream.
RandomSource& CommittedDice::seat(int seat) {
    return seats_[static_cast<std::size_t>(seat & 3)];
}

DiceSeed CommittedDice::commitmentOf(const DiceSeed& seed) {
    return sha256(seed.data(), seed.size());
}

// Refused sixes cost extra draws, so words per face vary and later faces can't be reached without
// drawing the earlier ones.
std::vector<int> CommittedDice::replay(const DiceSeed& seed, int seat, std::size_t count) {
    SeatDiceStream stream(seed, seat);
    DiceBag bag;
    std::vector<int> faces;
    faces.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        faces.push_back(bag.next(stream));
    return faces;
}

std::optional<DiceSeed> CommittedDice::randomSeed() {
    DiceSeed seed{};
    if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1) return std::nullopt;
    return seed;
}

DiceSeed CommittedDice::derivedSeed(std::uint32_t number) {
    std::array<std::uint8_t, kDerivedLabel.size() + 4> input{};
    std::memcpy(input.data(), kDerivedLabel.data(), kDerivedLabel.size());
    for (int i = 0; i < 4; ++i)
        input[kDerivedLabel.size() + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(number >> (24 - 8 * i));
    return sha256(input.data(), input.size());
}

std::string CommittedDice::toHex(const DiceSeed& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::optional<DiceSeed> CommittedDice::fromHex(std::string_view text) {
    // Checked first, as the loop reads up to text[63].
    if (text.size() != 64) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    DiceSeed out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

} // namespace ludo::rules
