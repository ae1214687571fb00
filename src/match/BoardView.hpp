// BoardView: the board of every board scene (online table, pass-and-play, against the computer).
//
// It owns the scene's square anchors (76, in anchor order: 0-51 the loop from red's start, 52-57 red's
// home column and home, 58-63 yellow's, 64-69 blue's, 70-75 green's), the 16 yard anchors and the 15
// drawing layers; maps a piece's position to its square through its colour's path; turns the board so
// that the user's colour sits at seat 0; spreads pieces that share a square; and walks pieces square
// by square, sending captured ones back to their yards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/resources/Sprite.hpp"
#include "engine/tween/Sequence.hpp"
#include "match/PinView.hpp"
#include "model/DiceTrunData.hpp"
#include "model/GamePlayer.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::match {

class PlayerView;

class BoardView : public engine::Component {
public:
    using PinColor = PinView::PinColor;
    using PvObject = net::PvObject;
    /// A colour's path: anchor index for each position 0-56.
    using Path = std::array<std::int32_t, 57>;

    static BoardView* instance;

    static constexpr int squareCount = 76;
    static constexpr int layerCount = 15;
    static constexpr double stepSeconds = 0.18; ///< forward, per square
    static constexpr double hopSeconds = 0.09;  ///< up, then down again, on every square
    static constexpr float hopScale = 1.5f;
    static constexpr double backStepSeconds = 0.04; ///< backward, per square, for a captured piece
    static constexpr double toYardSeconds = 0.2;
    static constexpr double settleSeconds = 0.01;
    static constexpr float sharedScale = 0.7f;
    static constexpr float spreadWidth = 70.0f;

    /// What the four colour objects share: the path (filled on construction), the corner image and
    /// the yard box under which the seat's marks are shown.
    struct ColorObject {
        explicit ColorObject(PinColor c);
        PinColor color;
        Path path{};
        engine::Image* imageBase = nullptr;
        engine::GameObject* hangerBox = nullptr;
    };
    struct Red : ColorObject {
        Red() : ColorObject(PinColor::RED) {}
        std::vector<PinView*> redPins;
    };
    struct Green : ColorObject {
        Green() : ColorObject(PinColor::GREEN) {}
        std::vector<PinView*> greenPins;
    };
    struct Yellow : ColorObject {
        Yellow() : ColorObject(PinColor::YELLOW) {}
        std::vector<PinView*> yellowPins;
    };
    struct Blue : ColorObject {
        Blue() : ColorObject(PinColor::BLUE) {}
        std::vector<PinView*> bluePins;
    };

    /// What the set-up decides for one seat; the seat's own view, built on `place`, reads it.
    struct Seat {
        engine::GameObject* place = nullptr;
        PinColor diceColor = PinColor::RED;
        std::vector<PinView*> pinViewList;
        engine::Image* colorBox = nullptr;
        PlayerView* view = nullptr; ///< the seat's own view on `place`; the set-up hands it the above
    };

    BoardView();
    ~BoardView() override;

    // --- scene references ------------------------------------------------------------------------
    Red red;
    Green green;
    Yellow yellow;
    Blue blue;
    std::vector<engine::GameObject*> pathSquares; ///< 76 anchors
    std::vector<engine::GameObject*> pinHangers;  ///< 16 yard anchors, in pinList order
    std::vector<engine::GameObject*> pinLayer;    ///< 15 containers, later ones drawn on top
    engine::Image* redBox = nullptr;
    engine::Image* greenBox = nullptr;
    engine::Image* yellowBox = nullptr;
    engine::Image* blueBox = nullptr;
    std::array<Seat, 4> playerViews;

    // --- state -----------------------------------------------------------------------------------
    std::vector<PinView*> pinList;      ///< red x4, green x4, yellow x4, blue x4; built when the board starts
    std::string pinColor;               ///< stored "pinColor" as read at set-up
    std::string PlayerType;             ///< stored "PlayerType" as read at set-up
    PinColor diceColor = PinColor::RED; ///< the user's colour
    float boardTurn = 0;                ///< degrees the board is turned by
    std::int32_t noOfPlayerActiveForLocalPlayer = 2;
    std::int32_t playerIndex = -1;
    std::int32_t AgainDiceTrunOnReachDestination = 0;
    bool playWithComputer = false; ///< stored COMPUTER_PLAYER is 0
    bool onlinePlayer = false;     ///< an online seat refresh has arrived
    /// Set by the scene content of the offline boards, before the board wakes: such a board, and its
    /// seats, never listen to the game server (pushes, answers, connection and session notices), so a
    /// table resumed in the background cannot take over the local game.
    bool offlineBoard = false;
    bool canPinClick = false;
    Ludo::model::GamePlayer gamePlayer; ///< the latest online seat refresh

    /// Offline only: the engine's end-of-move step, at the mover's arrival.
    std::function<void(PinView& pin, const PvObject& param)> onMoveEnded;
    /// Offline only: the engine's turn step, once a captured piece is back in its yard.
    std::function<void(PinView& captured)> onCaptureEnded;
    /// A walking piece's position changed by one step (forward, backward, or into the yard).
    engine::Event<PinView&> pinStepped;
    /// A tap on a piece (the turn flow decides what it means).
    engine::Event<PinView&> pinClicked;

    // --- geometry --------------------------------------------------------------------------------
    ColorObject& colorObject(PinColor c);
    const Path& pathOf(PinColor c) const;
    /// The seat colour's four pieces as the colour object holds them.
    std::vector<PinView*>& pinsOf(PinColor c);
    engine::Image* boxOf(PinColor c) const;

    /// Set-up of the board: local colour and turn, seats, pieces into their yards, hidden seats.
    void setUpOfWholeBoardInBegin();
    /// The square of the piece's position, or null in the yard.
    engine::GameObject* currentObject(const PinView& pin) const;
    PinView* GetPinById(std::int32_t id) const;
    /// Places a piece where its position says, without animation.
    void placePin(PinView& pin);

    // --- layers and spreading --------------------------------------------------------------------
    void setLayer(PinView& pin);
    void setLayerForWinnerpin(PinView& pin);
    void combinePinSit(const std::vector<PinView*>& pins);
    /// The count badge on the topmost of `pins` when they are more than two; off on the others.
    void showCount(const std::vector<PinView*>& pins);
    void setAllPinInCenter(const PinView& pin, const engine::GameObject* square);
    void setCombinePinOnReconnect();
    void IcraseOrDecreasePinScale(PinView& pin);

    // --- movement --------------------------------------------------------------------------------
    /// Starts a move: "PIN_ID" walks "DICE" squares and captures "BYTE_PIN".
    void pinClickEvent(const PvObject& param);
    void MoveMent(PinView& pin, std::int32_t steps, const Path& path, const PvObject& param,
                  engine::GameObject* squareLeft);
    void increaseDecrease(PinView& pin, PinView* captured, const PvObject& param,
                          engine::GameObject* squareLeft);
    void bitePin(const PvObject& param);
    void ReverseMoveMent(PinView& pin, const Path& path);

    /// The piece's button.
    void pinClick(PinView& pin);

    // --- online match: scene references ----------------------------------------------------------
    engine::GameObject* waitForPlayerAndInitialiseMessage = nullptr; ///< panel with one text
    engine::Text* waitForPlayerAndInitialiseText = nullptr;          ///< that text
    engine::Image* gameWatingtimerImage = nullptr;
    engine::Text* gameWatingTimer = nullptr;
    engine::Image* GameImage = nullptr;      ///< the table's picture
    engine::GameObject* exitPanel = nullptr; ///< leave-the-table confirmation
    engine::Image* winner1Image = nullptr;
    engine::Image* winner2Image = nullptr;
    engine::Button* diseSpriteHolder = nullptr; ///< the user's dice button
    engine::Button* backButton = nullptr;
    engine::Button* yesButton = nullptr;
    engine::Button* noButton = nullptr;
    engine::Button* exitCloseButtonRef = nullptr;
    engine::Button* settingButton = nullptr;
    engine::Button* infoButton = nullptr;

    // --- online match: state ---------------------------------------------------------------------
    std::int32_t numberStepsToMove = 0;
    bool isplayerWitingArrive = false;
    bool isGameWaitArraive = false;
    bool isInitGameArraive = false;
    bool isWinnerEventArrive = false;
    Ludo::model::DiceTrunData diceTrunData;
    /// Offline boards: the local engine's answer to a seat refresh.
    std::function<void(const PvObject& param)> onOfflineUpdatePlayers;
    /// Offline boards: the exit panel's yes button (there is no table to leave).
    std::function<void()> onOfflineLeave;
    /// Offline boards: the back key, while it is held.
    std::function<void()> onOfflineBackKey;

    static constexpr double initSeconds = 3.0;
    static constexpr double regroupSeconds = 0.3;
    static constexpr double resultDelaySeconds = 1.0;
    static constexpr double markDelaySeconds = 0.6;
    static constexpr float markedScale = 1.2f;
    static constexpr float ringSpinDegrees = 7.0f;
    static constexpr double blinkSeconds = 0.5;
    static constexpr float blinkAlpha = 0.6f;
    /// How much the shade over a waiting seat takes away: more than the turn's blink ever does.
    static constexpr float idleShadeAlpha = 0.5f;
    /// Longest wait or turn the board counts down, in seconds; server times are clamped to it.
    static constexpr std::int32_t maxServerSeconds = 3600;
    /// Most missed turns a seat counts; server counts are clamped to it.
    static constexpr std::int32_t maxSkipCount = 99;

    // --- online match: handlers ------------------------------------------------------------------
    void playerWatingState(const PvObject& param);
    void updatePlayers(const PvObject& param);
    void GameWaiting(const PvObject& param);
    void initGameEvent(const PvObject& param);
    void diceTurn(const PvObject& param);
    void pinTurnEvent(const PvObject& param);
    void winnerEvent(const PvObject& param);
    void gameExitEvent(const PvObject& param);
    void roomLeaveEvent(const PvObject& param);
    void reConnectGameEvent(const PvObject& param);
    void OnConnectionLostEvent(const PvObject& param);
    void onLogoutEvent(const PvObject& param);
    void onLogInErrorEvent(const PvObject& param);
    void ChatRequestResponseEvent(const PvObject& param);
    /// The win or loss screen for the signed-in user's entry of the kept list.
    void showAllWinner();
    /// Offline movable-piece display: `markDelaySeconds` later, `seat`'s pieces whose slot is set in
    /// `movable` are marked (whoever plays the seat, the computer included).
    void markMovablePinsForLocal(PlayerView& seat, std::array<bool, 4> movable);
    /// The turn's colour-box blink (one at a time).
    void startBlink(engine::Image& box);
    void killBlink();
    /// The turn look on `turn` (none: on nobody) and off on every other seat, which rest dimmed;
    /// `invite`: its dice waits for the user's tap.
    void showTurnOf(PlayerView* turn, bool invite);

    // --- buttons ---------------------------------------------------------------------------------
    void backButtonClick();
    void yesButtonClick();
    void noButtonClick();
    void exitCloseButton();
    void settingButtonClick();
    void infoButtonClick();

    /// The first seat (in seat order) whose pieces include one with that id, or none.
    PlayerView* findPlayerViewByPinId(std::int32_t id) const;
    /// The first seat whose user name equals `userName`, or none. An empty seat has nobody in it, so
    /// an empty name finds none.
    PlayerView* findPlayerViewByUsername(const std::string& userName) const;
    PlayerView* seatOf(const std::string& userName) const { return findPlayerViewByUsername(userName); }
    /// The seat view at index 0-3, or none.
    PlayerView* seatView(int index) const;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    int layerIndexFor(const engine::GameObject& square) const;
    void parentToLayer(PinView& pin, int index);
    /// The piece a message names for capture: none for id 0, an unknown id or the mover itself.
    PinView* capturedPiece(const PvObject& param, const PinView& mover) const;
    bool sameSquare(const PinView& a, const PinView& b) const;
    void arrive(PinView& pin, const PvObject& param, engine::GameObject* squareLeft);

    void enterTable();
    void subscribeMatch();
    void wireButtons();
    void searchingSeats();
    void hideWaitingMessage();
    void startRingFill(engine::Image& ring, double maxTime, double used);
    void stopRingFill();
    bool endScreenVisible() const;
    void showBubble(PlayerView& sender, const std::string& text);
    void showPulse(PlayerView& sender, const engine::SpritePtr& emoji);
    void showFlight(PlayerView& sender, PlayerView& addressee, const engine::SpritePtr& emoji);
    engine::Routine playerWaitCountdown(std::int32_t total);
    engine::Routine gameWaitCountdown(std::int32_t total);
    engine::Routine initMessage();
    engine::Routine ringFill(engine::Weak<engine::Image> ring, double maxTime, double used);
    engine::Routine pinTurn(PvObject param);
    engine::Routine markForLocal(engine::Weak<PlayerView> seat, std::array<bool, 4> movable);
    void markPins(PlayerView& seat, const std::array<bool, 4>& movable,
                  const std::array<std::int32_t, 4>& ids);
    engine::Routine spinRing(engine::Weak<engine::Image> ring);

    bool setUpDone_ = false;
    engine::Subscription pinClickResponse_;
    std::vector<engine::Subscription> match_;
    std::vector<engine::Subscription> buttons_;
    engine::RoutineHandle playerWait_;
    engine::RoutineHandle gameWait_;
    engine::RoutineHandle initWait_;
    engine::RoutineHandle ringFill_;
    std::array<engine::RoutineHandle, 4> spinners_{};
    engine::Sequence sequenceBox;
    engine::Weak<engine::Image> blinkingBox_;
};

} // namespace ludo::match
