/*
 * Builds the starting state of a game and derives from a running one the final places and whether
 * the computer acts next. The functions keep nothing between calls and leave the state they are
 * given unchanged.
 */
#include "offline/rules/Rules.hpp"

namespace ludo::rules {

GameConfig normalised(GameConfig config) {
    // Comes before the seat check, so that team play passes it with four.
    if (config.mode == PlayMode::TeamUp) config.seats = 4;
    if (config.seats != 3 && config.seats != 4) config.seats = 2;
    return config;
}

GameState newGame(GameConfig config) {
    GameState state;
    state.config = normalised(config);
    for (int p = 0; p < kSeats; ++p)
        for (int k = 0; k < kPinsPerPlayer; ++k)
            state.players[p].pins[k] = Pin{pinIdOf(p, k), kYard, false};
    return state;
}

std::array<int, kSeats> places(const GameState& state) {
    std::array<int, kSeats> result{};
    const auto finished = [&](int p) { return state.players[p].status == PlayerStatus::WINNER; };
    if (state.config.mode == PlayMode::TeamUp) {
        for (int p = 0; p < kSeats; ++p)
            result[p] = finished(p) && finished(partnerOf(p)) ? 1 : 2;
        return result;
    }
    for (int p = 0; p < kSeats; ++p) {
        if (!seatInUse(state.config, p)) continue;
        // Unfinished players share the last place: if a four-seat game ends after one finisher,
        // the other three get 4.
        result[p] = finished(p) ? state.players[p].winPos : state.config.seats;
    }
    return result;
}

bool computerRolls(const GameState& state) {
    return state.config.opponents == Opponents::Computer && state.phase == Phase::AwaitingRoll &&
           state.playerIndex != 0;
}

bool computerChooses(const GameState& state) {
    return state.config.opponents == Opponents::Computer && state.phase == Phase::AwaitingMove &&
           state.numberOfPlayer != 0 && state.numberOfPinIdTrue > 1;
}

} // namespace ludo::rules
