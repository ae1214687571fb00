#pragma once

// One offline game: applies rolls and moves to a GameState and reports what happened.
//
//   Game game(GameConfig{.seats = 4, .opponents = Opponents::Computer});
//   SeededRandom random(7);
//   game.roll(random);                                  // seat 0 rolls
//   if (game.state().phase == Phase::AwaitingMove)      // otherwise the turn has moved on already
//       game.move(automaticPin(game.state()).value_or(pinIdTheUserTapped));
//   for (const Event& e : game.events()) { /* Moved, Captured, ExtraTurn, NextTurn, GameOver... */ }

#include "offline/rules/Event.hpp"
#include "offline/rules/GameState.hpp"
#include "offline/rules/RandomSource.hpp"

#include <array>
#include <cstddef>
#include <span>

namespace ludo::rules {

enum class StepResult {
    Done,
    WrongPhase,   // a roll while a move is awaited, a move while a roll is, anything after the end
    BadFace,      // a face outside 1-6
    NotMoversPin, // no pin of the player whose pieces the roll moves
    CannotMove,   // that pin cannot move with this roll
};

class Game {
public:
    // A new game; the first turn goes to seat 0.
    explicit Game(GameConfig config);
    // Carries on from a kept or arranged state as it stands.
    explicit Game(const GameState& state);

    const GameState& state() const { return state_; }

    // The seat at playerIndex rolls its own dice bag.
    StepResult roll(RandomSource& random);
    // The same with the face given (dice decided elsewhere).
    StepResult rollFace(int face);
    // Moves the mover's pin with this id by the last roll.
    StepResult move(int pinId);

    // Events of the last step that returned Done (or of the start of the game).
    std::span<const Event> events() const { return {events_.data(), eventCount_}; }

private:
    void endOfMove(int position);
    void finish(int player, int winPos);
    void turnStep();
    void over();

    void report(const Event& event);

    GameState state_;
    // A step reports at most: rolled, no move or moved, captured, reached home, finished, the next turn
    // or the end. A fixed buffer keeps steps free of allocation.
    std::array<Event, 8> events_{};
    std::size_t eventCount_ = 0;
};

} // namespace ludo::rules
