#include "match/BoardView.hpp"

#include <algorithm>

#include "engine/Engine.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/Log.hpp"
#include "engine/Prefs.hpp"
#include "engine/Sequence.hpp"
#include "engine/Tweens.hpp"
#include "match/LayersMaintain.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

using engine::GameObject;
using engine::Tweens;
using LudoGame::Constants;

BoardView* BoardView::instance = nullptr;

namespace {

constexpr int colorCount = 4;
constexpr int loopLength = 52;
/// First anchor of each colour's home column, by colour (the list runs red, yellow, blue, green).
constexpr std::array<std::int32_t, colorCount> homeColumnStart{52, 70, 58, 64};

PinView::PinColor colorAt(int i) {
    return static_cast<PinView::PinColor>(((i % colorCount) + colorCount) % colorCount);
}

int indexOf(PinView::PinColor c) {
    return static_cast<int>(c);
}

void playEffect(void (ui::SoundManager::*effect)()) {
    if (ui::SoundManager::instance) (ui::SoundManager::instance->*effect)();
}

} // namespace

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
    if (instance == this) instance = nullptr;
}

void BoardView::awake() {
    // The game server's answer to a piece tap carries the move.
    pinClickResponse_ =
        session::ServerManager::pinClickEventer.add([this](const PvObject& param) { pinClickEvent(param); });
}

void BoardView::start() {
    if (pinList.empty()) {
        for (PinColor c : {PinColor::RED, PinColor::GREEN, PinColor::YELLOW, PinColor::BLUE})
            for (PinView* p : pinsOf(c))
                pinList.push_back(p);
    }
    if (!setUpDone_) setUpOfWholeBoardInBegin();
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

void BoardView::setUpOfWholeBoardInBegin() {
    setUpDone_ = true;
    playerIndex = -1;
    AgainDiceTrunOnReachDestination = 0;

    auto& prefs = engine::Prefs::instance();
    pinColor = prefs.getString("pinColor", "RedPinToggle");
    PlayerType = prefs.getString("PlayerType", "2playerToggle");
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

    for (int i = 0; i < colorCount; ++i) {
        playerViews[i].diceColor = colorAt(indexOf(diceColor) + i);
        playerViews[i].pinViewList.clear();
    }

    for (std::size_t j = 0; j < pinList.size(); ++j) {
        PinView* pin = pinList[j];
        if (!pin) continue;
        if (j < pinHangers.size() && pinHangers[j]) pin->hanger = pinHangers[j];
        if (pin->hanger) {
            // The yard's layer, so that pieces in the yard overlap like those on the squares.
            parentToLayer(*pin, layerIndexFor(*pin->hanger));
            pin->transform().setPosition(pin->hanger->transform().position());
        }
        // Pieces stand upright on screen whatever the board's turn.
        pin->transform().setRotation(0);
        for (auto& seat : playerViews)
            if (seat.diceColor == pin->pinColor) seat.pinViewList.push_back(pin);
    }

    for (auto& seat : playerViews) {
        seat.colorBox = boxOf(seat.diceColor);
        if (seat.colorBox && seat.place) {
            GameObject& box = seat.colorBox->gameObject();
            // The scene places the box relative to whichever seat it is handed to.
            box.setParent(seat.place, false);
            box.setAsFirstSibling();
        }
    }

    auto showSeat = [](Seat& seat, bool on) {
        if (seat.place) seat.place->setActive(on);
        for (PinView* p : seat.pinViewList)
            if (p) p->gameObject().setActive(on);
    };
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

void BoardView::placePin(PinView& pin) {
    GameObject* target = pin.currentPositon < 0 ? pin.hanger : currentObject(pin);
    if (!target) return;
    Tweens::kill(pin.transform());
    pin.transform().setPosition(target->transform().position());
}

// --- layers and spreading ---------------------------------------------------------------------------

int BoardView::layerIndexFor(const GameObject& square) const {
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

void BoardView::parentToLayer(PinView& pin, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= pinLayer.size() || !pinLayer[index]) {
        engine::Log::warn("BoardView: no drawing layer {} for a piece", index);
        return;
    }
    pin.gameObject().setParent(pinLayer[index], true);
}

void BoardView::setLayer(PinView& pin) {
    if (pin.currentPositon < 0) return;
    if (pin.currentPositon == PinView::homePosition) {
        setLayerForWinnerpin(pin);
        return;
    }
    if (GameObject* square = currentObject(pin)) parentToLayer(pin, layerIndexFor(*square));
}

void BoardView::setLayerForWinnerpin(PinView& pin) {
    GameObject* square = currentObject(pin);
    if (!square) return;
    const auto* lm = square->getComponent<LayersMaintain>();
    parentToLayer(pin, lm ? lm->layerleftOrderNo - 1 : 0);
}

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
        if (alongX)
            lp.x = centre.x + offset;
        else
            lp.y = centre.y + offset;
        p->transform().localPosition = lp;
        if (n > 1) p->transform().setLocalScale(sharedScale);
        offset -= step;
    }
}

void BoardView::setAllPinInCenter(const PinView& pin, const GameObject* square) {
    if (!square) return;
    std::vector<PinView*> rest;
    for (PinView* p : pinList)
        if (p && p != &pin && currentObject(*p) == square) rest.push_back(p);
    combinePinSit(rest);
}

bool BoardView::sameSquare(const PinView& a, const PinView& b) const {
    const GameObject* sa = currentObject(a);
    return sa && sa == currentObject(b);
}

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

void BoardView::resetTimeScales() {
    if (!engine::Engine::exists()) return;
    auto& e = engine::Engine::instance();
    e.time().timeScale = 1;
    e.tweens().timeScale = 1;
}

PinView* BoardView::capturedPiece(const PvObject& param, const PinView& mover) const {
    const std::int32_t id = param.GetInt(Constants::Param::BYTE_PIN);
    if (id == 0) return nullptr;
    PinView* p = GetPinById(id);
    return p == &mover ? nullptr : p;
}

void BoardView::pinClickEvent(const PvObject& param) {
    if (onlinePlayer) {
        if (param.GetInt("status") == 0) return;
    } else {
        canPinClick = false;
    }
    for (PinView* p : pinList)
        if (p && p->rotatePinBottomImage) p->rotatePinBottomImage->gameObject().setActive(false);
    PinView* pin = GetPinById(param.GetInt(Constants::Param::PIN_ID));
    if (!pin) return;
    MoveMent(*pin, param.GetInt(Constants::Param::DICE), pathOf(pin->pinColor), param, currentObject(*pin));
}

void BoardView::MoveMent(PinView& pin, std::int32_t steps, const Path& path, const PvObject& param,
                         GameObject* squareLeft) {
    // A move past home is never sent; should one come, the piece stops at home.
    steps = std::min(steps, PinView::homePosition - pin.currentPositon);
    if (steps <= 0) {
        arrive(pin, param, squareLeft);
        return;
    }
    resetTimeScales();
    playEffect(&ui::SoundManager::pinMoveMusic);

    // The whole walk on one timeline, so that n squares take exactly n steps of time.
    engine::Weak<PinView> mover(pin);
    engine::Weak<BoardView> self(this);
    engine::Weak<GameObject> left(squareLeft);
    engine::Sequence walk = Tweens::sequence();
    for (std::int32_t k = 0; k < steps; ++k) {
        const double t0 = k * stepSeconds;
        const std::int32_t target = pin.currentPositon + 1 + k;
        const auto index = static_cast<std::size_t>(path[target]);
        if (index >= pathSquares.size() || !pathSquares[index]) break;
        if (k > 0)
            walk.insertCallback(t0, [] {
                resetTimeScales();
                playEffect(&ui::SoundManager::pinMoveMusic);
            });
        walk.insert(t0,
                    Tweens::move(pin.transform(), pathSquares[index]->transform().position(), stepSeconds));
        walk.insert(t0, Tweens::scale(pin.transform(), hopScale, hopSeconds));
        walk.insert(t0 + hopSeconds, Tweens::scale(pin.transform(), 1.0f, hopSeconds));
        walk.insertCallback(t0 + stepSeconds, [self, mover] {
            PinView* p = mover.get();
            if (!p) return;
            p->currentPositon += 1;
            if (BoardView* board = self.get()) board->pinStepped.raise(*p);
        });
    }
    walk.appendCallback([self, mover, param, left] {
        BoardView* board = self.get();
        PinView* p = mover.get();
        if (board && p) board->arrive(*p, param, left.get());
    });
}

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
                c->transform().setLocalScale(1.0f);
                p->transform().setLocalScale(1.0f);
                setAllPinInCenter(*c, square);
            }
            setAllPinInCenter(*p, left.get());
        },
        settleSeconds);
}

void BoardView::bitePin(const PvObject& param) {
    PinView* pin = GetPinById(param.GetInt(Constants::Param::BYTE_PIN));
    if (!pin || pin->id == 0 || pin->currentPositon < 0) return;
    playEffect(&ui::SoundManager::biteSoundMusic);
    ReverseMoveMent(*pin, pathOf(pin->pinColor));
}

void BoardView::ReverseMoveMent(PinView& pin, const Path& path) {
    if (pin.id == 0 || pin.currentPositon < 0) return;
    resetTimeScales();
    engine::Weak<PinView> piece(pin);
    engine::Weak<BoardView> self(this);
    auto intoYard = [piece, self] {
        PinView* p = piece.get();
        if (!p) return;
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
        if (k > 0) back.insertCallback(t0, [] { resetTimeScales(); });
        back.insert(
            t0, Tweens::move(pin.transform(), pathSquares[index]->transform().position(), backStepSeconds));
        back.insertCallback(t0 + backStepSeconds, [self, piece] {
            PinView* p = piece.get();
            if (!p) return;
            p->currentPositon -= 1;
            if (BoardView* board = self.get()) board->pinStepped.raise(*p);
        });
    }
    const double dropAt = from * backStepSeconds;
    if (from == 0)
        intoYard();
    else
        back.insertCallback(dropAt, intoYard);
    if (pin.hanger)
        back.insert(dropAt, Tweens::move(pin.transform(), pin.hanger->transform().position(), toYardSeconds));
}

void BoardView::pinClick(PinView& pin) {
    pinClicked.raise(pin);
}

} // namespace ludo::match
