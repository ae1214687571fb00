/*
 * Runs an offline game on the shared board: game_ decides each roll, move and turn change, and the
 * code here turns those decisions into board operations and waits for the board's callbacks before
 * going on. Control runs in a loop: diceTurn opens a turn, the roll callback asks game_ for a
 * face, rollShown passes, moves or waits for a tap, and moveEnded or captureEnded opens the next
 * turn. The public counters and gamePlayer are copies, so syncRecords has to run after a step of
 * game_ before they are read. The hooks set in awake must be in place before the first turn, or no
 * roll or arrival comes back here.
 */
#include "offline/LocalBoardView.hpp"

#include <algorithm>
#include <random>
#include <string>
#include <variant>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/CongratulationView.hpp"
#include "match/DiceProofView.hpp"
#include "match/NameLine.hpp"
#include "match/PinView.hpp"
#include "match/PlayerView.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "offline/Bot.hpp"
#include "offline/LocalPlayerForSingleView.hpp"
#include "offline/rules/Rules.hpp"
#include "services/AdManager.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::offline {

using LudoGame::Constants;
using match::BoardView;
using match::PinView;
using match::PlayerView;

// Points to the view constructed last. The destructor and onDestroy clear it only while it still
// names the dying view, so an old view that goes late does not wipe out its successor.
LocalBoardView* LocalBoardView::instance = nullptr;

namespace {

// Record names in seat order, separate from the names on screen, which seatName supplies. They
// must stay distinct, because placeMarks has the board find players by user name.
constexpr const char* userNames[] = {"A", "B", "C", "D"};

ui::SoundManager* sound() {
    return ui::SoundManager::instance;
}

void setActive(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// Switches the whole game object that carries the widget. A GameObject pointer still takes the
// plain overload above, since a non-template function wins an equal match.
template <class W> void setActive(W* widget, bool on) {
    if (widget) widget->gameObject().setActive(on);
}

// Anything but WINNER becomes ACTIVE, so other rule states are not visible in the board's records.
Ludo::model::Player::PlayerStatus statusOf(rules::PlayerStatus s) {
    return s == rules::PlayerStatus::WINNER ? Ludo::model::Player::PlayerStatus::WINNER
                                            : Ludo::model::Player::PlayerStatus::ACTIVE;
}

// Tells whether a step produced at least one event of type E; an empty list gives false.
template <class E> bool has(const std::vector<rules::Event>& events) {
    for (const auto& e : events)
        if (std::holds_alternative<E>(e)) return true;
    return false;
}

} // namespace

namespace {

// A fresh seed for every game; should the system's generator give none, one from the standard library's.
rules::DiceSeed freshSeed() {
    if (auto seed = rules::CommittedDice::randomSeed()) return *seed;
    engine::Log::warn("LocalBoardView: no seed from the system's random generator; using a weaker one");
    // One draw of random_device feeds the derivation, so there can be no more different seeds here
    // than that draw has values.
    return rules::CommittedDice::derivedSeed(std::random_device{}());
}

} // namespace

// The seed is fixed at construction, ahead of the delayed new game. That leaves room for seedDice
// to replace it before the commitment is shown.
LocalBoardView::LocalBoardView() : dice_(freshSeed()) {
    instance = this;
}

LocalBoardView::~LocalBoardView() {
    if (instance == this) instance = nullptr;
}

// Prefers the board on this game object and falls back to the global one. Both can be absent, so
// callers have to test for null.
BoardView* LocalBoardView::board() const {
    if (auto* b = gameObject().getComponent<BoardView>()) return b;
    return BoardView::instance;
}

PlayerView* LocalBoardView::seat(int index) const {
    BoardView* b = board();
    return b ? b->seatView(index) : nullptr;
}

void LocalBoardView::awake() {
    auto& resources = engine::Resources::instance();
    localPlayerImageRed = resources.sprite("Players/red");
    localPlayerImageGreen = resources.sprite("Players/green");
    localPlayerImageYellow = resources.sprite("Players/yellow");
    localPlayerImageBlue = resources.sprite("Players/blue");
    // A panel already assigned to this view wins over the board's own.
    if (BoardView* b = board(); b && !exitPanel) exitPanel = b->exitPanel;
    hookBoard();
}

void LocalBoardView::start() {
    // A second start would schedule a second new game on top of the running one.
    if (begun_) return;
    begun_ = true;
    (void)invoke([this] { setlocalBoardInBegain(); }, beginSeconds);
}

void LocalBoardView::onDestroy() {
    // The hooks capture this view by raw pointer, so they have to be gone before it is.
    unhookBoard();
    if (instance == this) instance = nullptr;
}

void LocalBoardView::hookBoard() {
    BoardView* b = board();
    if (!b) {
        engine::Log::warn("LocalBoardView: no board in this scene; the offline game cannot run");
        return;
    }
    // These callbacks hold one function each, so assigning replaces whatever was there. They close
    // the turn loop: the board reports an arrival and the next step is taken from here.
    b->onMoveEnded = [this](PinView& pin, const PvObject&) { moveEnded(pin); };
    b->onCaptureEnded = [this](PinView& captured) { captureEnded(captured); };
    b->onOfflineUpdatePlayers = [this](const PvObject& param) { offlineUpdatePlayers(param); };
    b->onOfflineLeave = [this] { yesButtonClick(); };
    b->onOfflineBackKey = [this] {
        // The order matters: on the win screen the back key leaves at once, with no question,
        // because the game is over. Only otherwise is the exit question closed or opened.
        const auto* win = match::CongratulationView::instance;
        if (win && win->gameObject().activeInHierarchy()) {
            if (sound()) sound()->buttonClickMusic();
            loadLobby();
        } else if (exitPanel && exitPanel->activeSelf()) {
            // A second back key closes the question again.
            noButtonClick();
        } else {
            backButtonClick();
        }
    };
    // Unlike the single callbacks, this is a subscription, and it lasts as long as pinClicked_
    // holds it.
    pinClicked_ = b->pinClicked.add([this](PinView& pin) { pinTapped(pin); });
    for (int i = 0; i < 4; ++i)
        if (PlayerView* v = seat(i)) {
            v->onOfflineRoll = [this](PlayerView& s) { diceClickRequestForLocalPalyer(s); };
            v->onOfflineRollShown = [this](PlayerView& s) { rollShown(s); };
        }
}

void LocalBoardView::unhookBoard() {
    // Dropped before the board is looked up, so the subscription ends even when no board is found.
    pinClicked_.reset();
    BoardView* b = board();
    if (!b) return;
    b->onMoveEnded = nullptr;
    b->onCaptureEnded = nullptr;
    b->onOfflineUpdatePlayers = nullptr;
    b->onOfflineLeave = nullptr;
    b->onOfflineBackKey = nullptr;
    for (int i = 0; i < 4; ++i)
        if (PlayerView* v = seat(i)) {
            v->onOfflineRoll = nullptr;
            v->onOfflineRollShown = nullptr;
        }
}

// --- the game ------------------------------------------------------------------------------------------

void LocalBoardView::setlocalBoardInBegain() {
    BoardView* b = board();
    if (!b) return;
    // The bot exists only from here on, which is why callBotDiceClick and rollShown test for it.
    bot = std::make_unique<Bot>(*this);

    auto& prefs = engine::Prefs::instance();
    rules::GameConfig config;
    config.seats = b->noOfPlayerActiveForLocalPlayer;
    // Playing against the computer outranks the saved team setting, so a TeamUp choice left in the
    // preferences has no effect there. Team play overrides the board's seat count with 4.
    if (b->playWithComputer) {
        config.opponents = rules::Opponents::Computer;
    } else if (prefs.getString(Constants::PKeys::SINGLE_ORTEAM_UP, "singlePlayerToggle") ==
               "TeamUpplayerToggle") {
        config.mode = rules::PlayMode::TeamUp;
        config.seats = 4;
    }
    game_ = rules::Game(config);
    // Events and face counts of an earlier game must not leak into the new one: moveEnded would
    // act on the old events, and the proof's face index would not begin at 0.
    moveEvents_.clear();
    rolls_ = {};
    // The commitment goes out before the first face is drawn and the seed follows in
    // showWinScreen. Players can then check that the seed was settled before play.
    if (auto* proof = match::DiceProofView::instance)
        proof->startLocal(rules::CommittedDice::toHex(dice_.commitment()));
    // Fills gamePlayer, which is encoded for the seat refresh further down.
    syncRecords();

    for (auto& s : b->playerViews) {
        PlayerView* v = s.view;
        if (!v || !v->localPlayerImage) continue;
        // The picture follows the colour assigned to the seat, not the seat's index.
        switch (s.diceColor) {
        case PinView::PinColor::GREEN:
            v->localPlayerImage->sprite = localPlayerImageGreen;
            break;
        case PinView::PinColor::YELLOW:
            v->localPlayerImage->sprite = localPlayerImageYellow;
            break;
        case PinView::PinColor::BLUE:
            v->localPlayerImage->sprite = localPlayerImageBlue;
            break;
        case PinView::PinColor::RED:
            v->localPlayerImage->sprite = localPlayerImageRed;
            break;
        }
        // No accounts offline: the colour's picture stands in for the avatar.
        setActive(v->localPlayerImage, true);
        // Partners sit opposite each other: seats 0 and 2 against 1 and 3.
        if (v->teamMark) {
            const bool first = s.view == seat(0) || s.view == seat(2);
            v->teamMark->text = first ? "Team A" : "Team B";
            v->teamMark->color =
                first ? engine::Color::rgba8(255, 200, 61) : engine::Color::rgba8(120, 200, 255);
            setActive(v->teamMark, teamUp());
        }
        // Nobody to chat with and no turn timer on one device.
        setActive(v->gift, false);
        for (engine::Image* mark : v->skipTrunImage)
            setActive(mark, false);
    }

    prefs.setInt(Constants::PKeys::ONLINE_PLAYER, 0);
    // The records travel as encoded text, the form offlineUpdatePlayers decodes. If the text
    // cannot be parsed, an empty object is passed on. The refresh comes before the first turn so
    // that names and pieces are in place when the dice is offered.
    const auto param = PvObject::tryParse(Ludo::model::RecordCodec::encode(gamePlayer));
    b->updatePlayers(param.value_or(PvObject()));
    diceTurnControl();
}

// Copies one way, from the rules to the mirrors; a value written into a mirror never reaches game_
// and is lost at the next call.
void LocalBoardView::syncRecords() {
    const rules::GameState& s = game_.state();
    numberGot = s.numberGot;
    numberOfPlayer = s.numberOfPlayer;
    tmpPlayerIndex = s.tmpPlayerIndex;
    // Two mirrors take the same index, so they always agree after a sync.
    tempNumberOfPlayer = s.tmpPlayerIndex;
    numberOfPinIdTrue = s.numberOfPinIdTrue;
    pinIdForAutomaticMove = s.pinIdForAutomaticMove;
    numberOfFalse = s.numberOfFalse;
    changeDiceTrun = s.changeDiceTrun;
    bytePinId = s.bytePinId;
    pinIntoHome = s.pinIntoHome;
    numberOfWin = s.numberOfWin;

    gamePlayer.status = true;
    // All seats get a record, even in a game for two, so indexing PLAYER by a seat number stays in
    // range.
    gamePlayer.PLAYER.resize(rules::kSeats);
    for (int i = 0; i < rules::kSeats; ++i) {
        auto& record = gamePlayer.PLAYER[static_cast<std::size_t>(i)];
        const rules::Player& p = s.players[static_cast<std::size_t>(i)];
        record.userName = userNames[i];
        record.name = userNames[i];
        record.pos = i;
        record.status = statusOf(p.status);
        record.winPos = p.winPos;
        record.pins.resize(rules::kPinsPerPlayer);
        for (int k = 0; k < rules::kPinsPerPlayer; ++k) {
            auto& pin = record.pins[static_cast<std::size_t>(k)];
            pin.id = p.pins[static_cast<std::size_t>(k)].id;
            pin.currentPosition = p.pins[static_cast<std::size_t>(k)].currentPosition;
            pin.moveble = p.pins[static_cast<std::size_t>(k)].moveble;
        }
    }
}

void LocalBoardView::offlineUpdatePlayers(const PvObject& param) {
    BoardView* b = board();
    if (!b) return;
    auto decoded = Ludo::model::RecordCodec::decode<Ludo::model::GamePlayer>(param.ToString());
    // Nothing has been touched yet at this point, so a bad message leaves the seats whole rather
    // than half updated.
    if (!decoded) {
        engine::Log::warn("LocalBoardView: seat refresh could not be read; seats unchanged");
        return;
    }
    for (const auto& p : decoded->PLAYER) {
        // The seat comes from the record's own position, not from its place in the list. The view
        // keeps the letter as user name while the label shows seatName.
        PlayerView* v = seat(p.pos);
        if (!v) continue;
        v->userName = p.userName;
        if (v->playerName) match::showNameLine(*v->playerName, seatName(p.pos));
        // Stops at the shorter of the two lists. The id and position are set before placePin so
        // that the board places the piece from the new values.
        for (std::size_t k = 0; k < p.pins.size() && k < v->pinViewList.size(); ++k) {
            PinView* pin = v->pinViewList[k];
            if (!pin) continue;
            pin->id = p.pins[k].id;
            pin->currentPositon = p.pins[k].currentPosition;
            b->placePin(*pin);
        }
    }
}

std::string LocalBoardView::seatName(int pos) const {
    const BoardView* b = board();
    const int seats = teamUp() ? 4 : (b ? b->noOfPlayerActiveForLocalPlayer : 2);
    // Seats in play, in seat order: two players sit opposite each other.
    std::vector<int> inPlay = seats == 2   ? std::vector<int>{0, 2}
                              : seats == 3 ? std::vector<int>{0, 1, 2}
                                           : std::vector<int>{0, 1, 2, 3};
    const auto it = std::find(inPlay.begin(), inPlay.end(), pos);
    if (it == inPlay.end()) return {};
    // Numbers count the seats in play, not the seat index. With two seats, position 2 is at index
    // 1 and becomes number 2, while position 1 is not found and gives an empty name.
    const int number = static_cast<int>(it - inPlay.begin()) + 1;
    if (againstComputer()) {
        if (pos == 0) {
            const auto& user = LudoGame::Application::user;
            return user && !user->fullName.empty() ? user->fullName : std::string("You");
        }
        // The user is number 1, so computers count from one less: with three seats, position 2 has
        // number 3 and shows "Computer 2".
        return seats == 2 ? std::string("Computer") : "Computer " + std::to_string(number - 1);
    }
    // Read by number, matching the set-up fields: in a game for two, seat 2 takes the name typed
    // in the second field.
    const std::string typed =
        engine::Prefs::instance().getString(LocalPlayerForSingleView::nameKey(number), "");
    return typed.empty() ? "Player " + std::to_string(number) : typed;
}

void LocalBoardView::diceTurnControl() {
    // The rules took the turn step with the last roll or move; the board follows.
    if (gameOver()) return;
    if (BoardView* b = board()) b->playerIndex = game_.state().playerIndex;
    diceTurn();
}

void LocalBoardView::diceTurn() {
    BoardView* b = board();
    if (!b) return;
    b->killBlink();
    // Hides the dice of all seats first, so that just the one on turn shows again below.
    for (auto& s : b->playerViews)
        if (s.view) setActive(s.view->numbreDiceHolder, false);
    // A computer roll still waiting belongs to a turn that is over.
    cancelInvokes();

    const int i = game_.state().playerIndex;
    PlayerView* v = seat(i);
    if (!v) return;
    b->playerIndex = i;
    syncRecords();
    setActive(v->numbreDiceHolder, true);
    if (v->diseSpriteHolderr) v->diseSpriteHolderr->setInteractable(true);
    if (v->colorBox) b->startBlink(*v->colorBox);
    // The flag is true when someone at this device has to roll: any seat on a shared device, but
    // only seat 0 against the computer.
    b->showTurnOf(v, !(againstComputer() && i != 0));

    // Scheduled after cancelInvokes on purpose; the other way round, the call would drop this roll
    // as well.
    if (againstComputer() && i != 0) {
        (void)invoke([this] { callBotDiceClick(); }, botRollSeconds);
        return;
    }
    if (sound()) sound()->vibration();
    if (!againstComputer()) b->AgainDiceTrunOnReachDestination = 0;
    v->diceTurnEvent(PvObject());
}

void LocalBoardView::callBotDiceClick() {
    BoardView* b = board();
    if (!b || !bot) return;
    b->AgainDiceTrunOnReachDestination = 0;
    bot->diceClick(b->playerIndex);
}

void LocalBoardView::diceClickRequestForLocalPalyer(PlayerView& rolling) {
    BoardView* b = board();
    // A roll reported by a seat that is not on turn is ignored.
    if (!b || seat(game_.state().playerIndex) != &rolling) return;
    // Saved before rolling, because the rules may already have moved playerIndex to the next seat
    // when roll returns.
    const int roller = game_.state().playerIndex;
    // A refused roll ends here, before the board, the mirrors or the proof are touched.
    if (game_.roll(dice_.seat(roller)) != rules::StepResult::Done) return;
    b->canPinClick = true;
    // Locks the dice until a later diceTurn opens it again.
    if (rolling.diseSpriteHolderr) rolling.diseSpriteHolderr->setInteractable(false);
    syncRecords();
    if (auto* proof = match::DiceProofView::instance) {
        const std::string name = rolling.playerName ? rolling.playerName->text : std::string();
        // The first face of a seat is recorded with index 0, the next with 1; each seat counts for
        // itself.
        proof->recordLocal(roller, rolls_[static_cast<std::size_t>(roller)]++, numberGot, name);
    }

    // The seat's own copy of its bag, for whoever looks at the seat.
    const rules::DiceBag& bag = game_.state().bags[static_cast<std::size_t>(tmpPlayerIndex)];
    rolling.numbers.clear();
    for (std::size_t k = 0; k < bag.size(); ++k)
        rolling.numbers.push_back(bag.at(k));
    rolling.continueNum = bag.continueNum();
    rolling.sequence = bag.sequence();
    rolling.numforsix = bag.numforsix();

    if (teamUp()) rolling.pinTurnForTeamUP(numberGot);

    // The mover can be another seat than the roller in team play, so its view is looked up
    // separately from numberOfPlayer.
    PlayerView* mover = seat(numberOfPlayer);
    if (!mover) return;
    if (!teamUp()) {
        PvObject param;
        param.PutInt(Constants::Param::DICE, numberGot);
        mover->pinTurnEvent(param);
    }
    // Starts as all false, so a slot without a record is left unmarked.
    std::array<bool, 4> movable{};
    const auto& record = gamePlayer.PLAYER[static_cast<std::size_t>(numberOfPlayer)];
    for (std::size_t k = 0; k < movable.size() && k < record.pins.size(); ++k)
        movable[k] = record.pins[k].moveble;
    b->markMovablePinsForLocal(*mover, movable);
}

void LocalBoardView::rollShown(PlayerView& shown) {
    BoardView* b = board();
    // Only the seat that made the last roll may continue the turn.
    if (!b || seat(tmpPlayerIndex) != &shown) return;
    // The order of the cases counts. A roll that moves nothing passes the turn; the computer's
    // choice comes before the single-piece case, so its moves go through the bot even when one
    // piece can move. If no case fits, nothing is scheduled and the turn waits for a tap.
    if (numberOfFalse == rules::kPinsPerPlayer || changeDiceTrun == rules::kPinsPerPlayer) {
        shown.showNoMove();
        (void)invoke(
            [this] {
                if (BoardView* bv = board()) bv->AgainDiceTrunOnReachDestination = 0;
                diceTurnControl();
            },
            passSeconds);
    } else if (rules::computerChooses(game_.state())) {
        (void)invoke(
            [this] {
                if (BoardView* bv = board()) bv->AgainDiceTrunOnReachDestination = 0;
                if (bot) bot->pinClick();
            },
            moveSeconds);
    } else if (numberOfPinIdTrue == 1) {
        (void)invoke(
            [this] {
                // Looked up again when the timer fires, as the board may have gone during the
                // delay.
                BoardView* bv = board();
                if (!bv) return;
                bv->AgainDiceTrunOnReachDestination = 0;
                if (PinView* pin = bv->GetPinById(pinIdForAutomaticMove)) pinClickRequestByLocalPlayer(*pin);
            },
            moveSeconds);
    }
}

bool LocalBoardView::waitingForTap() const {
    const BoardView* b = board();
    // canPinClick alone is not enough: the rules must be awaiting a move, and there must be a real
    // choice, so two or more movable pieces and a human mover.
    return b && b->canPinClick && game_.state().phase == rules::Phase::AwaitingMove &&
           numberOfPinIdTrue > 1 && !rules::computerChooses(game_.state());
}

void LocalBoardView::pinTapped(PinView& pin) {
    // While only one piece can move the engine moves it itself; the computer picks its own pieces.
    if (!waitingForTap()) return;
    pinClickRequestByLocalPlayer(pin);
}

std::int32_t LocalBoardView::findBytePinId(const PinView& pin) const {
    const rules::GameState& s = game_.state();
    // A piece that is not the mover's captures nothing, which also keeps the slot lookup below
    // within the mover's own pins.
    if (!rules::isPinId(pin.id) || rules::playerOfPin(pin.id) != s.numberOfPlayer) return 0;
    // The position is taken from the rules' record, not from the piece on the board.
    const auto& record = s.players[static_cast<std::size_t>(s.numberOfPlayer)]
                             .pins[static_cast<std::size_t>(rules::slotOfPin(pin.id))];
    return rules::captureTarget(s, s.numberOfPlayer, record.currentPosition, s.numberGot);
}

void LocalBoardView::pinClickRequestByLocalPlayer(PinView& pin) {
    BoardView* b = board();
    if (!b) return;
    // Must be asked before the move: afterwards the piece's recorded position has changed and the
    // answer would be for another square.
    const int captured = findBytePinId(pin);
    if (game_.move(pin.id) != rules::StepResult::Done) return;
    // Copied, because moveEnded needs them only after the board has finished walking the piece.
    moveEvents_.assign(game_.events().begin(), game_.events().end());
    int steps = 0;
    // The distance comes from the rules' event rather than the face: a move from 5 to 9 gives 4.
    // Without a Moved event it stays 0.
    for (const auto& e : moveEvents_)
        if (const auto* m = std::get_if<rules::Moved>(&e)) steps = m->to - m->from;
    syncRecords();

    PvObject param;
    param.PutInt(Constants::Param::DICE, steps);
    param.PutInt(Constants::Param::PIN_ID, pin.id);
    param.PutInt(Constants::Param::BYTE_PIN, captured);
    b->pinClickEvent(param);
}

void LocalBoardView::moveEnded(PinView&) {
    syncRecords();
    // Finishing in place 3 skips the marks; other finishes have them placed before the win screen
    // or the next turn.
    if (has<rules::PlayerFinished>(moveEvents_)) {
        bool third = false;
        for (const auto& e : moveEvents_)
            if (const auto* f = std::get_if<rules::PlayerFinished>(&e)) third = f->winPos == 3;
        if (!third) placeMarks();
    }
    // Tested before the turn step, so no new turn opens behind the win screen.
    if (has<rules::GameOver>(moveEvents_)) {
        showWinScreen();
        return;
    }
    // After a capture the turn goes on once the captured piece is home in its yard.
    if (!has<rules::Captured>(moveEvents_)) diceTurnControl();
}

void LocalBoardView::captureEnded(PinView&) {
    syncRecords();
    // moveEnded has already shown the win screen in that case. Otherwise this is where a capturing
    // move continues, since moveEnded leaves the turn step to this callback.
    if (gameOver()) return;
    diceTurnControl();
}

void LocalBoardView::placeMarks() {
    BoardView* b = board();
    if (!b) return;
    // The board marks places from its kept player list, by user name, as for a winner message.
    b->gamePlayer = gamePlayer;
    b->winnerEvent(PvObject());
}

void LocalBoardView::showWinScreen() {
    BoardView* b = board();
    if (b) {
        b->killBlink();
        b->showTurnOf(nullptr, false);
    }
    // Drops rolls and moves still waiting, so none fires under the win screen.
    cancelInvokes();
    if (auto* proof = match::DiceProofView::instance)
        proof->revealLocal(rules::CommittedDice::toHex(dice_.seed()));
    if (auto* win = match::CongratulationView::instance) {
        // All four names are filled in, empty for seats not in play, and the view must have them
        // before showForLocalPlayer runs.
        for (int i = 0; i < 4; ++i)
            win->localSeats.names[static_cast<std::size_t>(i)] = seatName(i);
        win->localSeats.againstComputer = againstComputer();
        win->localSeats.teamUp = teamUp();
        win->showForLocalPlayer(game_.state().config.seats, gamePlayer.PLAYER);
    }
}

// --- leaving ---------------------------------------------------------------------------------------------

void LocalBoardView::loadLobby() {
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::LOBBY_SCENE);
}

void LocalBoardView::backButtonClick() {
    // Only the question opens here; the turn timers are not stopped.
    if (sound()) sound()->popUpMusic();
    setActive(exitPanel, true);
}

void LocalBoardView::yesButtonClick() {
    if (sound()) sound()->buttonClickMusic();
    // The load is asynchronous, so the advertisement is requested while the lobby is still being
    // loaded.
    loadLobby();
    if (services::AdManager::instance) services::AdManager::instance->ShowFullScreenAd();
}

void LocalBoardView::noButtonClick() {
    if (sound()) sound()->buttonClickMusic();
    setActive(exitPanel, false);
}

void LocalBoardView::exitCloseButton() {
    noButtonClick();
}

} // namespace ludo::offline
