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

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/Tracked.hpp"
#include "match/PinView.hpp"
#include "model/GamePlayer.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class GameObject;
class Image;
} // namespace ludo::engine

namespace ludo::match {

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

protected:
    void awake() override;
    void start() override;

private:
    int layerIndexFor(const engine::GameObject& square) const;
    void parentToLayer(PinView& pin, int index);
    /// The piece a message names for capture: none for id 0, an unknown id or the mover itself.
    PinView* capturedPiece(const PvObject& param, const PinView& mover) const;
    bool sameSquare(const PinView& a, const PinView& b) const;
    void arrive(PinView& pin, const PvObject& param, engine::GameObject* squareLeft);
    static void resetTimeScales();

    bool setUpDone_ = false;
    engine::Subscription pinClickResponse_;
};

} // namespace ludo::match
