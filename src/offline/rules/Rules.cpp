#include "offline/rules/Rules.hpp"

namespace ludo::rules {

GameConfig normalised(GameConfig config) {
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

bool seatInUse(const GameConfig& config, int seat) {
    if (seat < 0 || seat >= kSeats) return false;
    switch (config.seats) {
    case 4:
        return true;
    case 3:
        return seat <= 2;
    default:
        return seat == 0 || seat == 2;
    }
}

int stepsFor(int position, int roll) {
    if (roll < 1 || roll > 6) return 0;
    if (position == kYard) return roll == 6 ? 1 : 0;
    if (position < kStart || position + roll > kHome) return 0;
    return roll;
}

int captureTarget(const GameState& state, int mover, int position, int roll) {
    if (position < kStart) return 0; // entering never captures
    const int target = position + roll;
    if (target > kLastLoop || isSafePosition(target)) return 0;
    const bool team = state.config.mode == PlayMode::TeamUp;
    int found = 0;
    int hits = 0;
    for (int j = 0; j < kSeats; ++j) {
        if (j == mover || (team && j == partnerOf(mover))) continue;
        // The one position of player j that lies on the target square: positionInFrame(j, q, mover) ==
        // target solved for q once per player instead of once per piece. Player j's 51 is in its home
        // column, so nothing of j can stand there.
        const int offset = ((j - mover + kSeats) % kSeats) * kSeatDistance;
        const int wanted = (target - offset + kLoopSquares) % kLoopSquares;
        if (wanted > kLastLoop) continue;
        for (const Pin& pin : state.players[j].pins) {
            if (pin.currentPosition == wanted) {
                found = pin.id;
                ++hits;
            }
        }
    }
    // Two or more pieces on one square (of one player or several) protect each other.
    return hits == 1 ? found : 0;
}

int moverFor(const GameState& state, int seat) {
    if (state.config.mode == PlayMode::TeamUp && state.players[seat].status == PlayerStatus::WINNER)
        return partnerOf(seat);
    return seat;
}

bool seatPlays(const GameState& state, int seat) {
    if (!seatInUse(state.config, seat)) return false;
    if (state.config.mode == PlayMode::TeamUp) return true;
    return state.players[seat].status != PlayerStatus::WINNER;
}

bool extraTurnDue(const GameState& state) {
    return state.numberGot == 6 || state.bytePinId > 0 || state.AgainDiceTrunOnReachDestination == kHome;
}

int pinsAtHome(const Player& player) {
    int n = 0;
    for (const Pin& pin : player.pins)
        if (pin.currentPosition == kHome) ++n;
    return n;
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
        result[p] = finished(p) ? state.players[p].winPos : state.config.seats;
    }
    return result;
}

std::optional<int> automaticPin(const GameState& state) {
    if (state.phase != Phase::AwaitingMove || state.numberOfPinIdTrue != 1) return std::nullopt;
    return state.pinIdForAutomaticMove;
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
