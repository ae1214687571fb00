/*
 * Runs one game as a small state machine over GameState: a roll marks the pieces that can move, a
 * move shifts one of them, and the turn is then handed on or the game ends. The phase decides
 * which call is accepted, so rolls and moves alternate, except that a roll with nothing to move
 * goes straight to the next turn. An accepted step clears the event buffer and refills it as it
 * goes, while a refused one leaves the previous events in place.
 */
#include "offline/rules/Game.hpp"

#include "offline/rules/Rules.hpp"

namespace ludo::rules {

Game::Game(GameConfig config) : state_(newGame(config)) {
    // newGame leaves playerIndex at -1, so this step gives seat (-1 + 1) % 4 = 0 the first turn
    // and reports it.
    turnStep();
}

Game::Game(const GameState& state) : state_(state) {
    // No turn step follows: seat and phase stay as given, and the event list starts empty.
    state_.config = normalised(state_.config);
}

void Game::report(const Event& event) {
    if (eventCount_ < events_.size()) events_[eventCount_++] = event;
}

StepResult Game::roll(RandomSource& random) {
    // Checked before the bag is touched, so a roll in the wrong phase uses up no draw.
    if (state_.phase != Phase::AwaitingRoll || state_.playerIndex < 0 || state_.playerIndex >= kSeats)
        return StepResult::WrongPhase;
    return rollFace(state_.bags[state_.playerIndex].next(random));
}

StepResult Game::rollFace(int face) {
    if (state_.phase != Phase::AwaitingRoll || state_.playerIndex < 0 || state_.playerIndex >= kSeats)
        return StepResult::WrongPhase;
    if (face < 1 || face > 6) return StepResult::BadFace;
    eventCount_ = 0;

    const int seat = state_.playerIndex;
    state_.tmpPlayerIndex = seat;
    state_.changeDiceTrun = 0;
    state_.numberOfPinIdTrue = 0;
    state_.numberOfFalse = 0;
    state_.numberGot = face;
    state_.numberOfPlayer = moverFor(state_, seat);

    // Counted with arithmetic rather than branches: which pieces can move is as good as random.
    const int six = face == 6 ? 1 : 0;
    for (Pin& pin : state_.players[state_.numberOfPlayer].pins) {
        pin.moveble = canMove(pin.currentPosition, face);
        const int movable = pin.moveble ? 1 : 0;
        // A blocked piece counts here on 1-5 and in changeDiceTrun on a 6. With all four in the
        // yard, a 3 gives 4 here and no move, while a 6 leaves both counts at 0.
        state_.numberOfFalse += (1 - movable) * (1 - six);
        state_.numberOfPinIdTrue += movable;
        state_.pinIdForAutomaticMove = pin.moveble ? pin.id : state_.pinIdForAutomaticMove;
        state_.changeDiceTrun += (1 - movable) * six;
    }
    report(Rolled{seat, state_.numberOfPlayer, face});

    if (state_.numberOfFalse == kPinsPerPlayer || state_.changeDiceTrun == kPinsPerPlayer) {
        // Cleared so that an earlier arrival home earns no further turn for a roll that moved
        // nothing.
        state_.AgainDiceTrunOnReachDestination = 0;
        report(NoMove{seat});
        turnStep();
    } else {
        state_.phase = Phase::AwaitingMove;
    }
    return StepResult::Done;
}

StepResult Game::move(int pinId) {
    if (state_.phase != Phase::AwaitingMove) return StepResult::WrongPhase;
    const int mover = state_.numberOfPlayer;
    if (!isPinId(pinId) || playerOfPin(pinId) != mover) return StepResult::NotMoversPin;
    Pin& pin = state_.players[mover].pins[slotOfPin(pinId)];
    const int roll = state_.numberGot;
    const int steps = stepsFor(pin.currentPosition, roll);
    if (steps == 0) return StepResult::CannotMove;
    eventCount_ = 0;

    state_.pinIntoHome = 0;
    // Worked out before the pin moves, since the target is the old position plus the roll.
    state_.bytePinId = captureTarget(state_, mover, pin.currentPosition, roll);
    state_.AgainDiceTrunOnReachDestination = 0;

    const int from = pin.currentPosition;
    const int to = from + steps; // from the yard: -1 + 1 = the start square
    pin.currentPosition = to;
    for (Pin& p : state_.players[mover].pins)
        p.moveble = false;
    report(Moved{mover, pinId, from, to});

    if (state_.bytePinId > 0) {
        Pin& victim = state_.players[playerOfPin(state_.bytePinId)].pins[slotOfPin(state_.bytePinId)];
        // Reported before the reset below, so the event carries the square the piece was taken
        // from.
        report(Captured{playerOfPin(victim.id), victim.id, victim.currentPosition, pinId});
        victim.currentPosition = kYard;
    }
    if (to == kHome) report(ReachedHome{mover, pinId});

    endOfMove(to);
    return StepResult::Done;
}

void Game::endOfMove(int position) {
    const int mover = state_.numberOfPlayer;
    state_.pinIntoHome = pinsAtHome(state_.players[mover]);
    // A player who is already WINNER is not counted or placed a second time.
    if (state_.pinIntoHome < kPinsPerPlayer || state_.players[mover].status == PlayerStatus::WINNER) {
        // turnStep reads this when it decides on an extra turn, so it has to be set first.
        state_.AgainDiceTrunOnReachDestination = position;
        turnStep();
        return;
    }

    const int w = ++state_.numberOfWin;
    const bool computer = state_.config.opponents == Opponents::Computer;
    bool carryOn = false;
    switch (state_.config.seats) {
    case 2:
        finish(mover, 1);
        break;
    case 3:
        finish(mover, w == 1 ? 1 : 2);
        carryOn = w == 1;
        break;
    default:
        if (w == 1) {
            finish(mover, 1);
            carryOn = true;
        } else if (w == 2) {
            finish(mover, 2);
            if (computer || state_.config.mode == PlayMode::Single) {
                carryOn = true;
            } else {
                const auto done = [&](int p) { return state_.players[p].status == PlayerStatus::WINNER; };
                // Team play stops once both partners are done: 0 then 2 ends it, 0 then 1 plays
                // on.
                carryOn = !((done(0) && done(2)) || (done(1) && done(3)));
            }
        } else {
            // Three finishers end either mode: single play has one player left, and in team play
            // three must include a full pair.
            finish(mover, 3);
        }
        break;
    }

    if (carryOn && computer && state_.players[0].status == PlayerStatus::WINNER) carryOn = false;
    if (!carryOn) {
        over();
        return;
    }
    state_.AgainDiceTrunOnReachDestination = position;
    turnStep();
}

void Game::finish(int player, int winPos) {
    state_.players[player].winPos = winPos;
    state_.players[player].status = PlayerStatus::WINNER;
    report(PlayerFinished{player, winPos});
}

void Game::turnStep() {
    const int previous = state_.playerIndex;
    const bool extra = previous >= 0 && previous < kSeats && extraTurnDue(state_);
    int seat = previous;
    // In single play a finished player gives up the extra turn. players[previous] is read only
    // when extra is true, which already implies a valid index.
    if (!extra ||
        (state_.config.mode == PlayMode::Single && state_.players[previous].status == PlayerStatus::WINNER))
        seat = (previous + 1) % kSeats;
    if (seat < 0) seat = 0;

    // Hidden seats and, in single play, finished players are passed over.
    for (int tries = 0; tries < kSeats && !seatPlays(state_, seat); ++tries)
        seat = (seat + 1) % kSeats;
    if (!seatPlays(state_, seat)) {
        // Nobody left to play: only reachable from an arranged state, but never spin.
        over();
        return;
    }

    state_.playerIndex = seat;
    state_.phase = Phase::AwaitingRoll;
    if (extra && seat == previous)
        report(ExtraTurn{seat});
    else
        report(NextTurn{seat});
}

void Game::over() {
    state_.phase = Phase::Over;
    // places reads status and winPos, so the last finisher must be recorded before this runs.
    report(GameOver{places(state_)});
}

} // namespace ludo::rules
