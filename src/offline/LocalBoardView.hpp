// LocalBoardView: the engine of the offline boards (pass-and-play and against the computer). It keeps
// the authoritative player and pin records in a rules::Game, rolls each seat's dice bag and drives the
// board's operations with the timings of a local game:
//
//   0.4 s after the scene starts   new game, seat refresh, first turn (seat 0)
//   turn start                     blink, dice face, the seat may roll (the computer 1 s later)
//   roll                           movable pieces marked 0.6 s later
//   face shown (0.5 s after roll)  no move: next turn 0.55 s later; one piece or the computer's
//                                  choice: moved 0.2 s later; otherwise a tap on a piece
//   arrival                        place marks, win screen or the next turn (after a capture: once
//                                  the captured piece is back in its yard)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/resources/Sprite.hpp"
#include "model/GamePlayer.hpp"
#include "net/PvObject.hpp"
#include "offline/rules/CommittedDice.hpp"
#include "offline/rules/Event.hpp"
#include "offline/rules/Game.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class BoardView;
class PinView;
class PlayerView;
} // namespace ludo::match

namespace ludo::offline {

class Bot;

class LocalBoardView : public engine::Component {
public:
    using PvObject = net::PvObject;

    static LocalBoardView* instance;

    static constexpr double beginSeconds = 0.4;
    static constexpr double passSeconds = 0.55; ///< after the face, when the roll moves nothing
    static constexpr double moveSeconds = 0.2;  ///< after the face: the automatic move, the computer's choice
    static constexpr double botRollSeconds = 1.0;

    LocalBoardView();
    ~LocalBoardView() override;

    // --- engine state, mirrored from the rules after every step ----------------------------------
    std::int32_t numberGot = 0;
    std::int32_t numberOfPlayer = 0;
    std::int32_t tmpPlayerIndex = -1;
    std::int32_t tempNumberOfPlayer = -1;
    std::int32_t numberOfPinIdTrue = 0;
    std::int32_t pinIdForAutomaticMove = 0;
    std::int32_t numberOfFalse = 0;
    std::int32_t changeDiceTrun = 0;
    std::int32_t bytePinId = 0;
    std::int32_t pinIntoHome = 0;
    std::int32_t numberOfWin = 0;
    /// The four players ("A" to "D"), seat order, with their pins.
    Ludo::model::GamePlayer gamePlayer;

    // --- scene references --------------------------------------------------------------------------
    engine::SpritePtr localPlayerImageRed;
    engine::SpritePtr localPlayerImageGreen;
    engine::SpritePtr localPlayerImageYellow;
    engine::SpritePtr localPlayerImageBlue;
    engine::GameObject* exitPanel = nullptr;
    std::unique_ptr<Bot> bot;

    // --- operations --------------------------------------------------------------------------------
    /// New game: players, seat refresh, first turn.
    void setlocalBoardInBegain();
    /// Turn start at the board's `playerIndex`.
    void diceTurn();
    /// The turn step: the rules have chosen the next seat already; the board follows.
    void diceTurnControl();
    /// The roll of the seat whose turn it is.
    void diceClickRequestForLocalPalyer(match::PlayerView& seat);
    /// Moves `pin` by the last roll when the rules allow it; otherwise nothing happens.
    void pinClickRequestByLocalPlayer(match::PinView& pin);
    /// The capture rule for the mover's piece with the current roll: the captured id, or 0.
    std::int32_t findBytePinId(const match::PinView& pin) const;
    /// 1 s after a computer seat's turn starts.
    void callBotDiceClick();

    void backButtonClick();
    void yesButtonClick();
    void noButtonClick();
    void exitCloseButton();

    // --- queries -------------------------------------------------------------------------------------
    const rules::GameState& state() const { return game_.state(); }
    /// The name a seat shows: against the computer "You" (or the signed-in name) and the computers
    /// by number; on one device "Player 1" to "Player 4" in seat order (what the set-up calls them) or
    /// the name typed there. An empty text for a seat not in play.
    std::string seatName(int pos) const;

    bool againstComputer() const { return game_.state().config.opponents == rules::Opponents::Computer; }
    bool teamUp() const { return game_.state().config.mode == rules::PlayMode::TeamUp; }
    /// A tap on one of the mover's pieces would be taken now.
    bool waitingForTap() const;
    bool gameOver() const { return game_.state().phase == rules::Phase::Over; }
    /// Makes the dice repeatable (tests); call before the game begins.
    void seedDice(std::uint32_t seed) {
        dice_ = rules::CommittedDice(rules::CommittedDice::derivedSeed(seed));
    }
    /// The game's dice: every face comes from this seed, shown with the result so the game can be replayed.
    const rules::CommittedDice& dice() const { return dice_; }

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    match::BoardView* board() const;
    match::PlayerView* seat(int index) const;
    void hookBoard();
    void unhookBoard();
    void syncRecords();
    void offlineUpdatePlayers(const PvObject& param);
    void rollShown(match::PlayerView& seat);
    void moveEnded(match::PinView& pin);
    void captureEnded(match::PinView& captured);
    void placeMarks();
    void showWinScreen();
    void pinTapped(match::PinView& pin);
    static void loadLobby();

    rules::Game game_{rules::GameConfig{}};
    rules::CommittedDice dice_;
    std::array<int, 4> rolls_{}; ///< faces handed out per seat: the index of the next one
    /// What the last move did, read when the piece arrives.
    std::vector<rules::Event> moveEvents_;
    bool begun_ = false;
    engine::Subscription pinClicked_;
};

} // namespace ludo::offline
