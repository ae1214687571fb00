/*
 * Runs one table from the first seated player to the exit message, as a state machine driven by
 * client calls and a single timer. `phase_` goes from Waiting through Countdown, Initialising and
 * Playing to Finished; within Playing, `stage_` cycles through Roll, Move and Animating for the
 * seat at index `turn_`. Each step changes the state, broadcasts it and schedules the next step,
 * which replaces the step that was pending. Seats are added or erased only before Initialising;
 * later a leaver keeps the seat with another status, so `turn_` stays a valid index. Money and the
 * release of players go through the hooks.
 */
#include "server/Room.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "offline/rules/Board.hpp"
#include "offline/rules/Bot.hpp"
#include "offline/rules/GameState.hpp"
#include "offline/rules/Rules.hpp"
#include "server/GameConnection.hpp"
#include "server/PublicName.hpp"
#include "server/Replies.hpp"

namespace ludo::server {

namespace json = boost::json;
namespace rules = ludo::rules;

namespace {

std::vector<int> positionsFor(int seats) {
    // Two players sit in opposite corners, as the board lays out a two-player table.
    if (seats <= 2) return {0, 2};
    if (seats == 3) return {0, 1, 2};
    return {0, 1, 2, 3};
}

} // namespace

// Sets up an empty table and starts no timer; that waits for the first `add`, because `schedule`
// needs the room to be owned by a shared_ptr already. `committed_` is filled only when committed
// dice are on and a seed was obtained. While it is empty, rolls come from `random_` and the
// messages carry no commitment fields.
Room::Room(boost::asio::io_context& io, const ServerConfig& config, Hooks hooks, Ludo::model::Game game,
           std::string name, Category category, int seats, std::uint32_t seed)
    : io_(io), config_(config), hooks_(std::move(hooks)), game_(std::move(game)), name_(std::move(name)),
      category_(category), positions_(positionsFor(seats)), phaseStart_(std::chrono::steady_clock::now()),
      timer_(io), random_(seed) {
    if (!config_.committedDice) return;
    // A run started with a fixed dice seed repeats its tables; otherwise every table draws a fresh one.
    std::optional<rules::DiceSeed> tableSeed =
        config_.diceSeed ? rules::CommittedDice::derivedSeed(seed) : rules::CommittedDice::randomSeed();
    if (!tableSeed) {
        spdlog::error("room {}: the system's random generator gave no seed; the dice are not committed",
                      name_);
        return;
    }
    committed_.emplace(*tableSeed);
}

Room::~Room() = default;

// Counts every entry in `seats_`, bots included, against the number of board positions.
bool Room::isFull() const {
    return seats_.size() >= positions_.size();
}

Room::Seat* Room::seatOf(std::int64_t userId) {
    for (Seat& s : seats_)
        if (s.person.userId == userId) return &s;
    return nullptr;
}

const Room::Seat* Room::seatOf(std::int64_t userId) const {
    for (const Seat& s : seats_)
        if (s.person.userId == userId) return &s;
    return nullptr;
}

// Stays true for a player who left after the match began, since that seat is kept; `isPlaying` is
// the one that turns false then.
bool Room::hasSeat(std::int64_t userId) const {
    return seatOf(userId) != nullptr;
}

bool Room::isPlaying(std::int64_t userId) const {
    const Seat* s = seatOf(userId);
    // Not limited to Phase::Playing: a seat in the waiting phases counts too, as long as its
    // status is ACTIVE or DISCONNECT.
    return s && phase_ != Phase::Finished && stillPlaying(*s);
}

// A disconnected player still holds a place in the match and still gets turns. Seats with LEAVE,
// WINNER or LOSS are passed over by `nextTurn` and not counted by `finishIfDecided`.
bool Room::stillPlaying(const Seat& seat) const {
    return seat.status == Status::ACTIVE || seat.status == Status::DISCONNECT;
}

// Whole seconds, rounded down (2.9 gives 2), since `phaseStart_`. That is reset for each turn and
// each roll as well as each phase, so the result matches the wait that the client is showing.
int Room::elapsedSeconds() const {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - phaseStart_)
            .count());
}

// The room has one timer, so setting a new expiry cancels the wait in progress, whose handler then
// gets an error code and does nothing. Scheduling is therefore also the way to drop the previous
// step. The captured `self` keeps the room alive until the handler has run, which is what makes
// the bare `this` in the callers' lambdas valid.
void Room::schedule(double seconds, std::function<void()> action) {
    timer_.expires_after(std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0)));
    timer_.async_wait(
        [self = shared_from_this(), action = std::move(action)](const boost::system::error_code& ec) {
            if (!ec) action();
        });
}

json::object Room::playerJson(const Seat& seat, bool withMovable) const {
    json::object p;
    p["userName"] = seat.person.handle;
    p["name"] = seat.person.name;
    // The entry amount of the table, not the player's balance.
    p["chips"] = game_.maxAmount;
    p["image"] = seat.person.image;
    p["level"] = 1;
    p["noOfSkipTurn"] = seat.noOfSkipTurn;
    p["pos"] = seat.pos;
    p["winPos"] = seat.winPos;
    p["winAmount"] = seat.winAmount;
    p["status"] = static_cast<int>(seat.status);
    p["bot"] = seat.person.bot;
    json::array pins;
    for (int k = 0; k < rules::kPinsPerPlayer; ++k) {
        json::object pin;
        const int id = rules::pinIdOf(seat.pos, k);
        pin["id"] = id;
        pin["currentPosition"] = seat.pins[static_cast<std::size_t>(k)];
        // Needs `movable_` to belong to this seat, so only `pinTurnEvent` asks for it, with the
        // seat whose turn it is. Elsewhere each pin is sent as not movable.
        pin["moveble"] = withMovable && std::find(movable_.begin(), movable_.end(), id) != movable_.end();
        pins.push_back(std::move(pin));
    }
    p["pins"] = std::move(pins);
    return p;
}

json::object Room::playerList() const {
    json::object o = Replies::result(true, "");
    // The seats stay "open" until the match starts.
    o["roomStatus"] = phase_ == Phase::Waiting || phase_ == Phase::Countdown;
    o["ROOM_NAME"] = name_;
    o["roomCategory"] = static_cast<int>(category_);
    json::array players;
    for (const Seat& s : seats_)
        players.push_back(playerJson(s, false));
    o["PLAYER"] = std::move(players);
    o["GAME"] = Replies::game(game_);
    // A board that comes in after the start (a resumed one) learns the commitment here.
    if (committed_ && phase_ != Phase::Waiting && phase_ != Phase::Countdown)
        o["DICE_COMMITMENT"] = rules::CommittedDice::toHex(committed_->commitment());
    return o;
}

// A seat without a connection, such as a bot or a disconnected player, is skipped. The names are
// swapped in a copy for this recipient, so the caller can send the same `param` to the next seat.
void Room::send(const Seat& seat, std::string_view command, const json::object& param) const {
    // Messages name players by their handles; each player's own copy names them by their user name.
    if (seat.person.connection)
        seat.person.connection->send(command,
                                     PublicName::revealedTo(param, seat.person.handle, seat.person.userName));
}

void Room::broadcast(std::string_view command, const json::object& param) const {
    for (const Seat& s : seats_)
        send(s, command, param);
}

void Room::broadcastWaiting() {
    json::object w;
    // Bots fill only tables of the normal category, so only those show the bot wait; the others
    // show the player wait.
    w["MAX_TIME"] = static_cast<int>(
        config_.bots && category_ == Category::normal ? config_.botWaitSeconds : config_.playerWaitSeconds);
    w["CURRENT_TIME"] = elapsedSeconds();
    broadcast("UPDATE_PLAYER_EVENT", playerList());
    broadcast("PLAYER_WAITING_STATE", w);
}

// Seats a person on the first free position and returns false, changing nothing, if the table no
// longer waits, is full or already has this user. The first arrival starts the waiting timer; the
// one who fills the table starts the countdown, which replaces that timer.
bool Room::add(Person person) {
    if (phase_ != Phase::Waiting || isFull() || hasSeat(person.userId)) return false;
    Seat seat;
    // Positions are tried in board order, so a position freed by a leaver is used again: with 1
    // and 2 taken at a table for three, the newcomer gets 0.
    for (int pos : positions_) {
        if (std::none_of(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.pos == pos; })) {
            seat.pos = pos;
            break;
        }
    }
    seat.person = std::move(person);
    const bool first = seats_.empty();
    seats_.push_back(std::move(seat));
    // Turns pass along the vector, so it must be ordered by position for play to go round the
    // board. Sorting moves the seats, so a Seat pointer taken earlier may now point at another
    // player.
    std::sort(seats_.begin(), seats_.end(), [](const Seat& a, const Seat& b) { return a.pos < b.pos; });
    if (first) {
        phaseStart_ = std::chrono::steady_clock::now();
        const double wait = config_.bots && category_ == Category::normal ? config_.botWaitSeconds
                                                                          : config_.playerWaitSeconds;
        schedule(wait, [this] { waitingTimeout(); });
    }
    if (isFull()) {
        startCountdown();
    } else {
        broadcastWaiting();
    }
    return true;
}

void Room::waitingTimeout() {
    if (phase_ != Phase::Waiting) return;
    if (config_.bots && category_ == Category::normal) {
        fillWithBots();
        return startCountdown();
    }
    // At least two are needed even if the table asks for fewer. A table for four with `minPlayer`
    // 2 starts with two seated once the wait ends, leaving the other positions empty.
    if (static_cast<int>(seats_.size()) >= std::max(2, game_.minPlayer)) return startCountdown();
    // Not enough players yet: keep waiting.
    phaseStart_ = std::chrono::steady_clock::now();
    schedule(config_.playerWaitSeconds, [this] { waitingTimeout(); });
    broadcastWaiting();
}

void Room::fillWithBots() {
    static const char* const names[] = {"Aarav", "Mia", "Kabir", "Zoya", "Ravi", "Lena", "Omar", "Tara"};
    // Shared by all rooms of the process, so bot ids and names do not repeat between tables. The
    // first bot has id -1, user name "bot-1" and the display name at index 1, "Mia"; the eighth
    // wraps round to index 0, "Aarav".
    static std::int64_t nextBot = 0;
    while (!isFull()) {
        Person bot;
        bot.userId = -(++nextBot);
        bot.bot = true;
        bot.userName = "bot-" + std::to_string(nextBot);
        // With the same text in both fields, a bot is named alike in every copy of a message.
        bot.handle = bot.userName;
        bot.name = names[static_cast<std::size_t>(nextBot) % std::size(names)];
        bot.image = std::to_string(1 + static_cast<int>(random_.index(12)));
        Seat seat;
        for (int pos : positions_)
            if (std::none_of(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.pos == pos; })) {
                seat.pos = pos;
                break;
            }
        seat.person = std::move(bot);
        seats_.push_back(std::move(seat));
    }
    std::sort(seats_.begin(), seats_.end(), [](const Seat& a, const Seat& b) { return a.pos < b.pos; });
    spdlog::info("room {}: seats filled with bots", name_);
}

void Room::startCountdown() {
    // From here `add` refuses newcomers. If somebody leaves before the countdown ends, `leave`
    // puts the room back to Waiting and the seat can be taken again.
    phase_ = Phase::Countdown;
    phaseStart_ = std::chrono::steady_clock::now();
    json::object w;
    w["MAX_TIME"] = static_cast<int>(config_.gameWaitSeconds);
    w["CURRENT_TIME"] = 0;
    broadcast("UPDATE_PLAYER_EVENT", playerList());
    broadcast("GAME_WAITING_STATE", w);
    schedule(config_.gameWaitSeconds, [this] { startInitialising(); });
}

// Takes the entry from each human player at a paid table and tells everybody that the match
// begins. Bots are never charged, and a table with `maxAmount` 0 charges nobody. A missing
// `charge` hook counts as a refusal, so a paid table needs one.
void Room::startInitialising() {
    phase_ = Phase::Initialising;
    phaseStart_ = std::chrono::steady_clock::now();
    for (Seat& s : seats_) {
        if (s.person.bot || game_.maxAmount <= 0) continue;
        if (hooks_.charge && hooks_.charge(s.person.userId, game_.maxAmount)) {
            s.charged = true;
        } else {
            // Cannot pay the entry any more (spent elsewhere meanwhile): off the table.
            s.status = Status::LEAVE;
            send(s, "GAME_EXIT", Replies::result(false, "Not enough balance for this table"));
            // Reset only after the exit message, because `send` needs the connection.
            s.person.connection.reset();
            if (hooks_.released) hooks_.released(s.person.userId);
        }
    }
    spdlog::info("room {}: match starts with {} players", name_, seats_.size());
    broadcast("UPDATE_PLAYER_EVENT", playerList());
    json::object init = Replies::result(true, "Now Initialising Your Game");
    // Sent before the first roll, so that the seed revealed at the end can be checked against it.
    // `playerList` repeats it from this phase on.
    if (committed_) init["DICE_COMMITMENT"] = rules::CommittedDice::toHex(committed_->commitment());
    broadcast("INIT_GAME_STATE", init);
    schedule(config_.initSeconds, [this] { startPlaying(); });
}

void Room::startPlaying() {
    phase_ = Phase::Playing;
    // Some may have been unable to pay or may have disappeared during initialising. With one
    // player left, that player wins here without a roll.
    finishIfDecided();
    if (phase_ == Phase::Finished) return;
    // The seats are sorted by position, so the lowest position still in the match begins.
    for (std::size_t i = 0; i < seats_.size(); ++i)
        if (stillPlaying(seats_[i])) return startTurn(i);
}

json::object Room::diceTurnEvent() const {
    json::object o;
    o["PLAYER"] = playerJson(seats_[turn_], false);
    o["MAX_TIME"] = static_cast<int>(config_.turnSeconds);
    o["CURRENT_TIME"] = elapsedSeconds();
    o["message"] = "";
    o["ROOM_NAME"] = name_;
    return o;
}

json::object Room::pinTurnEvent() const {
    json::object o;
    o["status"] = true;
    o["PLAYER"] = playerJson(seats_[turn_], true);
    o["MAX_TIME"] = static_cast<int>(config_.turnSeconds);
    o["CURRENT_TIME"] = elapsedSeconds();
    o["message"] = "";
    // Sent as text, while DICE_INDEX below is a number: the count of rolls this seat made before
    // this one, starting at 0.
    o["DICE"] = std::to_string(dice_);
    o["ROOM_NAME"] = name_;
    if (committed_) o["DICE_INDEX"] = diceIndex_;
    return o;
}

// Without `botTakeover` a disconnected player keeps the turn until `turnTimeout` counts it as
// missed.
bool Room::playedByComputer(const Seat& seat) const {
    return seat.person.bot || (config_.botTakeover && seat.status == Status::DISCONNECT);
}

// This message contains the dice seed, from which the remaining rolls follow, so it must go out
// only once the match is finished. The GAME_EXIT messages sent to single players during a match
// use a plain result for that reason.
json::object Room::exitMessage(std::string_view message) const {
    json::object exit = Replies::result(true, message);
    exit["ROOM_NAME"] = name_;
    if (committed_) {
        exit["DICE_COMMITMENT"] = rules::CommittedDice::toHex(committed_->commitment());
        exit["DICE_SEED"] = rules::CommittedDice::toHex(committed_->seed());
    }
    return exit;
}

// Begins a turn at the Roll stage and clears what the last one left behind. `phaseStart_` is set
// before the event is built, so CURRENT_TIME starts from 0. The computer rolls after a short
// pause; a human gets the full turn time and then `turnTimeout`.
void Room::startTurn(std::size_t seatIndex) {
    turn_ = seatIndex;
    stage_ = Stage::Roll;
    dice_ = 0;
    movable_.clear();
    phaseStart_ = std::chrono::steady_clock::now();
    broadcast("DICE_TURN_EVENT", diceTurnEvent());
    if (playedByComputer(seats_[turn_]))
        schedule(config_.botThinkSeconds, [this] { roll(); });
    else
        schedule(config_.turnSeconds, [this] { turnTimeout(); });
}

void Room::diceClick(std::int64_t userId) {
    const Seat* s = seatOf(userId);
    if (!s) return;
    // The stage test also rejects a second click after the roll, which would otherwise draw
    // another number in the same turn.
    if (phase_ != Phase::Playing || stage_ != Stage::Roll || &seats_[turn_] != s) {
        send(*s, "DiceClickRequest", Replies::result(false, "It is not your turn to roll"));
        return;
    }
    roll();
}

std::vector<int> Room::movablePins(const Seat& seat, int dice) const {
    std::vector<int> out;
    for (int k = 0; k < rules::kPinsPerPlayer; ++k) {
        const int at = seat.pins[static_cast<std::size_t>(k)];
        if (rules::canMove(at, dice)) out.push_back(rules::pinIdOf(seat.pos, k));
    }
    return out;
}

// Rebuilds the state from the seats on each call, indexed by board position and not by index in
// `seats_`: at a table for two the second seat fills entry 2. Pins of players who left or finished
// are put in the yard, so they can be neither captured nor weighed by the bot. The mover's pins
// are kept whatever the status.
rules::GameState Room::rulesState(const Seat& mover) const {
    // The table as the rules core sees it; pieces of players no longer at the table stand for nothing.
    rules::GameState state;
    for (const Seat& other : seats_) {
        auto& player = state.players[static_cast<std::size_t>(other.pos)];
        for (int k = 0; k < rules::kPinsPerPlayer; ++k) {
            auto& pin = player.pins[static_cast<std::size_t>(k)];
            pin.id = rules::pinIdOf(other.pos, k);
            pin.currentPosition = &other == &mover || stillPlaying(other)
                                      ? other.pins[static_cast<std::size_t>(k)]
                                      : rules::kYard;
        }
    }
    state.numberOfPlayer = mover.pos;
    state.playerIndex = mover.pos;
    return state;
}

int Room::captureBy(const Seat& mover, int target) const {
    // The landing square as a move from the start square: callers never ask for a piece entering.
    return rules::captureTarget(rulesState(mover), mover.pos, rules::kStart, target - rules::kStart);
}

// Falls back to the first movable pin if the bot picks none or picks one that is not allowed.
// `movable_` must not be empty, or `front` is undefined; `roll` and `disconnected` check that
// before calling.
int Room::bestPinFor(const Seat& seat) const {
    // The server's bots play as the computer opponent of the offline game does.
    const auto pin = rules::Bot::choosePin(rulesState(seat), dice_);
    return pin && std::find(movable_.begin(), movable_.end(), *pin) != movable_.end() ? *pin
                                                                                      : movable_.front();
}

// Draws the number for the current seat, shows it, and decides who picks the piece. It is reached
// from a click and from the timer, so the guard on phase and stage makes a late second call do
// nothing.
void Room::roll() {
    if (phase_ != Phase::Playing || stage_ != Stage::Roll) return;
    Seat& seat = seats_[turn_];
    diceIndex_ = seat.rolls++;
    // Each seat draws from its own committed sequence, so the order in which the others play does
    // not change its numbers.
    dice_ = committed_ ? seat.dice.next(committed_->seat(seat.pos)) : seat.dice.next(random_);
    // `tableRolls_` counts the rolls of all seats from 0, unlike `diceIndex_`, which counts one
    // seat's. The replacement is always another face: 3 becomes 4 and 6 becomes 1.
    if (tableRolls_++ == config_.tamperDiceRoll) {
        dice_ = dice_ % 6 + 1;
        spdlog::warn("room {}: roll {} changed to {} after the commitment (test operator)", name_,
                     config_.tamperDiceRoll, dice_);
    }
    const bool computer = playedByComputer(seat);
    // Counts only rolls made for an absent human; `playerUpdate` reports them after the return.
    if (computer && !seat.person.bot) ++seat.awayRolls;
    movable_ = movablePins(seat, dice_);
    stage_ = Stage::Move;
    phaseStart_ = std::chrono::steady_clock::now();
    broadcast("PIN_TURN_EVENT", pinTurnEvent());
    // Nothing can move, so the number is shown for a while and the turn passes. A six still earns
    // another roll.
    if (movable_.empty()) {
        stage_ = Stage::Animating;
        const bool six = dice_ == 6;
        return schedule(config_.rollShownSeconds, [this, six] { nextTurn(six); });
    }
    if (computer || movable_.size() == 1) {
        // One choice is no choice: the server moves it, as the offline game does.
        const int pin = computer ? bestPinFor(seat) : movable_.front();
        // The longer of the two pauses, so that the roll has been shown before the piece moves.
        // The stage is already Move, so a player with one choice may click meanwhile; `move` then
        // schedules its own next step in place of this one.
        return schedule(std::max(config_.botThinkSeconds, config_.rollShownSeconds),
                        [this, pin] { move(pin); });
    }
    schedule(config_.turnSeconds, [this] { turnTimeout(); });
}

void Room::pinClick(std::int64_t userId, int pinId) {
    const Seat* s = seatOf(userId);
    if (!s) return;
    // The list of movable pins holds only this seat's ids, so the search also rejects a click on
    // another player's piece.
    if (phase_ != Phase::Playing || stage_ != Stage::Move || &seats_[turn_] != s ||
        std::find(movable_.begin(), movable_.end(), pinId) == movable_.end()) {
        json::object no = Replies::result(false, "This piece cannot move now");
        no["ROOM_NAME"] = name_;
        no["PIN_ID"] = pinId;
        send(*s, "PinClickRequest", no);
        return;
    }
    move(pinId);
}

// Applies the move at once and then waits while the clients animate it. The pin id must come from
// `movable_`, as it does from `pinClick` and from the timers, because the move is not tested
// against the rules again here.
void Room::move(int pinId) {
    if (phase_ != Phase::Playing || stage_ != Stage::Move) return;
    Seat& seat = seats_[turn_];
    const auto slot = static_cast<std::size_t>(rules::slotOfPin(pinId));
    const int from = seat.pins[slot];
    const int steps = rules::stepsFor(from, dice_);
    const int to = from == rules::kYard ? rules::kStart : from + steps;
    // Holds a pin id, with 0 for no capture. A piece leaving the yard captures nothing.
    const int captured = from == rules::kYard ? 0 : captureBy(seat, to);
    seat.pins[slot] = to;
    if (!seat.person.bot && seat.status == Status::DISCONNECT)
        seat.awayMoves.push_back({dice_, pinId, from, to, captured});
    int capturedAt = 0;
    if (captured) {
        for (Seat& other : seats_)
            if (other.pos == rules::playerOfPin(captured)) {
                auto& p = other.pins[static_cast<std::size_t>(rules::slotOfPin(captured))];
                // The old square is kept before the pin goes back to the yard, because the delay
                // below depends on how far it travels.
                capturedAt = p;
                p = rules::kYard;
            }
    }
    json::object o;
    o["PLAYER"] = playerJson(seat, false);
    o["status"] = true;
    o["ROOM_NAME"] = name_;
    o["PIN_ID"] = pinId;
    o["BYTE_PIN"] = captured;
    o["message"] = "";
    // The squares travelled and not the number rolled; the two can differ when a piece leaves the
    // yard.
    o["DICE"] = std::to_string(steps);
    broadcast("PinClickRequest", o);
    // Blocks further clicks until `afterMove` runs.
    stage_ = Stage::Animating;
    // Four steps at 0.2 s each with 0.3 s to settle make 1.1 s. A capture adds time for each
    // square the captured piece goes back, and for its drop.
    double delay = steps * config_.moveSecondsPerSquare + config_.settleSeconds;
    if (captured) delay += capturedAt * config_.captureSecondsPerSquare + config_.captureDropSeconds;
    const bool extra = dice_ == 6 || captured != 0 || to == rules::kHome;
    schedule(delay, [this, extra] { afterMove(extra); });
}

// Runs when the animation is over. If the last pin is home the player takes the next place, and
// only first place is paid. The others play on until at most one is left: at a table for four,
// places 1 to 3 are given and the last player gets LOSS.
void Room::afterMove(bool extraTurn) {
    Seat& seat = seats_[turn_];
    if (std::all_of(seat.pins.begin(), seat.pins.end(), [](int p) { return p == rules::kHome; })) {
        seat.status = Status::WINNER;
        seat.winPos = ++places_;
        if (seat.winPos == 1) {
            seat.winAmount = game_.winAmount;
            if (hooks_.credit && !seat.person.bot && game_.winAmount > 0)
                hooks_.credit(seat.person.userId, game_.winAmount);
        }
        spdlog::info("room {}: {} finishes in place {}", name_, seat.person.userName, seat.winPos);
        broadcast("UPDATE_PLAYER_EVENT", playerList());
        json::object w;
        w["ROOM_NAME"] = name_;
        w["userName"] = seat.person.handle;
        w["winPos"] = seat.winPos;
        broadcast("WINNER_EVENT", w);
        finishIfDecided();
        if (phase_ == Phase::Finished) return;
        // A six, or the last piece reaching home, would have given another turn, but a finished
        // player has nothing to move.
        extraTurn = false;
    }
    nextTurn(extraTurn);
}

// Passes the turn to the next seat still in the match, wrapping round: from index 2 of four seats
// it tries 3, 0, 1 and then 2 itself. If nobody qualifies, the match ends. Does nothing once the
// match is finished, so callers may call it right after `finishIfDecided`.
void Room::nextTurn(bool extraTurn) {
    if (phase_ != Phase::Playing) return;
    if (extraTurn && stillPlaying(seats_[turn_])) return startTurn(turn_);
    for (std::size_t step = 1; step <= seats_.size(); ++step) {
        const std::size_t i = (turn_ + step) % seats_.size();
        if (stillPlaying(seats_[i])) return startTurn(i);
    }
    finishMatch();
}

void Room::turnTimeout() {
    if (phase_ != Phase::Playing) return;
    Seat& seat = seats_[turn_];
    // Covers both a missing roll and a missing choice of piece. Nothing here sets it back to 0, so
    // misses add up over the whole match: with a limit of 3, the third one removes the player even
    // if they were turns apart.
    ++seat.noOfSkipTurn;
    spdlog::info("room {}: {} missed a turn ({})", name_, seat.person.userName, seat.noOfSkipTurn);
    if (seat.noOfSkipTurn >= config_.maxMissedTurns) {
        seat.status = Status::LEAVE;
        send(seat, "GAME_EXIT", Replies::result(true, "You missed too many turns and left the table"));
        seat.person.connection.reset();
        if (hooks_.released) hooks_.released(seat.person.userId);
        broadcast("UPDATE_PLAYER_EVENT", playerList());
        finishIfDecided();
    }
    nextTurn(false);
}

// Before the match the seat is erased and the place becomes free; afterwards it is kept with LEAVE
// and the match goes on or is decided. A player who already left or finished gets the reply, if
// still connected, and nothing else changes.
void Room::leave(std::int64_t userId) {
    Seat* s = seatOf(userId);
    if (!s) return;
    json::object reply = Replies::result(true, "You left the table");
    reply["ROOM_NAME"] = name_;
    send(*s, "_leave_room", reply);
    if (phase_ == Phase::Waiting || phase_ == Phase::Countdown) {
        // Erasing makes `s` unusable, so the code below works with `userId` only.
        seats_.erase(seats_.begin() + (s - seats_.data()));
        if (hooks_.released) hooks_.released(userId);
        // A table holding only bots, or nobody, closes at once.
        if (std::none_of(seats_.begin(), seats_.end(), [](const Seat& x) { return !x.person.bot; })) {
            phase_ = Phase::Finished;
            timer_.cancel();
            if (hooks_.finished) hooks_.finished(name_);
            return;
        }
        // The countdown promised a full table, so the wait starts afresh and its timer replaces
        // the countdown's. A room that was already waiting keeps its running timer.
        if (phase_ == Phase::Countdown) {
            phase_ = Phase::Waiting;
            phaseStart_ = std::chrono::steady_clock::now();
            schedule(config_.playerWaitSeconds, [this] { waitingTimeout(); });
        }
        broadcastWaiting();
        return;
    }
    if (phase_ == Phase::Finished || !stillPlaying(*s)) return;
    // Worked out before `finishIfDecided`, which may end the match. If it goes on, the turn must
    // be passed at once, and the new turn's timer drops whatever was pending for the leaver.
    const bool theirTurn = phase_ == Phase::Playing && &seats_[turn_] == s;
    s->status = Status::LEAVE;
    s->person.connection.reset();
    if (hooks_.released) hooks_.released(userId);
    broadcast("UPDATE_PLAYER_EVENT", playerList());
    finishIfDecided();
    if (theirTurn && phase_ == Phase::Playing) nextTurn(false);
}

void Room::disconnected(std::int64_t userId) {
    Seat* s = seatOf(userId);
    if (!s) return;
    if (phase_ == Phase::Waiting || phase_ == Phase::Countdown) {
        // Cleared first, so that `leave` does not send its reply to a connection that is gone.
        s->person.connection.reset();
        return leave(userId);
    }
    // Only ACTIVE changes: a player who has won or left keeps that status and is not brought back
    // into the turns.
    if (s->status == Status::ACTIVE) s->status = Status::DISCONNECT;
    s->person.connection.reset();
    if (phase_ != Phase::Finished) broadcast("UPDATE_PLAYER_EVENT", playerList());
    // Dropped during their own turn: the computer takes it over from here.
    if (phase_ == Phase::Playing && &seats_[turn_] == s && playedByComputer(*s)) {
        if (stage_ == Stage::Roll) {
            schedule(config_.botThinkSeconds, [this] { roll(); });
        } else if (stage_ == Stage::Move && !movable_.empty()) {
            // Needed when the player dropped after rolling but before choosing: the dice and the
            // movable pins still stand, so only the choice is made for them. In the Animating
            // stage the pending step simply goes on.
            const int pin = bestPinFor(*s);
            schedule(config_.botThinkSeconds, [this, pin] { move(pin); });
        }
    }
}

void Room::reconnected(std::int64_t userId, std::shared_ptr<GameConnection> connection) {
    Seat* s = seatOf(userId);
    // A player who was removed or has finished cannot take the seat up again this way.
    if (!s || !stillPlaying(*s)) return;
    const bool wasAway = s->status == Status::DISCONNECT;
    s->person.connection = std::move(connection);
    s->status = Status::ACTIVE;
    broadcast("UPDATE_PLAYER_EVENT", playerList());
    // Back before the computer rolled for them: the turn is theirs again, with its full time.
    if (wasAway && config_.botTakeover && phase_ == Phase::Playing && &seats_[turn_] == s &&
        stage_ == Stage::Roll)
        schedule(config_.turnSeconds, [this] { turnTimeout(); });
}

// Brings one client up to date without disturbing the table: the player list first, then the
// events that belong to the current phase, in the order in which they come in live play. No timer
// is touched.
void Room::playerUpdate(std::int64_t userId) {
    Seat* s = seatOf(userId);
    if (!s) return;
    json::object list = playerList();
    if (s->status == Status::ACTIVE && s->awayRolls > 0) {
        // What the computer did for this player while they were away, told once.
        json::array moves;
        for (const Seat::AwayMove& m : s->awayMoves)
            moves.push_back(json::object{{"DICE", m.dice},
                                         {"PIN_ID", m.pinId},
                                         {"FROM", m.from},
                                         {"TO", m.to},
                                         {"BYTE_PIN", m.captured}});
        json::object away;
        away["ROLLS"] = s->awayRolls;
        away["MOVES"] = std::move(moves);
        list["AWAY_MOVES"] = std::move(away);
        s->awayRolls = 0;
        s->awayMoves.clear();
    }
    send(*s, "UPDATE_PLAYER_EVENT", list);
    json::object w;
    w["CURRENT_TIME"] = elapsedSeconds();
    switch (phase_) {
    case Phase::Waiting:
        w["MAX_TIME"] =
            static_cast<int>(config_.bots && category_ == Category::normal ? config_.botWaitSeconds
                                                                           : config_.playerWaitSeconds);
        send(*s, "PLAYER_WAITING_STATE", w);
        break;
    case Phase::Countdown:
        w["MAX_TIME"] = static_cast<int>(config_.gameWaitSeconds);
        send(*s, "GAME_WAITING_STATE", w);
        break;
    case Phase::Initialising:
        send(*s, "INIT_GAME_STATE", Replies::result(true, "Now Initialising Your Game"));
        break;
    case Phase::Playing:
        // Tells a client that comes in late that somebody has already finished.
        if (places_ > 0) send(*s, "WINNER_EVENT", json::object{{"ROOM_NAME", name_}});
        send(*s, "DICE_TURN_EVENT", diceTurnEvent());
        if (stage_ == Stage::Move) send(*s, "PIN_TURN_EVENT", pinTurnEvent());
        break;
    case Phase::Finished:
        send(*s, "GAME_EXIT", exitMessage("Game over"));
        break;
    }
}

// Checks the text and addressee, then sends the line to everybody at the table. A message that is
// missing, empty, not a string or longer than 300 bytes is dropped without an answer; letters
// outside ASCII take more than one byte in UTF-8.
void Room::chat(std::int64_t userId, const json::object& param) {
    const Seat* s = seatOf(userId);
    if (!s) return;
    auto text = [&](const char* key) -> std::string {
        const json::value* v = param.if_contains(key);
        return v && v->is_string() ? std::string(v->get_string()) : std::string();
    };
    std::string message = text("MESSAGE");
    if (message.empty() || message.size() > 300) return;
    json::object o;
    o["MESSAGE"] = message;
    o["ROOM_NAME"] = name_;
    // The sender knows the others by their handles and itself by its user name; anything else names
    // nobody at this table.
    const std::string to = text("to");
    const Seat* addressee = nullptr;
    for (const Seat& seat : seats_)
        if (!to.empty() && (seat.person.handle == to || (&seat == s && seat.person.userName == to)))
            addressee = &seat;
    o["from"] = s->person.handle;
    // An addressee that matches nobody becomes an empty text, so a user name typed by the sender
    // is not passed on.
    o["to"] = addressee ? addressee->person.handle : std::string();
    const json::value* type = param.if_contains("type");
    // Only the integer 1 counts as 1; the text "1" or a missing member gives 0.
    o["type"] = type && type->is_int64() && type->get_int64() == 1 ? 1 : 0;
    broadcast("ChatRequest", o);
}

// Ends the match when at most one player remains, whether the others finished or left. The first
// test keeps a second call from paying out or scheduling the exit again.
void Room::finishIfDecided() {
    if (phase_ == Phase::Finished) return;
    const auto left =
        std::count_if(seats_.begin(), seats_.end(), [this](const Seat& s) { return stillPlaying(s); });
    if (left <= 1) finishMatch();
}

// Sets the final status of whoever is left. With no place given yet, the remaining player wins and
// is paid; if somebody finished earlier, the remaining player loses.
void Room::finishMatch() {
    phase_ = Phase::Finished;
    for (Seat& s : seats_) {
        if (!stillPlaying(s)) continue;
        if (places_ == 0) {
            // Everybody else left: the last one at the table wins.
            s.status = Status::WINNER;
            s.winPos = ++places_;
            s.winAmount = game_.winAmount;
            if (hooks_.credit && !s.person.bot && game_.winAmount > 0)
                hooks_.credit(s.person.userId, game_.winAmount);
        } else {
            s.status = Status::LOSS;
        }
    }
    spdlog::info("room {}: match over", name_);
    broadcast("UPDATE_PLAYER_EVENT", playerList());
    broadcast("WINNER_EVENT", json::object{{"ROOM_NAME", name_}});
    // Replaces any turn still pending. The delay leaves time to show the result; then the exit
    // message goes out while the connections are still held, and only afterwards are the players
    // released and the room reported as finished.
    schedule(config_.exitDelaySeconds, [this] {
        broadcast("GAME_EXIT", exitMessage("Game over"));
        for (Seat& s : seats_) {
            s.person.connection.reset();
            if (!s.person.bot && hooks_.released) hooks_.released(s.person.userId);
        }
        if (hooks_.finished) hooks_.finished(name_);
    });
}

} // namespace ludo::server
