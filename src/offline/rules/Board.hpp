#pragma once

// Board geometry as the rules see it. Every position is relative to the owner's start square:
// -1 yard, 0 start, 1-50 the rest of the loop, 51-55 home column, 56 home.

#include <array>
#include <cstdint>

namespace ludo::rules {

inline constexpr int kSeats = 4;
inline constexpr int kPinsPerPlayer = 4;
inline constexpr int kYard = -1;
inline constexpr int kStart = 0;
inline constexpr int kLastLoop = 50;
inline constexpr int kHome = 56;
inline constexpr int kLoopSquares = 52;
inline constexpr int kSeatDistance = 13;

// Positions no capture happens on, relative to the mover's start. Position 0 is safe too but a move
// never ends there (entering is never a capture), so the capture rule only lists the others.
inline constexpr std::array<int, 7> kSafePositions{8, 13, 21, 26, 34, 39, 47};

inline constexpr std::uint64_t kSafeMask = [] {
    std::uint64_t mask = 0;
    for (int safe : kSafePositions)
        mask |= std::uint64_t{1} << safe;
    return mask;
}();

// A bit test rather than a search: the capture rule and the computer ask this for every candidate move.
constexpr bool isSafePosition(int position) {
    // Unsigned, so that a position before the start fails the range check; no branch either way.
    const auto bit = static_cast<unsigned>(position);
    return ((kSafeMask >> (bit & 63U)) & (bit < 64U ? 1U : 0U)) != 0;
}

constexpr bool isOnLoop(int position) {
    return position >= kStart && position <= kLastLoop;
}

// Loop position `position` of the player in seat `owner`, in the frame of the player in seat `viewer`.
// Seats follow one another 13 squares apart in the direction of travel.
constexpr int positionInFrame(int owner, int position, int viewer) {
    return (((owner - viewer + kSeats) % kSeats) * kSeatDistance + position) % kLoopSquares;
}

// Pin ids are 1-16: pin `slot` of player `player` is 4 * player + slot + 1.
constexpr int pinIdOf(int player, int slot) {
    return kPinsPerPlayer * player + slot + 1;
}
constexpr bool isPinId(int id) {
    return id >= 1 && id <= kSeats * kPinsPerPlayer;
}
constexpr int playerOfPin(int id) {
    return (id - 1) / kPinsPerPlayer;
}
constexpr int slotOfPin(int id) {
    return (id - 1) % kPinsPerPlayer;
}

} // namespace ludo::rules
