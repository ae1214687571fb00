/*
 * Lets a rules test start from a chosen position and choose the dice without playing a game up to
 * that point. arranged() makes the state, and place() and finished() then overwrite parts of it.
 * These edits run no rules, so the test itself must keep the position consistent. DrawValues
 * stands in for the random source and turns wanted faces into bag indices.
 */
#pragma once

// Shared helpers of the rules tests: arranged positions, scripted dice draws, readable events.

#include "offline/rules/DiceBag.hpp"
#include "offline/rules/Event.hpp"
#include "offline/rules/GameState.hpp"
#include "offline/rules/RandomSource.hpp"
#include "offline/rules/Rules.hpp"

#include <array>
#include <cstddef>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace ludo::rules {

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the event types and not move into testing.
inline void PrintTo(const Rolled& e, std::ostream* os) {
    *os << "Rolled{seat " << e.seat << ", player " << e.player << ", face " << e.face << "}";
}
inline void PrintTo(const NoMove& e, std::ostream* os) {
    *os << "NoMove{seat " << e.seat << "}";
}
inline void PrintTo(const Moved& e, std::ostream* os) {
    *os << "Moved{player " << e.player << ", pin " << e.pinId << ", " << e.from << " -> " << e.to << "}";
}
inline void PrintTo(const Captured& e, std::ostream* os) {
    *os << "Captured{player " << e.player << ", pin " << e.pinId << " at " << e.position << ", by pin "
        << e.byPinId << "}";
}
inline void PrintTo(const ReachedHome& e, std::ostream* os) {
    *os << "ReachedHome{player " << e.player << ", pin " << e.pinId << "}";
}
inline void PrintTo(const PlayerFinished& e, std::ostream* os) {
    *os << "PlayerFinished{player " << e.player << ", winPos " << e.winPos << "}";
}
inline void PrintTo(const ExtraTurn& e, std::ostream* os) {
    *os << "ExtraTurn{seat " << e.seat << "}";
}
inline void PrintTo(const NextTurn& e, std::ostream* os) {
    *os << "NextTurn{seat " << e.seat << "}";
}
inline void PrintTo(const GameOver& e, std::ostream* os) {
    *os << "GameOver{places " << e.places[0] << " " << e.places[1] << " " << e.places[2] << " " << e.places[3]
        << "}";
}

} // namespace ludo::rules

namespace ludo::rules::testing {

using Positions = std::array<int, kPinsPerPlayer>;

// A game waiting for `seat` to roll, every pin in its yard.
inline GameState arranged(GameConfig config, int seat) {
    GameState state = newGame(config);
    state.playerIndex = seat;
    state.phase = Phase::AwaitingRoll;
    return state;
}

inline void place(GameState& state, int player, Positions positions) {
    for (int k = 0; k < kPinsPerPlayer; ++k)
        state.players[player].pins[k].currentPosition = positions[k];
}

// Adds to numberOfWin on each call, so call it once per player. The phase is left as it was.
inline void finished(GameState& state, int player, int winPos) {
    place(state, player, {kHome, kHome, kHome, kHome});
    state.players[player].status = PlayerStatus::WINNER;
    state.players[player].winPos = winPos;
    ++state.numberOfWin;
}

// Hands the bag the index of the next wanted value, so a test can say which faces are drawn.
class DrawValues final : public RandomSource {
public:
    // The bag is held by reference: it must outlive this object, and each draw then searches its
    // present contents.
    DrawValues(const DiceBag& bag, std::vector<int> values) : bag_(bag), values_(std::move(values)) {}

    std::size_t index(std::size_t size) override {
        if (next_ >= values_.size()) {
            // ADD_FAILURE does not stop the test, so a valid index is still returned for a bag
            // that is not empty.
            ADD_FAILURE() << "the bag drew more often than the test scripted";
            return 0;
        }
        const int wanted = values_[next_++];
        // Equal values resolve to the first one: wanting 6 from 1, 6, 6 gives index 1.
        for (std::size_t i = 0; i < size; ++i)
            if (bag_.at(i) == wanted) return i;
        ADD_FAILURE() << "no " << wanted << " left in the bag";
        return 0;
    }

    // Check this at the end, since a bag that draws too seldom raises no failure by itself.
    bool usedAll() const { return next_ == values_.size(); }

private:
    const DiceBag& bag_;
    std::vector<int> values_;
    std::size_t next_ = 0;
};

} // namespace ludo::rules::testing
