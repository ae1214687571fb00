/*
 * Runs a match on the board: it seats the players, walks and captures pieces, and shows turns,
 * waiting phases, results and chat. An online board subscribes to the server's events in awake;
 * start lays the board out once and asks for the seats, which updatePlayers then fills. A move
 * goes from pinClickEvent through MoveMent and arrive to increaseDecrease, which spaces the pieces
 * and starts a capture. A piece's position counts steps along its colour's own path, negative in
 * the yard, and changes square by square in tween callbacks that hold weak references. An offline
 * board shares the movement code and learns of its results through hooks such as onMoveEnded and
 * onCaptureEnded.
 */
#include "match/BoardView.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/tween/Sequence.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/AwayMovesNotice.hpp"
#include "match/ChatEmojiView.hpp"
#include "match/CongratulationView.hpp"
#include "match/DiceProofView.hpp"
#include "match/DisconnectView.hpp"
#include "match/LayersMaintain.hpp"
#include "match/LoseView.hpp"
#include "match/NameLine.hpp"
#include "match/PlayerView.hpp"
#include "match/RequirePlayerNotFoundView.hpp"
#include "match/ResultRows.hpp"
#include "model/Application.hpp"
#include "model/ChatData.hpp"
#include "model/Constants.hpp"
#include "model/GameWatingData.hpp"
#include "model/PinTrunData.hpp"
#include "model/ReconnectGame.hpp"
#include "model/RecordCodec.hpp"
#include "model/Responce.hpp"
#include "services/AdManager.hpp"
#include "session/ServerManager.hpp"
#include "ui/InformationView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SettingView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

using engine::GameObject;
using engine::Tweens;
using LudoGame::Constants;

BoardView* BoardView::instance = nullptr;

namespace {

constexpr int colorCount = 4;
// The shared loop takes squares 0 to 51 of pathSquares; the home columns follow from 52.
constexpr int loopLength = 52;
/// First anchor of each colour's home column, by colour (the list runs red, yellow, blue, green).
constexpr std::array<std::int32_t, colorCount> homeColumnStart{52, 70, 58, 64};

// Wraps any integer onto a colour, negatives included. C++'s remainder keeps the sign, so -1 gives
// -1, then -1 + 4 = 3.
PinView::PinColor colorAt(int i) {
    return static_cast<PinView::PinColor>(((i % colorCount) + colorCount) % colorCount);
}

int indexOf(PinView::PinColor c) {
    return static_cast<int>(c);
}

// Takes a pointer to a member of the sound manager, so that one null check serves all effects; a
// scene without a sound manager stays silent.
void playEffect(void (ui::SoundManager::*effect)()) {
    if (ui::SoundManager::instance) (ui::SoundManager::instance->*effect)();
}

/// The colour of a seat's marks, by piece colour.
engine::Color seatColor(PinView::PinColor c) {
    // Red shares the return after the switch, so the function has a result for a value outside the
    // enum too. The colour switches further down are built the same way.
    switch (c) {
    case PinView::PinColor::GREEN:
        return engine::Color::rgba8(49, 178, 25, 255);
    case PinView::PinColor::YELLOW:
        return engine::Color::rgba8(246, 154, 0, 255);
    case PinView::PinColor::BLUE:
        return engine::Color::rgba8(0, 120, 191, 255);
    case PinView::PinColor::RED:
        break;
    }
    return engine::Color::rgba8(197, 9, 0, 255);
}

std::string storedRoomName() {
    return engine::Prefs::instance().getString(Constants::PKeys::ROOM_NAME);
}

} // namespace

// Each colour enters the loop 13 squares after the one before, walks 51 of its 52 squares (steps 0
// to 50) and then climbs its home column (51 to 56). For k = 2, step 0 is square 26, step 25 is
// 51, step 26 wraps to 0, and steps 51 to 56 are squares 58 to 63.
BoardView::ColorObject::ColorObject(PinColor c) : color(c) {
    const int k = indexOf(c);
    for (int p = 0; p <= 50; ++p)
        path[p] = (p + 13 * k) % loopLength;
    for (int p = 51; p <= 56; ++p)
        path[p] = homeColumnStart[k] + (p - 51);
}

BoardView::BoardView() {
    instance = this;
}

BoardView::~BoardView() {
    // A newer board may have taken the pointer already, so the old one clears it only while it is
    // still its own.
    if (instance == this) instance = nullptr;
}

void BoardView::awake() {
    // Subscribes only on an online board; an offline one must not move pieces on the server's
    // word.
    if (!offlineBoard) {
        // The game server's answer to a piece tap carries the move.
        pinClickResponse_ = session::ServerManager::pinClickEventer.add(
            [this](const PvObject& param) { pinClickEvent(param); });
        subscribeMatch();
    }
    wireButtons();
}

void BoardView::start() {
    // Without a list from the scene the pieces are gathered red, green, yellow, blue. The set-up
    // matches pinHangers to this list by index, so the two orders must agree.
    if (pinList.empty()) {
        for (PinColor c : {PinColor::RED, PinColor::GREEN, PinColor::YELLOW, PinColor::BLUE})
            for (PinView* p : pinsOf(c))
                pinList.push_back(p);
    }
    // The layout comes before enterTable, because the seats that the server's answer fills need
    // their colours and pieces first.
    if (!setUpDone_) setUpOfWholeBoardInBegin();
    enterTable();
}

// --- geometry ---------------------------------------------------------------------------------------

BoardView::ColorObject& BoardView::colorObject(PinColor c) {
    switch (c) {
    case PinColor::GREEN:
        return green;
    case PinColor::YELLOW:
        return yellow;
    case PinColor::BLUE:
        return blue;
    case PinColor::RED:
        break;
    }
    return red;
}

const BoardView::Path& BoardView::pathOf(PinColor c) const {
    switch (c) {
    case PinColor::GREEN:
        return green.path;
    case PinColor::YELLOW:
        return yellow.path;
    case PinColor::BLUE:
        return blue.path;
    case PinColor::RED:
        break;
    }
    return red.path;
}

std::vector<PinView*>& BoardView::pinsOf(PinColor c) {
    switch (c) {
    case PinColor::GREEN:
        return green.greenPins;
    case PinColor::YELLOW:
        return yellow.yellowPins;
    case PinColor::BLUE:
        return blue.bluePins;
    case PinColor::RED:
        break;
    }
    return red.redPins;
}

engine::Image* BoardView::boxOf(PinColor c) const {
    switch (c) {
    case PinColor::GREEN:
        return greenBox;
    case PinColor::YELLOW:
        return yellowBox;
    case PinColor::BLUE:
        return blueBox;
    case PinColor::RED:
        break;
    }
    return redBox;
}

// Lays the board out from the lobby's stored choices. The order of the steps matters: the board's
// colour decides the seats' colours, those decide which seat gets which pieces, and the views then
// receive copies of the result.
void BoardView::setUpOfWholeBoardInBegin() {
    setUpDone_ = true;
    playerIndex = -1;
    AgainDiceTrunOnReachDestination = 0;

    auto& prefs = engine::Prefs::instance();
    pinColor = prefs.getString("pinColor", "RedPinToggle");
    PlayerType = prefs.getString("PlayerType", "2playerToggle");
    // The lobby stores 0 for a computer match; an unset key reads as 1, a match without the
    // computer.
    playWithComputer = prefs.getInt(Constants::PKeys::COMPUTER_PLAYER, 1) == 0;

    // The user's colour always sits at seat 0: turn the board to bring it to the bottom left.
    if (pinColor == "GreenPinToggle") {
        diceColor = PinColor::GREEN;
        boardTurn = 90;
    } else if (pinColor == "YellowPinToggle") {
        diceColor = PinColor::YELLOW;
        boardTurn = 180;
    } else if (pinColor == "BluePinToggle") {
        diceColor = PinColor::BLUE;
        boardTurn = 270;
    } else {
        diceColor = PinColor::RED;
        boardTurn = 0;
    }
    transform().localRotation = boardTurn;

    // Seats take the colours in order, starting from the user's: with that colour at index 3,
    // seats 0 to 3 get 3, 0, 1 and 2. The piece lists are emptied so that a repeated set-up does
    // not deal the pieces twice.
    for (int i = 0; i < colorCount; ++i) {
        playerViews[i].diceColor = colorAt(indexOf(diceColor) + i);
        playerViews[i].pinViewList.clear();
    }

    for (std::size_t j = 0; j < pinList.size(); ++j) {
        PinView* pin = pinList[j];
        if (!pin) continue;
        // An entry in pinHangers at the same index replaces the piece's own hanger; without one
        // the piece keeps what it has.
        if (j < pinHangers.size() && pinHangers[j]) pin->hanger = pinHangers[j];
        if (pin->hanger) {
            // The yard's layer, so that pieces in the yard overlap like those on the squares.
            parentToLayer(*pin, layerIndexFor(*pin->hanger));
            pin->transform().setPosition(pin->hanger->transform().position());
        }
        // Pieces stand upright on screen whatever the board's turn.
        pin->transform().setRotation(0);
        // The four seats hold four different colours, so a piece lands in one seat's list.
        for (auto& seat : playerViews)
            if (seat.diceColor == pin->pinColor) seat.pinViewList.push_back(pin);
    }

    for (auto& seat : playerViews) {
        seat.colorBox = boxOf(seat.diceColor);
        if (seat.colorBox && seat.place) {
            GameObject& box = seat.colorBox->gameObject();
            // The scene places the box relative to whichever seat it is handed to.
            box.setParent(seat.place, false);
            // First siblings are drawn first, so the box lies behind the seat's other contents.
            // The glow is moved to the front of the list after the box and so ends up beneath it;
            // swapping the two calls would put it on top.
            box.setAsFirstSibling();
            // The turn's halo shines from under the box; the resting shade takes the box's outline.
            if (seat.view && seat.view->turnGlow) seat.view->turnGlow->setAsFirstSibling();
            if (seat.view && seat.view->idleShade) seat.view->idleShade->sprite = seat.colorBox->sprite;
        }
        if (seat.view) {
            // The view's list holds the same pieces in the same order as the seat's. updatePlayers
            // goes by the seat's list, diceTurn and markPins by the view's, and all of them match
            // pieces to server records by index.
            seat.view->diceColor = seat.diceColor;
            seat.view->pinViewList = seat.pinViewList;
            seat.view->colorBox = seat.colorBox;
            // The turn ring wears the seat's colour.
            if (seat.view->timeFinishImage) seat.view->timeFinishImage->color = seatColor(seat.diceColor);
        }
    }

    auto showSeat = [](Seat& seat, bool on) {
        if (seat.place) seat.place->setActive(on);
        for (PinView* p : seat.pinViewList)
            if (p) p->gameObject().setActive(on);
    };
    // Seats 1 and 3 go off first and come back by count: two players use seats 0 and 2, three use
    // 0, 1 and 2, four use all. Any other stored name counts as two players.
    showSeat(playerViews[1], false);
    showSeat(playerViews[3], false);
    if (PlayerType == "3playerToggle") {
        noOfPlayerActiveForLocalPlayer = 3;
        showSeat(playerViews[1], true);
    } else if (PlayerType == "4playerToggle") {
        noOfPlayerActiveForLocalPlayer = 4;
        showSeat(playerViews[1], true);
        showSeat(playerViews[3], true);
    } else {
        noOfPlayerActiveForLocalPlayer = 2;
    }
}

// Goes from the position to the colour's path entry and from there to the square object. A piece
// in the yard, a position past home and a square outside pathSquares all give null, so callers
// have to test the result.
GameObject* BoardView::currentObject(const PinView& pin) const {
    if (pin.currentPositon < 0 || pin.currentPositon > PinView::homePosition) return nullptr;
    const auto index = static_cast<std::size_t>(pathOf(pin.pinColor)[pin.currentPositon]);
    return index < pathSquares.size() ? pathSquares[index] : nullptr;
}

PinView* BoardView::GetPinById(std::int32_t id) const {
    for (PinView* p : pinList)
        if (p && p->id == id) return p;
    return nullptr;
}

// Puts the piece in place without animation. Running tweens are killed first, as a walk still
// under way would pull it off again.
void BoardView::placePin(PinView& pin) {
    GameObject* target = pin.currentPositon < 0 ? pin.hanger : currentObject(pin);
    if (!target) return;
    Tweens::kill(pin.transform());
    pin.transform().setPosition(target->transform().position());
}

// --- layers and spreading ---------------------------------------------------------------------------

int BoardView::layerIndexFor(const GameObject& square) const {
    // The two order numbers count from 1 along two directions of the board. Turns of 0 and 180
    // degrees use layerOrderNo forwards or reversed, 90 and 270 use layerleftOrderNo. With
    // layerOrderNo 1, RED gives index 0 and YELLOW gives layerCount - 1. A square without the
    // component goes to layer 0.
    const auto* lm = square.getComponent<LayersMaintain>();
    if (!lm) return 0;
    int index = 0;
    switch (diceColor) {
    case PinColor::RED:
        index = lm->layerOrderNo - 1;
        break;
    case PinColor::GREEN:
        index = lm->layerleftOrderNo - 1;
        break;
    case PinColor::YELLOW:
        index = layerCount - lm->layerOrderNo;
        break;
    case PinColor::BLUE:
        index = layerCount - lm->layerleftOrderNo;
        break;
    }
    return index;
}

// An index out of range or an unset layer is only logged, and the piece keeps its present parent.
void BoardView::parentToLayer(PinView& pin, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pinLayer.size() || !pinLayer[index]) {
        engine::Log::warn("BoardView: no drawing layer {} for a piece", index);
        return;
    }
    pin.gameObject().setParent(pinLayer[index], true);
}

void BoardView::setLayer(PinView& pin) {
    // A piece in the yard has no square on its path to take a layer from, so it stays where the
    // set-up put it.
    if (pin.currentPositon < 0) return;
    if (pin.currentPositon == PinView::homePosition) {
        setLayerForWinnerpin(pin);
        return;
    }
    if (GameObject* square = currentObject(pin)) parentToLayer(pin, layerIndexFor(*square));
}

// At home the layer comes from layerleftOrderNo whatever the board's turn, unlike layerIndexFor,
// which chooses by colour.
void BoardView::setLayerForWinnerpin(PinView& pin) {
    GameObject* square = currentObject(pin);
    if (!square) return;
    const auto* lm = square->getComponent<LayersMaintain>();
    parentToLayer(pin, lm ? lm->layerleftOrderNo - 1 : 0);
}

// Spreads the pieces of one square in a row around its centre. The first entry names the square,
// so it must stand on the path and the others must share its square. The offsets start at half the
// width less half a step and fall by one step: a width of 40 gives two pieces 10 and -10, and
// three pieces, with 40 / 3 = 13, get 13.5, 0.5 and -12.5.
void BoardView::combinePinSit(const std::vector<PinView*>& pins) {
    if (pins.empty() || !pins.front() || pins.front()->currentPositon < 0) return;
    const GameObject* square = currentObject(*pins.front());
    if (!square) return;
    const auto n = static_cast<int>(pins.size());
    // Divided in integers, as the spacing has always been: three pieces sit a little off centre.
    const auto step = static_cast<float>(static_cast<int>(spreadWidth) / n);
    float offset = spreadWidth / 2 - step / 2;
    // On screen the pieces line up across, whatever the board's turn.
    const bool alongX = diceColor == PinColor::RED || diceColor == PinColor::YELLOW;
    const engine::Vec3 centre = square->transform().localPosition;
    for (PinView* p : pins) {
        if (!p) continue;
        engine::Vec3 lp = p->transform().localPosition;
        // The offset is in the board's own axes: at a turn of 0 or 180 degrees x runs across the
        // screen, at 90 or 270 it is y. The other coordinate is left alone.
        if (alongX)
            lp.x = centre.x + offset;
        else
            lp.y = centre.y + offset;
        p->transform().localPosition = lp;
        // This method only shrinks. A piece left alone gets its full size back elsewhere, for
        // instance in IcraseOrDecreasePinScale.
        if (n > 1) p->transform().setLocalScale(sharedScale);
        offset -= step;
    }
    showCount(pins);
}

void BoardView::showCount(const std::vector<PinView*>& pins) {
    // More than two on a square overlap too much to count: the topmost piece wears the number.
    PinView* top = nullptr;
    int topIndex = -1;
    for (PinView* p : pins) {
        if (!p) continue;
        // All badges go off first, so a number from an earlier grouping does not stay on a piece
        // that is no longer on top.
        if (p->countBadge) p->countBadge->setActive(false);
        // Spread pieces are drawn smaller; their tap area keeps its size on screen.
        if (p->hitArea) {
            // The inverse cancels the piece's own scale: at 0.8 the tap area gets 1.25, and 0.8 *
            // 1.25 = 1. A scale of 0.01 or less is not divided by.
            const float s = p->transform().localScale.x;
            const float keep = s > 0.01f ? 1.0f / s : 1.0f;
            p->hitArea->transform().localScale = {keep, keep, 1};
        }
        // Later siblings are drawn over earlier ones, so the highest index is the topmost piece.
        // The comparison needs a common parent, which pieces on one square have through their
        // shared layer.
        const int index = p->gameObject().siblingIndex();
        if (index > topIndex) {
            topIndex = index;
            top = p;
        }
    }
    if (pins.size() > 2 && top && top->countBadge && top->countText) {
        top->countText->text = std::to_string(pins.size());
        top->countBadge->setActive(true);
    }
}

// Spaces the pieces on a square as if `pin` were not there, even when its position still names
// that square. With one piece left the offset is 0 (for a width of 40, 20 - 20), so it returns to
// the centre.
void BoardView::setAllPinInCenter(const PinView& pin, const GameObject* square) {
    if (!square) return;
    std::vector<PinView*> rest;
    for (PinView* p : pinList)
        if (p && p != &pin && currentObject(*p) == square) rest.push_back(p);
    combinePinSit(rest);
}

// Compares square objects, not positions, because the same square has a different number on each
// colour's path: step 13 of colour 0 is step 0 of colour 1. Two pieces in the yard do not match,
// as their square is null.
bool BoardView::sameSquare(const PinView& a, const PinView& b) const {
    const GameObject* sa = currentObject(a);
    return sa && sa == currentObject(b);
}

// Handles each occupied square once. The pieces grouped for a square are taken out of `left`, so a
// later piece of the same square finds an empty group and is passed over.
void BoardView::setCombinePinOnReconnect() {
    std::vector<PinView*> left = pinList;
    for (PinView* p : pinList) {
        if (!p || p->currentPositon < 0) continue;
        std::vector<PinView*> group;
        std::erase_if(left, [&](PinView* q) {
            if (!q || !sameSquare(*p, *q)) return false;
            group.push_back(q);
            return true;
        });
        if (group.size() > 1) combinePinSit(group);
    }
}

// Works all scales out anew: full size for everyone, then the reduced one for pieces that share a
// square. `pin` goes first into the group because combinePinSit reads the square from the first
// entry.
void BoardView::IcraseOrDecreasePinScale(PinView& pin) {
    for (PinView* p : pinList)
        if (p) p->transform().setLocalScale(1.0f);
    for (PinView* p : pinList) {
        if (!p || p->currentPositon < 0) continue;
        for (PinView* q : pinList)
            if (q && q != p && sameSquare(*p, *q)) {
                p->transform().setLocalScale(sharedScale);
                break;
            }
    }
    std::vector<PinView*> group{&pin};
    for (PinView* p : pinList)
        if (p && p != &pin && sameSquare(pin, *p)) group.push_back(p);
    combinePinSit(group);
}

// --- movement ---------------------------------------------------------------------------------------

PinView* BoardView::capturedPiece(const PvObject& param, const PinView& mover) const {
    // An id of 0 means that nothing was captured. An unknown id, or the mover's own, gives null as
    // well.
    const std::int32_t id = param.GetInt(Constants::Param::BYTE_PIN);
    if (id == 0) return nullptr;
    PinView* p = GetPinById(id);
    return p == &mover ? nullptr : p;
}

// Starts a move from the answer to a tap. Online, status 0 is a refusal and the board stays as it
// is; offline, further taps are locked before the piece sets off.
void BoardView::pinClickEvent(const PvObject& param) {
    if (onlinePlayer) {
        if (param.GetInt("status") == 0) return;
    } else {
        canPinClick = false;
    }
    // The choice is made, so the rings under all the pieces go out. Their spinning routines are
    // stopped when the next roll is shown or the next turn starts.
    for (PinView* p : pinList)
        if (p && p->rotatePinBottomImage) p->rotatePinBottomImage->gameObject().setActive(false);
    PinView* pin = GetPinById(param.GetInt(Constants::Param::PIN_ID));
    if (!pin) return;
    // The square being left is read now, while currentPositon still names it; increaseDecrease
    // needs it after the walk to space the pieces that stay behind.
    MoveMent(*pin, param.GetInt(Constants::Param::DICE), pathOf(pin->pinColor), param, currentObject(*pin));
}

// Builds the whole walk up front and ends it in arrive. The steps are limited to what is left
// before home: with home at 56, a piece at 54 that is told to move 6 moves 2.
void BoardView::MoveMent(PinView& pin, std::int32_t steps, const Path& path, const PvObject& param,
                         GameObject* squareLeft) {
    // A move past home is never sent; should one come, the piece stops at home.
    steps = std::min(steps, PinView::homePosition - pin.currentPositon);
    // Even without a walk the move has to be closed, so that the offline hook, the layer and a
    // capture are still dealt with.
    if (steps <= 0) {
        arrive(pin, param, squareLeft);
        return;
    }
    engine::Engine::resetTimeScales();
    playEffect(&ui::SoundManager::pinMoveMusic);
    if (pin.countBadge) pin.countBadge->setActive(false);

    // The whole walk on one timeline, so that n squares take exactly n steps of time.
    engine::Weak<PinView> mover(pin);
    engine::Weak<BoardView> self(this);
    engine::Weak<GameObject> left(squareLeft);
    engine::Sequence walk = Tweens::sequence();
    for (std::int32_t k = 0; k < steps; ++k) {
        const double t0 = k * stepSeconds;
        // currentPositon keeps its starting value while the loop builds the timeline; the
        // callbacks raise it later. From the yard at -1, the first target is -1 + 1 + 0 = 0, the
        // start square.
        const std::int32_t target = pin.currentPositon + 1 + k;
        const auto index = static_cast<std::size_t>(path[target]);
        // A square missing from the scene ends the walk early; the steps queued before it still
        // run, and arrive follows them.
        if (index >= pathSquares.size() || !pathSquares[index]) break;
        // The first step had its time scale reset and its sound before the loop.
        if (k > 0)
            walk.insertCallback(t0, [] {
                engine::Engine::resetTimeScales();
                playEffect(&ui::SoundManager::pinMoveMusic);
            });
        walk.insert(t0,
                    Tweens::move(pin.transform(), pathSquares[index]->transform().position(), stepSeconds));
        walk.insert(t0, Tweens::scale(pin.transform(), hopScale, hopSeconds));
        // The hop ends at full size, so a piece coming from a shared square loses its reduced
        // scale on the first step.
        walk.insert(t0 + hopSeconds, Tweens::scale(pin.transform(), 1.0f, hopSeconds));
        // The position changes on each landing and not once at the end, so that listeners of
        // pinStepped see every square. The piece is updated even when the board itself is gone.
        walk.insertCallback(t0 + stepSeconds, [self, mover] {
            PinView* p = mover.get();
            if (!p) return;
            p->currentPositon += 1;
            if (BoardView* board = self.get()) board->pinStepped.raise(*p);
        });
    }
    // param is copied into the callback, because the caller's reference has ended by the time the
    // walk is over.
    walk.appendCallback([self, mover, param, left] {
        BoardView* board = self.get();
        PinView* p = mover.get();
        if (board && p) board->arrive(*p, param, left.get());
    });
}

// Closes a move in a fixed order: home sound, offline hook, drawing layer, then spacing and
// capture. The layer has to be set before increaseDecrease, because showCount compares sibling
// indices within one layer.
void BoardView::arrive(PinView& pin, const PvObject& param, GameObject* squareLeft) {
    PinView* captured = capturedPiece(param, pin);
    const bool home = pin.currentPositon == PinView::homePosition;
    if (home) playEffect(&ui::SoundManager::homeEnterPinMusic);
    if (!onlinePlayer && onMoveEnded) onMoveEnded(pin, param);
    if (home)
        setLayerForWinnerpin(pin);
    else
        setLayer(pin);
    increaseDecrease(pin, captured, param, squareLeft);
}

void BoardView::increaseDecrease(PinView& pin, PinView* captured, const PvObject& param,
                                 GameObject* squareLeft) {
    // The work runs settleSeconds later, when the pieces may be gone, hence the weak references.
    // It spaces the square arrived at first, then sends a captured piece back, and ends with the
    // square that was left.
    engine::Weak<PinView> mover(pin);
    engine::Weak<PinView> victim(captured);
    engine::Weak<GameObject> left(squareLeft);
    invoke(
        [this, mover, victim, left, param] {
            PinView* p = mover.get();
            if (!p) return;
            IcraseOrDecreasePinScale(*p);
            if (PinView* c = victim.get()) {
                // Its square is read first: a capture on a start square puts it in the yard at once.
                GameObject* square = currentObject(*c);
                bitePin(param);
                // Spacing has just shrunk both as sharers of one square. The capture ends that, so
                // they return to full size, and leaving the captured piece out of the next call
                // centres the mover.
                c->transform().setLocalScale(1.0f);
                p->transform().setLocalScale(1.0f);
                setAllPinInCenter(*c, square);
            }
            // For a piece that came out of the yard there is no square left behind, and the call
            // returns at once.
            setAllPinInCenter(*p, left.get());
        },
        settleSeconds);
}

void BoardView::bitePin(const PvObject& param) {
    PinView* pin = GetPinById(param.GetInt(Constants::Param::BYTE_PIN));
    // A piece without an id or already in the yard is not sent back, so a repeated capture has no
    // effect.
    if (!pin || pin->id == 0 || pin->currentPositon < 0) return;
    playEffect(&ui::SoundManager::biteSoundMusic);
    ReverseMoveMent(*pin, pathOf(pin->pinColor));
}

// Walks a captured piece back over its own path and then into the yard. From position 3 it passes
// 2, 1 and 0 at backStepSeconds each, and then slides to its hanger.
void BoardView::ReverseMoveMent(PinView& pin, const Path& path) {
    if (pin.id == 0 || pin.currentPositon < 0) return;
    engine::Engine::resetTimeScales();
    engine::Weak<PinView> piece(pin);
    engine::Weak<BoardView> self(this);
    auto intoYard = [piece, self] {
        PinView* p = piece.get();
        if (!p) return;
        // Set before the event and the hook below, so that whoever they call finds the piece in
        // the yard already.
        p->currentPositon = PinView::yardPosition;
        BoardView* board = self.get();
        if (!board) return;
        board->pinStepped.raise(*p);
        if (!board->onlinePlayer && board->onCaptureEnded) board->onCaptureEnded(*p);
    };

    const std::int32_t from = pin.currentPositon;
    engine::Sequence back = Tweens::sequence();
    for (std::int32_t k = 0; k < from; ++k) {
        const double t0 = k * backStepSeconds;
        const auto index = static_cast<std::size_t>(path[from - 1 - k]);
        if (index >= pathSquares.size() || !pathSquares[index]) break;
        if (k > 0) back.insertCallback(t0, [] { engine::Engine::resetTimeScales(); });
        back.insert(
            t0, Tweens::move(pin.transform(), pathSquares[index]->transform().position(), backStepSeconds));
        // Each callback lowers the position by one as the square is reached, so after `from` steps
        // it stands at 0 and intoYard makes the last change.
        back.insertCallback(t0 + backStepSeconds, [self, piece] {
            PinView* p = piece.get();
            if (!p) return;
            p->currentPositon -= 1;
            if (BoardView* board = self.get()) board->pinStepped.raise(*p);
        });
    }
    // The same sum as the last step's time: from * backStepSeconds can round below it, and the drop
    // would then run before the last step and leave the piece one square short of its yard.
    const double dropAt = from > 0 ? (from - 1) * backStepSeconds + backStepSeconds : 0.0;
    // On the start square there is nothing to walk, so the piece counts as in the yard at once and
    // only the slide is animated.
    if (from == 0)
        intoYard();
    else
        back.insertCallback(dropAt, intoYard);
    // The slide starts at the same moment as the change of position. Without a hanger the piece is
    // in the yard by its position but is not moved on screen.
    if (pin.hanger)
        back.insert(dropAt, Tweens::move(pin.transform(), pin.hanger->transform().position(), toYardSeconds));
}

// A tap does not move anything by itself. Online it becomes a request, and the move comes back
// through pinClickEvent; offline, raising pinClicked is all that happens here.
void BoardView::pinClick(PinView& pin) {
    if (onlinePlayer) {
        // Any piece at any time: the server decides, and a refused move changes nothing.
        if (auto* hub = session::ServerManager::Instance) {
            PvObject param;
            param.PutUtfString(Constants::Param::ROOM_NAME, storedRoomName());
            param.PutInt(Constants::Param::PIN_ID, pin.id);
            hub->PinClick(param);
        }
    }
    pinClicked.raise(pin);
}

// --- online match: entering, handlers, buttons ------------------------------------------------------

namespace {

using Ludo::model::RecordCodec;
using Status = Ludo::model::Player::PlayerStatus;

// Scene references may be unset, so both overloads accept null. For a GameObject pointer the plain
// function is preferred over the template, which would look for a gameObject() member.
void setActive(GameObject* o, bool on) {
    if (o) o->setActive(on);
}
template <class W> void setActive(W* widget, bool on) {
    if (widget) widget->gameObject().setActive(on);
}
bool visible(const engine::Component* c) {
    return c && c->gameObject().activeInHierarchy();
}

// An empty name does not match, so a record without a user name is not taken for the signed-in
// player.
bool signedInAs(const std::string& userName) {
    const auto& user = LudoGame::Application::user;
    return user && !userName.empty() && user->userName == userName;
}

// The account in memory and the stored token go together; removing one alone would leave half a
// sign-in behind.
void clearSignIn() {
    LudoGame::Application::user.reset();
    engine::ProtectedStore::instance().remove(Constants::PKeys::ACCESS_TOKEN);
}

void loadLobby() {
    if (engine::Engine::exists())
        engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::LOBBY_SCENE);
}

// An unreadable record gives an empty result and a log line that names it with `what`; the
// handlers then do without the data.
template <class T> std::optional<T> decodeParam(const net::PvObject& param, const char* what) {
    auto record = RecordCodec::decode<T>(param.ToString());
    if (!record) engine::Log::warn("BoardView: {} could not be read; ignored", what);
    return record;
}

// Times and counts come from the server as any 32-bit value; each is bounded before it takes part in
// any arithmetic, so no sum or difference can overflow.
std::int32_t serverSeconds(std::int32_t seconds) {
    return std::clamp(seconds, 0, BoardView::maxServerSeconds);
}
/// MAX_TIME - CURRENT_TIME of a waiting phase; a phase already over has 0 left.
std::int32_t secondsLeft(std::int32_t maxTime, std::int32_t currentTime) {
    // With 30 and 12 there are 18 seconds left; with 12 and 30 the difference is negative and
    // becomes 0.
    return std::max(serverSeconds(maxTime) - serverSeconds(currentTime), 0);
}
std::int32_t skipCount(std::int32_t count) {
    return std::clamp(count, 0, BoardView::maxSkipCount);
}

} // namespace

PlayerView* BoardView::seatView(int index) const {
    if (index < 0 || index >= colorCount) return nullptr;
    return playerViews[static_cast<std::size_t>(index)].view;
}

PlayerView* BoardView::findPlayerViewByUsername(const std::string& userName) const {
    // updatePlayers empties the names of all seats before it fills them, so an empty name would
    // find the first vacant seat.
    if (userName.empty()) return nullptr;
    for (const auto& seat : playerViews)
        if (seat.view && seat.view->userName == userName) return seat.view;
    return nullptr;
}

PlayerView* BoardView::findPlayerViewByPinId(std::int32_t id) const {
    for (const auto& seat : playerViews) {
        if (!seat.view) continue;
        for (const PinView* pin : seat.view->pinViewList)
            if (pin && pin->id == id) return seat.view;
    }
    return nullptr;
}

// Ties each server event to the member that handles it. The callbacks capture this, so the
// subscriptions are kept in match_ and onDestroy clears them.
void BoardView::subscribeMatch() {
    using H = session::ServerManager;
    auto on = [this](auto& eventer, void (BoardView::*fn)(const PvObject&)) {
        match_.push_back(eventer.add([this, fn](const PvObject& p) { (this->*fn)(p); }));
    };
    on(H::PlayerWaitingStateEventer, &BoardView::playerWatingState);
    on(H::UpdatePlayerEventer, &BoardView::updatePlayers);
    on(H::GameWaitingEventer, &BoardView::GameWaiting);
    on(H::InitGameEventer, &BoardView::initGameEvent);
    on(H::DiceTurnEventer, &BoardView::diceTurn);
    on(H::PinTrunEventer, &BoardView::pinTurnEvent);
    on(H::WinnerEventer, &BoardView::winnerEvent);
    on(H::GameExitEventer, &BoardView::gameExitEvent);
    on(H::RoomLeaveEventer, &BoardView::roomLeaveEvent);
    on(H::ReconnectGameEventer, &BoardView::reConnectGameEvent);
    on(H::OnConnectionLostEventer, &BoardView::OnConnectionLostEvent);
    on(H::OnLogoutEventer, &BoardView::onLogoutEvent);
    on(H::OnLogInErrorEventer, &BoardView::onLogInErrorEvent);
    on(H::ChatRequestResponseEventer, &BoardView::ChatRequestResponseEvent);
}

void BoardView::wireButtons() {
    auto on = [this](engine::Button* b, void (BoardView::*fn)()) {
        // A button missing from the scene is passed over, and the others are still wired.
        if (b) buttons_.push_back(b->onClick.add([this, fn] { (this->*fn)(); }));
    };
    on(backButton, &BoardView::backButtonClick);
    on(yesButton, &BoardView::yesButtonClick);
    on(noButton, &BoardView::noButtonClick);
    on(exitCloseButtonRef, &BoardView::exitCloseButton);
    on(settingButton, &BoardView::settingButtonClick);
    on(infoButton, &BoardView::infoButtonClick);
}

void BoardView::enterTable() {
    auto& prefs = engine::Prefs::instance();
    // An offline board never asks the game server for a table, whatever the table flags say.
    auto* hub = session::ServerManager::Instance;
    // The lobby sets this flag when a table has been joined. It is used once and reset, so that
    // the next board does not ask for the same room again.
    if (!offlineBoard && prefs.getInt(Constants::PKeys::MULTI_PLAYER) == 1) {
        if (hub) hub->PlayerUpdateRequest(storedRoomName());
        prefs.setInt(Constants::PKeys::MULTI_PLAYER, 0);
    }
    // The same one-time flag for returning to a match that is under way.
    if (!offlineBoard && prefs.getInt(Constants::PKeys::RECONNECT) == 1) {
        prefs.setInt(Constants::PKeys::RECONNECT, 0);
        if (hub) hub->PlayerUpdateRequest(storedRoomName());
    }
    if (auto* ads = services::AdManager::instance) {
        ads->RequestMiddleBanner();
        // The bottom banner shows for the whole match.
        ads->RequestBanner();
        ads->RequestFullScreenAd();
    }
    prefs.setFloat(Constants::PKeys::RatingViewCounter,
                   prefs.getFloat(Constants::PKeys::RatingViewCounter) + 1);
}

void BoardView::onDestroy() {
    // The same guard as in the destructor; the subscriptions below go as well, since their
    // callbacks use this board.
    if (instance == this) instance = nullptr;
    match_.clear();
    buttons_.clear();
    pinClickResponse_.reset();
    // A computer-played account signs out with its board.
    if (LudoGame::Application::user && LudoGame::Application::user->bot) clearSignIn();
}

void BoardView::update() {
    if (!engine::Engine::exists() || !engine::Engine::instance().backKeyDown()) return;
    // An offline handler takes the back key over completely. Otherwise an end screen leads to the
    // lobby, and during play the key opens or closes the exit question.
    if (onOfflineBackKey) {
        onOfflineBackKey();
        return;
    }
    if (endScreenVisible()) {
        playEffect(&ui::SoundManager::buttonClickMusic);
        loadLobby();
    } else if (exitPanel && !exitPanel->activeSelf()) {
        exitPanel->setActive(true);
    } else if (exitPanel) {
        // A second back key closes the question again.
        exitPanel->setActive(false);
    }
}

bool BoardView::endScreenVisible() const {
    return visible(CongratulationView::instance) || visible(LoseView::instance) ||
           visible(RequirePlayerNotFoundView::instance) || visible(DisconnectView::instance);
}

// --- waiting ------------------------------------------------------------------------------------------

void BoardView::hideWaitingMessage() {
    setActive(waitForPlayerAndInitialiseMessage, false);
    if (waitForPlayerAndInitialiseText) waitForPlayerAndInitialiseText->text.clear();
}

// Marks the seats that still wait for a player. A two-player table uses seats 0 and 2 only, and a
// private table (roomCategory 1) shows no search. The last loop has to come last, because it
// switches the search off again where a player already sits.
void BoardView::searchingSeats() {
    const auto& prefs = engine::Prefs::instance();
    const bool privateTable = prefs.getInt(Constants::PKeys::roomCategory) == 1;
    if (prefs.getString("PlayerType") != "2playerToggle") {
        for (auto& seat : playerViews) {
            setActive(seat.place, true);
            if (!privateTable && seat.view) setActive(seat.view->searchingImages, true);
        }
    } else if (!privateTable) {
        for (int i : {0, 2})
            if (PlayerView* v = seatView(i)) setActive(v->searchingImages, true);
    }
    for (auto& seat : playerViews)
        if (seat.view && !seat.view->userName.empty()) setActive(seat.view->searchingImages, false);
}

void BoardView::playerWatingState(const PvObject& param) {
    const auto data = decodeParam<Ludo::model::GameWatingData>(param, "PLAYER_WAITING_STATE");
    if (!data) return;
    // updatePlayers reads this flag to show "Searching" on seats that nobody has taken.
    isplayerWitingArrive = true;
    setActive(waitForPlayerAndInitialiseMessage, true);
    if (waitForPlayerAndInitialiseText) waitForPlayerAndInitialiseText->text = "Please Wait For Players";
    // The event can come again; the old countdown is stopped, as two of them would write to the
    // same text.
    stopRoutine(playerWait_);
    playerWait_ = startRoutine(playerWaitCountdown(secondsLeft(data->MAX_TIME, data->CURRENT_TIME)));
    searchingSeats();
}

// From 5 it writes 5, 4, 3, 2, 1 and 0, each for a second, and hides the message when the count
// falls below 0.
engine::Routine BoardView::playerWaitCountdown(std::int32_t total) {
    auto write = [this](std::int32_t n) {
        if (waitForPlayerAndInitialiseText)
            waitForPlayerAndInitialiseText->text = "Please Wait For Players " + std::to_string(n) + " Sec.";
    };
    write(total);
    for (;;) {
        // Real time: the countdown follows the server's clock, not the board's time scale.
        co_await engine::waitRealtime(1.0);
        --total;
        if (total < 0) {
            setActive(waitForPlayerAndInitialiseMessage, false);
            co_return;
        }
        write(total);
    }
}

void BoardView::GameWaiting(const PvObject& param) {
    const auto data = decodeParam<Ludo::model::GameWatingData>(param, "GAME_WAITING_STATE");
    if (!data) return;
    // This phase replaces the wait for players, so that countdown and its message go before the
    // new one starts.
    stopRoutine(playerWait_);
    hideWaitingMessage();
    isGameWaitArraive = true;
    stopRoutine(gameWait_);
    setActive(gameWatingtimerImage, true);
    gameWait_ = startRoutine(gameWaitCountdown(secondsLeft(data->MAX_TIME, data->CURRENT_TIME)));
    searchingSeats();
}

// From 3 it shows 3, 2 and 1 and hides the timer at 0; a total of 0 hides it at once.
engine::Routine BoardView::gameWaitCountdown(std::int32_t total) {
    while (total > 0) {
        if (gameWatingTimer) gameWatingTimer->text = std::to_string(total);
        co_await engine::waitRealtime(1.0);
        --total;
        // Repeated each second, so a wait for players that starts again in the meantime does not
        // count alongside.
        stopRoutine(playerWait_);
    }
    setActive(gameWatingtimerImage, false);
}

void BoardView::initGameEvent(const PvObject& param) {
    if (DiceProofView::instance) DiceProofView::instance->onStart(param);
    // From here on updatePlayers hides the seats and brings back only those that the server's list
    // fills.
    isInitGameArraive = true;
    setActive(gameWatingtimerImage, false);
    setActive(waitForPlayerAndInitialiseMessage, true);
    if (waitForPlayerAndInitialiseText) waitForPlayerAndInitialiseText->text = "Now Initialising Your Game";
    // Restarting gives a repeated event its full initSeconds of message.
    stopRoutine(initWait_);
    initWait_ = startRoutine(initMessage());
}

engine::Routine BoardView::initMessage() {
    co_await engine::waitRealtime(initSeconds);
    hideWaitingMessage();
}

// --- seat refresh -------------------------------------------------------------------------------------

void BoardView::updatePlayers(const PvObject& param) {
    // Without the online flag the refresh belongs to an offline match and goes to its own handler,
    // if one is set.
    if (engine::Prefs::instance().getInt(Constants::PKeys::ONLINE_PLAYER) != 1) {
        if (onOfflineUpdatePlayers) onOfflineUpdatePlayers(param);
        return;
    }
    onlinePlayer = true;
    // Seats are found by user name, so the old names go before the new list is read; otherwise a
    // player who has left could still be found at a seat.
    for (auto& seat : playerViews)
        if (seat.view) seat.view->userName.clear();

    auto decoded = decodeParam<Ludo::model::GamePlayer>(param, "UPDATE_PLAYER_EVENT");
    if (!decoded) return;
    gamePlayer = std::move(*decoded);
    if (DiceProofView::instance) DiceProofView::instance->onStart(param);
    if (AwayMovesNotice::instance) AwayMovesNotice::instance->onSeatRefresh(param);

    if (gamePlayer.roomCategory == Ludo::model::GamePlayer::RoomCategory::privates) {
        if (GameImage) GameImage->sprite = engine::Resources::instance().sprite("Avtar/play-with-friend");
        if (ui::InformationView::instance && ui::InformationView::instance->gameName)
            ui::InformationView::instance->gameName->text = "Play With Friends";
        if (ChatEmojiView::instance) setActive(ChatEmojiView::instance->writeChatPanel, true);
    }

    // The user's own position is the reference for the seating below. A user who is not in the
    // list leaves it at 0, and the table is not turned.
    int local = 0;
    for (const auto& p : gamePlayer.PLAYER)
        if (signedInAs(p.userName)) {
            // A position without a seat cannot turn the table; the user then counts as position 0.
            if (p.pos >= 0 && p.pos < colorCount)
                local = p.pos;
            else
                engine::Log::warn("BoardView: the user's seat position {} has no seat; counted as 0", p.pos);
            break;
        }

    // The pieces are hidden here and shown again one by one as the loop below fills their seats,
    // so an empty seat ends up without pieces.
    if (noOfPlayerActiveForLocalPlayer == 2 || noOfPlayerActiveForLocalPlayer == 4)
        for (auto& seat : playerViews)
            for (PinView* pin : seat.pinViewList)
                setActive(pin, false);

    const bool waiting = isplayerWitingArrive || isGameWaitArraive;
    for (auto& seat : playerViews) {
        PlayerView* v = seat.view;
        if (!v) continue;
        // These are placeholders for seats without a player; the loop over the list overwrites
        // them where somebody sits.
        if (waiting) {
            if (v->playerName) v->playerName->text = "Searching";
            if (v->PlayerImage)
                v->PlayerImage->sprite = engine::Resources::instance().sprite("Avtar/Ellipse 23");
            setActive(v->searchingImages, true);
            setActive(v->gift, false);
        }
        // Once the match is being set up, an unfilled seat has no place on the table; the loop
        // below switches the filled ones on again.
        if (isInitGameArraive) {
            setActive(seat.place, false);
            setActive(v->gift, true);
        }
    }
    // Hides all seats when roomStatus is false, so that only listed players reappear. The same
    // flag makes absent players be marked below.
    if (!gamePlayer.roomStatus) {
        playEffect(&ui::SoundManager::roomLockedMusic);
        for (auto& seat : playerViews)
            setActive(seat.place, false);
    }

    for (const auto& p : gamePlayer.PLAYER) {
        if (p.pos < 0 || p.pos >= colorCount) {
            // No such seat on any board: keep the entry in the list (results read it), seat nobody.
            engine::Log::warn("BoardView: player entry with seat position {} has no seat; not seated", p.pos);
            continue;
        }
        // Turns the table so that the user sits at seat 0. With the user at position 3, positions
        // 3, 0, 1 and 2 take seats 0, 1, 2 and 3; adding colorCount keeps the difference from
        // going negative.
        Seat& seat = playerViews[static_cast<std::size_t>((p.pos - local + colorCount) % colorCount)];
        PlayerView* v = seat.view;
        if (!v) continue;
        if (v->playerName) showNameLine(*v->playerName, p.name);
        v->userName = p.userName;
        // The server's count replaces the local one, so a pending missed turn is forgotten and the
        // marks are drawn again from none.
        v->diceTrunForSkip = false;
        v->noOfSkip = skipCount(p.noOfSkipTurn);
        v->resetSkipMarks();
        v->markSkips(v->noOfSkip);
        results::showAvatar(v->PlayerImage, p.image);
        setActive(v->searchingImages, false);
        // Stops at four pieces, at the end of the server's list or at the end of the seat's list,
        // whichever comes first.
        for (std::size_t k = 0; k < 4 && k < p.pins.size() && k < seat.pinViewList.size(); ++k) {
            PinView* pin = seat.pinViewList[k];
            if (!pin) continue;
            pin->id = p.pins[k].id;
            // The position is used as an index into the path, so it is kept between yard and home
            // whatever the server sends.
            pin->currentPositon =
                std::clamp(p.pins[k].currentPosition, PinView::yardPosition, PinView::homePosition);
            pin->gameObject().setActive(true);
            placePin(*pin);
        }
        setActive(seat.place, true);
        // Reached only when roomStatus is false. The seat and pieces of an absent player
        // disappear, and a mark in the seat's colour takes their place on the board.
        if (!gamePlayer.roomStatus && (p.status == Status::DISCONNECT || p.status == Status::LEAVE)) {
            if (v->RunImageHolder) {
                GameObject& mark = v->RunImageHolder->gameObject();
                mark.setActive(true);
                // The mark moves to the colour's own box, since the seat's place is switched off a
                // few lines below. Its rotation is set to 0 to stand upright on a turned board.
                if (GameObject* box = colorObject(seat.diceColor).hangerBox) {
                    mark.setParent(box, false);
                    mark.setAsLastSibling();
                    mark.transform().localPosition = {};
                    mark.transform().setRotation(0);
                }
                if (GameObject* first = mark.child(0))
                    if (auto* img = first->getComponent<engine::Image>())
                        img->color = seatColor(seat.diceColor);
            }
            setActive(seat.place, false);
            for (PinView* pin : seat.pinViewList)
                setActive(pin, false);
        }
    }

    // Layers are set after the whole list has been read, when all pieces stand on their final
    // squares.
    for (PinView* pin : pinList)
        if (pin && !pin->inYard()) setLayer(*pin);
    // Grouping compares the squares of all pieces, so it too has to wait until every seat has been
    // filled.
    invoke([this] { setCombinePinOnReconnect(); }, regroupSeconds);
}

// --- turns ----------------------------------------------------------------------------------------------

void BoardView::diceTurn(const PvObject& param) {
    // A new turn ends whatever the last one left running: countdowns, rings, marks and delayed
    // calls. The handles are emptied by hand, so that later code does not try to stop routines
    // that have already ended.
    stopAllRoutines();
    cancelInvokes();
    for (auto& h : spinners_)
        h = {};
    ringFill_ = {};

    auto data = decodeParam<Ludo::model::DiceTrunData>(param, "DICE_TURN_EVENT");
    if (!data) return;
    diceTrunData = std::move(*data);
    const auto& player = diceTrunData.PLAYER;
    // stopAllRoutines has also ended the routines that would have hidden the message and the
    // timer, so both are hidden here.
    hideWaitingMessage();
    setActive(gameWatingtimerImage, false);

    PlayerView* turn = seatOf(player.userName);
    // Without a seat the method goes on, because the previous player's ring, blink and marks still
    // have to be cleared.
    if (!turn) engine::Log::warn("BoardView: dice turn for a player without a seat; nobody's ring runs");
    if (turn) {
        turn->noOfSkip = skipCount(player.noOfSkipTurn);
        // Pieces the server has sent home since the last refresh.
        for (std::size_t k = 0; k < 4 && k < player.pins.size() && k < turn->pinViewList.size(); ++k) {
            PinView* pin = turn->pinViewList[k];
            const auto& record = player.pins[k];
            // Only a return to the yard is taken over: a piece at 17 that the server has at -1 is
            // moved, while 17 against 20 is left alone.
            if (pin && pin->currentPositon != record.currentPosition && record.currentPosition == -1) {
                pin->id = record.id;
                pin->currentPositon = PinView::yardPosition;
                placePin(*pin);
            }
        }
        turn->resetSkipMarks();
        turn->markSkips(turn->noOfSkip);
    }

    for (auto& seat : playerViews) {
        PlayerView* v = seat.view;
        if (!v) continue;
        setActive(v->numbreDiceHolder, false);
        setActive(v->gift, true);
        // The flag is raised when a player gets the dice and cleared by pinTurn on a roll, so one
        // still set here belongs to a turn that passed without a roll. The count is bounded before
        // and after the addition, so it stays at maxSkipCount once there.
        if (v->diceTrunForSkip) {
            // It had the dice and never rolled.
            v->noOfSkip = skipCount(skipCount(v->noOfSkip) + 1);
            v->diceTrunForSkip = false;
            v->markSkips(v->noOfSkip);
        }
    }
    // Raised after the loop above, which would otherwise count the turn that is just starting as
    // missed.
    if (turn) turn->diceTrunForSkip = true;

    for (PinView* p : pinList)
        if (p && p->rotatePinBottomImage) setActive(p->rotatePinBottomImage, false);

    // Both are ended before the new turn starts its own; killBlink also gives the previous box its
    // full opacity back.
    stopRingFill();
    killBlink();

    // All rings, dice and rolling animations are cleared first, so that only the seat switched on
    // below shows a turn.
    for (auto& seat : playerViews) {
        PlayerView* v = seat.view;
        if (!v) continue;
        if (v->timeFinishImage) v->timeFinishImage->setFillAmount(0);
        setActive(v->numbreDiceHolder, false);
        setActive(v->rollingDiceAnim, false);
    }
    if (turn) {
        setActive(turn->numbreDiceHolder, true);
        if (turn->timeFinishImage)
            startRingFill(*turn->timeFinishImage, serverSeconds(diceTrunData.MAX_TIME),
                          serverSeconds(diceTrunData.CURRENT_TIME));
        if (turn->colorBox) startBlink(*turn->colorBox);
    }

    const bool mine = signedInAs(player.userName);
    showTurnOf(turn, mine);
    if (mine && ui::SoundManager::instance) ui::SoundManager::instance->vibration();
    // The dice can be tapped in the user's own turn only, and pinTurn locks it again after the
    // roll.
    if (diseSpriteHolder) diseSpriteHolder->setInteractable(mine);
}

void BoardView::startRingFill(engine::Image& ring, double maxTime, double used) {
    stopRingFill();
    ringFill_ = startRoutine(ringFill(engine::Weak<engine::Image>(ring), maxTime, used));
}

void BoardView::stopRingFill() {
    if (ringFill_) stopRoutine(ringFill_);
    ringFill_ = {};
}

engine::Routine BoardView::ringFill(engine::Weak<engine::Image> ring, double maxTime, double used) {
    if (ring) ring->setFillAmount(0);
    // Starts from the time already gone, so a late joiner sees the rest of the turn only.
    while (used < maxTime) {
        // Used time grows by game time per frame. With 20 seconds in all and 5 gone, the ring
        // starts at about a quarter. A maxTime of 0 does not enter the loop, so there is no
        // division by zero.
        used += engine::Engine::instance().time().deltaTime;
        // The last frame can run past the end, so the fraction is held at 1.
        if (ring) ring->setFillAmount(static_cast<float>(std::min(used / maxTime, 1.0)));
        co_await engine::nextFrame();
    }
    // Leaves the full ring on screen for one more frame before it is cleared.
    co_await engine::nextFrame();
    if (ring) ring->setFillAmount(0);
}

void BoardView::startBlink(engine::Image& box) {
    killBlink();
    // Remembered so that killBlink can restore the box's opacity wherever the fade is interrupted.
    blinkingBox_ = engine::Weak<engine::Image>(box);
    auto get = [&box] { return box.color; };
    auto set = [&box](engine::Color c) { box.color = c; };
    sequenceBox = Tweens::sequence();
    sequenceBox.append(Tweens::fade(box, get, set, blinkAlpha, blinkSeconds))
        .append(Tweens::fade(box, get, set, 1.0f, blinkSeconds));
    // Repeats until killBlink. The second fade ends at full opacity, where the first one begins,
    // so a restart shows no jump.
    sequenceBox.setLoops(-1, engine::LoopType::Restart);
    sequenceBox.setDecorative();
}

// `turn` may be null; then no seat shows a turn and none is shaded, because the shade needs a seat
// to stand back from. `invite` takes effect only on the turn's own seat.
void BoardView::showTurnOf(PlayerView* turn, bool invite) {
    for (auto& seat : playerViews) {
        PlayerView* v = seat.view;
        if (!v) continue;
        v->showTurn(v == turn, v == turn && invite);
        // The blink of the turn's box dips to blinkAlpha; the other seats rest under a shade that
        // dims them further, so the seat whose turn it is is never the dimmest.
        if (v->idleShade) setActive(v->idleShade, turn && v != turn);
    }
}

// Stopping can catch the box half faded, so its opacity is set back to 1 explicitly. Calling it
// with nothing blinking has no effect.
void BoardView::killBlink() {
    if (sequenceBox) sequenceBox.kill();
    sequenceBox = {};
    if (engine::Image* box = blinkingBox_.get()) box->color.a = 1.0f;
    blinkingBox_ = {};
}

void BoardView::pinTurnEvent(const PvObject& param) {
    if (onlinePlayer && DiceProofView::instance) DiceProofView::instance->onRoll(param);
    startRoutine(pinTurn(param));
}

// Takes param by value, because the routine waits and goes on after the event call has returned.
engine::Routine BoardView::pinTurn(PvObject param) {
    // Ends the spinning from an earlier roll; markPins fills these handles again.
    for (auto& h : spinners_) {
        if (h) stopRoutine(h);
        h = {};
    }
    auto data = decodeParam<Ludo::model::PinTrunData>(param, "PIN_TURN_EVENT");
    if (!data) co_return;
    PlayerView* seat = seatOf(data->PLAYER.userName);
    if (!seat) {
        engine::Log::warn("BoardView: rolled number for a player without a seat; nothing shown");
        co_return;
    }
    seat->pinTurnEvent(param);
    // The player has rolled, so the next diceTurn must not count this turn as missed.
    seat->diceTrunForSkip = false;

    co_await engine::waitSeconds(markDelaySeconds);

    // The number is on the dice now; a roll that moves nothing says so before the turn passes.
    const bool anyMovable = std::any_of(data->PLAYER.pins.begin(), data->PLAYER.pins.end(),
                                        [](const auto& pin) { return pin.moveble; });
    // An empty piece list does not say whether anything can move, so the notice is left out in
    // that case.
    if (!anyMovable && !data->PLAYER.pins.empty()) seat->showNoMove();

    // Everybody sees the number, but only the player who rolled gets pieces marked and the dice
    // locked.
    if (!signedInAs(data->PLAYER.userName)) co_return;
    if (diseSpriteHolder) diseSpriteHolder->setInteractable(false);
    const auto& pins = data->PLAYER.pins;
    // Entries beyond the server's list stay false and 0, so those pieces are not marked.
    std::array<bool, 4> movable{};
    std::array<std::int32_t, 4> ids{};
    for (std::size_t k = 0; k < pins.size() && k < movable.size(); ++k) {
        movable[k] = pins[k].moveble;
        ids[k] = pins[k].id;
    }
    markPins(*seat, movable, ids);
}

void BoardView::markPins(PlayerView& seat, const std::array<bool, 4>& movable,
                         const std::array<std::int32_t, 4>& ids) {
    // k also indexes the two arrays of four, so spinners_ must not be longer than they are.
    for (std::size_t k = 0; k < seat.pinViewList.size() && k < spinners_.size(); ++k) {
        PinView* pin = seat.pinViewList[k];
        // The piece's id must agree with the one the server gave for this index; on a mismatch the
        // piece stays unmarked, so that no wrong piece is offered.
        if (!movable[k] || !pin || pin->id != ids[k]) continue;
        // Drawn last within its layer, so a marked piece lies over the others on its square.
        pin->gameObject().setAsLastSibling();
        pin->transform().setLocalScale(markedScale);
        if (pin->rotatePinBottomImage) {
            setActive(pin->rotatePinBottomImage, true);
            spinners_[k] = startRoutine(spinRing(engine::Weak<engine::Image>(*pin->rotatePinBottomImage)));
        }
    }
}

void BoardView::markMovablePinsForLocal(PlayerView& seat, std::array<bool, 4> movable) {
    startRoutine(markForLocal(engine::Weak<PlayerView>(seat), movable));
}

// The offline counterpart of pinTurn's last part, with the same delay before the marks appear. The
// seat is held weakly and looked up after the wait, as it may be gone by then.
engine::Routine BoardView::markForLocal(engine::Weak<PlayerView> seat, std::array<bool, 4> movable) {
    co_await engine::waitSeconds(markDelaySeconds);
    for (auto& h : spinners_) {
        if (h) stopRoutine(h);
        h = {};
    }
    PlayerView* v = seat.get();
    if (!v) co_return;
    // The seat's pieces carry the engine's ids already.
    std::array<std::int32_t, 4> ids{};
    // The ids are read from the pieces themselves, so the id test in markPins passes for each
    // piece that is there.
    for (std::size_t k = 0; k < ids.size() && k < v->pinViewList.size(); ++k)
        ids[k] = v->pinViewList[k] ? v->pinViewList[k]->id : 0;
    markPins(*v, movable, ids);
}

engine::Routine BoardView::spinRing(engine::Weak<engine::Image> ring) {
    // A turn per frame, applied at the decorative rate: the frames since the last step at once.
    int frames = 0;
    for (;;) {
        // Ends by itself only when the image is gone; otherwise it runs until its handle in
        // spinners_ is stopped or a new turn stops all routines.
        co_await engine::endOfFrame();
        if (!ring) co_return;
        ++frames;
        if (!engine::Engine::instance().time().decorativeFrame) continue;
        // Catches up on the frames in between: if every third frame is decorative, the ring turns
        // by three times ringSpinDegrees at once and keeps its speed.
        ring->transform().localRotation += ringSpinDegrees * static_cast<float>(frames);
        frames = 0;
    }
}

// --- match end -----------------------------------------------------------------------------------------

void BoardView::winnerEvent(const PvObject&) {
    // The event's own data is not read. Winners come from gamePlayer, so the result shown is that
    // of the last seat refresh.
    isWinnerEventArrive = true;
    for (auto& seat : playerViews) {
        if (!seat.view || !seat.view->winnerImageHolder) continue;
        // The holders move to their colours' boxes first, and the marks are hung on them in the
        // loop below.
        if (GameObject* box = colorObject(seat.diceColor).hangerBox) {
            GameObject& holder = seat.view->winnerImageHolder->gameObject();
            holder.setParent(box, false);
            holder.setAsLastSibling();
            holder.transform().localPosition = {};
            holder.transform().setRotation(0);
        }
    }
    for (const auto& p : gamePlayer.PLAYER) {
        if (p.status != Status::WINNER) continue;
        PlayerView* seat = seatOf(p.userName);
        // There are marks for places 1 and 2 only; a winner with another place is passed over
        // without a sound.
        engine::Image* mark = p.winPos == 1 ? winner1Image : (p.winPos == 2 ? winner2Image : nullptr);
        if (!seat || !mark || !seat->winnerImageHolder) continue;
        playEffect(&ui::SoundManager::playerWinMusic);
        setActive(mark, true);
        setActive(seat->winnerImageHolder, true);
        mark->gameObject().setParent(&seat->winnerImageHolder->gameObject(), false);
        mark->transform().localPosition = {};
    }
}

void BoardView::gameExitEvent(const PvObject& param) {
    // The private table's code ends with the match and must not be offered again.
    engine::Prefs::instance().deleteKey(Constants::PKeys::CODE);
    const auto reply = decodeParam<Ludo::model::Responce>(param, "GAME_EXIT");
    if (DiceProofView::instance) DiceProofView::instance->onExit(param);
    // With more than one player listed there is a result, shown after a delay. Otherwise the
    // server's message explains the end, and it is empty when the answer could not be read.
    if (gamePlayer.PLAYER.size() > 1) {
        invoke([this] { showAllWinner(); }, resultDelaySeconds);
    } else if (RequirePlayerNotFoundView::instance) {
        RequirePlayerNotFoundView::instance->show(reply ? reply->message : std::string());
    }
}

void BoardView::roomLeaveEvent(const PvObject&) {
    engine::Prefs::instance().deleteKey(Constants::PKeys::CODE);
    if (!onlinePlayer) {
        // Left before the table ever listed its players: there is no result to show.
        loadLobby();
    } else {
        showAllWinner();
    }
    // With 0 stored, updatePlayers hands a further refresh to the offline handler.
    engine::Prefs::instance().setInt(Constants::PKeys::ONLINE_PLAYER, 0);
}

// Shows the user's own result only: the winner's view for status WINNER, the loser's for any
// other. A user who is not in the list sees neither.
void BoardView::showAllWinner() {
    const auto& list = gamePlayer.PLAYER;
    const auto n = static_cast<std::int32_t>(list.size());
    for (const auto& p : list) {
        if (!signedInAs(p.userName)) continue;
        if (p.status == Status::WINNER) {
            if (CongratulationView::instance) CongratulationView::instance->show(n);
        } else if (LoseView::instance) {
            LoseView::instance->show(n);
        }
        return;
    }
}

// --- connection -----------------------------------------------------------------------------------------

void BoardView::OnConnectionLostEvent(const PvObject&) {
    // onlinePlayer is set by the first seat refresh, so a loss before that shows nothing here.
    if (onlinePlayer && DisconnectView::instance)
        DisconnectView::instance->show("You are disconnected \n try to reconnect");
}

void BoardView::reConnectGameEvent(const PvObject& param) {
    session::ServerManager::unheardReconnectGame.reset();
    if (!DisconnectView::instance) return;
    // The dialogs that could cover the board close before the seats are asked for again.
    DisconnectView::instance->hide();
    if (ui::SettingView::instance) ui::SettingView::instance->gameObject().setActive(false);
    if (ui::InformationView::instance) ui::InformationView::instance->gameObject().setActive(false);
    if (engine::Prefs::instance().getInt(Constants::PKeys::roomCategory) == 1 && GameImage)
        GameImage->sprite = engine::Resources::instance().sprite("Avtar/play-with-friend");
    const auto data = decodeParam<Ludo::model::ReconnectGame>(param, "ReconnectGameEvent");
    // The first room in the answer is the one returned to, and its seat refresh rebuilds the board
    // through updatePlayers. An unreadable answer is treated like one without rooms: the match
    // counts as over.
    if (data && !data->rooms.empty()) {
        if (auto* hub = session::ServerManager::Instance) hub->PlayerUpdateRequest(data->rooms.front());
    } else if (RequirePlayerNotFoundView::instance) {
        RequirePlayerNotFoundView::instance->show("Game does not exist.\n OR Game has been finished.");
    }
}

void BoardView::onLogoutEvent(const PvObject& param) {
    const auto reply = decodeParam<Ludo::model::Responce>(param, "the logout");
    // An unreadable answer still opens the dialog, with an empty message and reason, and the
    // sign-in is cleared either way.
    if (DisconnectView::instance)
        DisconnectView::instance->show(reply ? reply->message + "\n" + reply->reason : std::string("\n"));
    clearSignIn();
}

void BoardView::onLogInErrorEvent(const PvObject&) {
    if (DisconnectView::instance)
        DisconnectView::instance->show("Current session is expired. Please login again");
    clearSignIn();
}

// --- chat -------------------------------------------------------------------------------------------------

void BoardView::ChatRequestResponseEvent(const PvObject& param) {
    using ChatType = Ludo::model::ChatData::ChatType;
    const auto chat = decodeParam<Ludo::model::ChatData>(param, "a chat message");
    if (!chat) return;
    PlayerView* sender = seatOf(chat->from);
    // Messages are shown at the sender's seat, so without one there is nowhere to put them.
    if (!sender) {
        engine::Log::info("BoardView: chat from somebody without a seat; not shown");
        return;
    }
    PlayerView* addressee = seatOf(chat->to);
    engine::SpritePtr emoji;
    // For everything except text, MESSAGE is the name of a sprite; a name without a sprite drops
    // the message.
    if (chat->type != ChatType::CHAT) {
        emoji = engine::Resources::instance().sprite("Emoji/" + chat->MESSAGE);
        if (!emoji) return;
    }
    // Without another player as addressee the message is for the whole table: text becomes a
    // bubble and an emoji pulses at the sender. Any other type needs an addressee and shows
    // nothing here.
    if (!addressee || addressee == sender) {
        if (chat->type == ChatType::CHAT)
            showBubble(*sender, chat->MESSAGE);
        else if (chat->type == ChatType::EMOJI)
            showPulse(*sender, emoji);
        return;
    }
    // Between two other players: theirs alone.
    if (!signedInAs(chat->from) && !signedInAs(chat->to)) return;
    // Text stays at the sender even when it is addressed to someone; only pictures fly across.
    if (chat->type == ChatType::CHAT)
        showBubble(*sender, chat->MESSAGE);
    else
        showFlight(*sender, *addressee, emoji);
}

namespace {
constexpr double popStep = 0.125;
constexpr double bubbleSeconds = 5.0;
constexpr double bubbleCloseSeconds = 0.3;
constexpr double pulseStep = 0.3;
constexpr float pulseScale = 1.4f;
constexpr double flightSeconds = 1.0;

// Three pulses of 0.3 s up and 0.3 s down, 1.8 s in all, ending at normal size so that the next
// use starts from there.
void appendPulse(engine::Sequence& s, engine::Transform& t) {
    for (int i = 0; i < 3; ++i) {
        s.append(Tweens::scale(t, pulseScale, pulseStep));
        s.append(Tweens::scale(t, 1.0f, pulseStep));
    }
}
} // namespace

void BoardView::showBubble(PlayerView& sender, const std::string& text) {
    GameObject* bubble = sender.chatTextShowImage;
    if (!bubble) return;
    // Cuts short a bubble that is still open; its remaining steps would shrink and hide the new
    // text.
    Tweens::kill(bubble->transform());
    bubble->setActive(true);
    if (sender.chatText) sender.chatText->text = text;
    engine::Weak<GameObject> keep(bubble);
    // Three pops of 0.125 s, 5 s of standing still and 0.3 s of closing make 5.675 s in all. The
    // first step brings the bubble to 0 from whatever scale the last one was stopped at.
    Tweens::sequence()
        .append(Tweens::scale(bubble->transform(), 0.0f, popStep))
        .append(Tweens::scale(bubble->transform(), 1.2f, popStep))
        .append(Tweens::scale(bubble->transform(), 1.0f, popStep))
        .appendInterval(bubbleSeconds)
        .append(Tweens::scale(bubble->transform(), 0.0f, bubbleCloseSeconds))
        .appendCallback([keep] {
            if (GameObject* b = keep.get()) b->setActive(false);
        });
}

void BoardView::showPulse(PlayerView& sender, const engine::SpritePtr& emoji) {
    engine::Image* img = sender.emojiImage;
    if (!img) return;
    GameObject& o = img->gameObject();
    Tweens::kill(o.transform());
    img->sprite = emoji;
    o.setActive(true);
    engine::Weak<GameObject> keep(o);
    engine::Weak<PlayerView> seat(sender);
    engine::Sequence s = Tweens::sequence();
    appendPulse(s, o.transform());
    s.appendCallback([keep, seat] {
        GameObject* e = keep.get();
        if (!e) return;
        // showFlight moves this same image, and a flight cut short can leave it anywhere, so it
        // goes back to its seat before it is hidden.
        if (PlayerView* v = seat.get()) e->transform().setPosition(v->transform().position());
        e->setActive(false);
    });
}

void BoardView::showFlight(PlayerView& sender, PlayerView& addressee, const engine::SpritePtr& emoji) {
    engine::Image* img = sender.emojiImage;
    if (!img) return;
    GameObject& o = img->gameObject();
    Tweens::kill(o.transform());
    img->sprite = emoji;
    o.setActive(true);
    // Drawn over every seat on its way across.
    sender.gameObject().setAsLastSibling();
    // Aims at the addressee's picture, or at the seat when there is none. The target is read once,
    // at the start.
    const engine::Vec3 target = addressee.PlayerImage ? addressee.PlayerImage->transform().position()
                                                      : addressee.transform().position();
    engine::Weak<GameObject> keep(o);
    engine::Weak<PlayerView> seat(sender);
    // One second of flight and 1.8 s of pulses at the target, 2.8 s in all.
    engine::Sequence s = Tweens::sequence();
    s.append(Tweens::move(o.transform(), target, flightSeconds));
    appendPulse(s, o.transform());
    s.appendCallback([keep, seat] {
        GameObject* e = keep.get();
        if (!e) return;
        // Returns the image to the sender, since its next use starts from where it was left.
        if (PlayerView* v = seat.get()) e->transform().setPosition(v->transform().position());
        e->setActive(false);
    });
}

// --- buttons ----------------------------------------------------------------------------------------------

void BoardView::backButtonClick() {
    playEffect(&ui::SoundManager::popUpMusic);
    setActive(exitPanel, true);
}

void BoardView::yesButtonClick() {
    // An offline match handles leaving by itself; nothing is sent, and the panel is left to that
    // handler.
    if (onOfflineLeave) {
        onOfflineLeave();
        return;
    }
    playEffect(&ui::SoundManager::buttonClickMusic);
    auto* hub = session::ServerManager::Instance;
    // Without a connection the question stays open, so the player can answer again later.
    if (!hub || !hub->pvs || !hub->pvs->isConnected()) {
        if (ui::MessageView::instance)
            ui::MessageView::instance->show("Connection lost \n Please check your Connection");
        return;
    }
    setActive(exitPanel, false);
    // The scene does not change here. The board is left when the server's answer reaches
    // roomLeaveEvent.
    hub->leaveRoom(storedRoomName(), PvObject());
}

void BoardView::noButtonClick() {
    playEffect(&ui::SoundManager::buttonClickMusic);
    setActive(exitPanel, false);
}

void BoardView::exitCloseButton() {
    noButtonClick();
}

void BoardView::settingButtonClick() {
    playEffect(&ui::SoundManager::buttonClickMusic);
    if (ui::SettingView::instance)
        ui::SettingView::instance->show();
    else
        engine::Log::info("BoardView: no settings dialog in this scene");
}

void BoardView::infoButtonClick() {
    playEffect(&ui::SoundManager::buttonClickMusic);
    if (ui::InformationView::instance) ui::InformationView::instance->show();
}

} // namespace ludo::match
