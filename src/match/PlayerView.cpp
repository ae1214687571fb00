/*
 * Takes a seat's dice from a tap to a shown face and animates its turn look. Online, diceTurnEvent
 * stores the number and opens the dice, OnDiceClick tells the server and starts rollStop with that
 * number, and pinTurnEvent does the same for rolls the server reports. Offline, OnDiceClick hands
 * the seat to onOfflineRoll, and rollStop calls onOfflineRollShown once the face is visible. The
 * methods share numberGot, which has to be set before stopDiceRoll, and the two dice objects, of
 * which showRolling shows one and rollStop the other. diceNumber draws from a bag and bends chance
 * around sixes.
 */
#include "match/PlayerView.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/ChatEmojiView.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

using LudoGame::Constants;

namespace {

const engine::Color availableMark = engine::Color::rgba8(48, 118, 12, 255);
const engine::Color missedMark = engine::Color::rgba8(118, 19, 12, 255);

void setActive(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

bool online() {
    return BoardView::instance && BoardView::instance->onlinePlayer;
}

// An empty name matches nobody, so a seat without a player is not taken for the user's own.
bool isSignedIn(const std::string& userName) {
    const auto& user = LudoGame::Application::user;
    return user && !userName.empty() && user->userName == userName;
}

} // namespace

void PlayerView::awake() {
    // Offline the local engine hands each seat its turn; a game-server dice turn must not reach it.
    const bool offline = BoardView::instance && BoardView::instance->offlineBoard;
    if (!offline)
        diceTurn_ =
            session::ServerManager::DiceTurnEventer.add([this](const PvObject& p) { diceTurnEvent(p); });
    // The counters start afresh with the bag: sequence counts the rolls given, continueNum the
    // sixes taken from the bag, numforsix the current run of sixes, refused ones included.
    fillDiceBag();
    continueNum = 0;
    sequence = 0;
    numforsix = 0;
    wireButtons();
}

// The dice-turn event is static and its handler captures this seat, so the subscription must not
// outlive it.
void PlayerView::onDestroy() {
    diceTurn_.reset();
}

// The active() checks make a repeated call harmless; a second subscription would run OnDiceClick
// or giftClick twice for one tap.
void PlayerView::wireButtons() {
    if (diseSpriteHolderr && !diceClick_.active())
        diceClick_ = diseSpriteHolderr->onClick.add([this] { OnDiceClick(); });
    if (gift && !giftClick_.active()) giftClick_ = gift->onClick.add([this] { giftClick(); });
}

void PlayerView::fillDiceBag() {
    numbers = {6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1};
}

void PlayerView::diceTurnEvent(const PvObject& param) {
    canDiceRoll = true;
    // Online the number arrives with the turn, before the tap, which lets OnDiceClick start the
    // roll stop without waiting for an answer.
    if (online()) numberGot = param.GetInt(Constants::Param::DICE);
}

void PlayerView::OnDiceClick() {
    if (!canDiceRoll) return;
    if (ui::SoundManager::instance) ui::SoundManager::instance->diceClickMusic();
    if (online()) {
        if (auto* hub = session::ServerManager::Instance) {
            PvObject param;
            param.PutUtfString(Constants::Param::ROOM_NAME,
                               engine::Prefs::instance().getString(Constants::PKeys::ROOM_NAME));
            hub->diceClick(param);
        }
        // Closed until the next dice turn, so a second tap sends no second request. showTurn comes
        // before the roll stop because both write the same dice image: called later, it could
        // cover the thrown face with the ready one.
        canDiceRoll = false;
        showTurn(true, false);
        showRolling();
        stopDiceRoll();
        return;
    }
    canDiceRoll = false;
    showTurn(true, false);
    showRolling();
    if (onOfflineRoll) onOfflineRoll(*this);
}

void PlayerView::pinTurnEvent(const PvObject& param) {
    numberGot = param.GetInt(Constants::Param::DICE);
    // The signed-in user's dice already spins from the tap, so it is not started over here.
    if (online() && !isSignedIn(param.GetPvObject("PLAYER").GetUtfString("userName"))) {
        // Somebody else rolled: their dice spins here before it shows the number.
        showRolling();
    }
    stopDiceRoll();
}

void PlayerView::pinTurnForTeamUP(std::int32_t face) {
    showRolling();
    numberGot = face;
    if (BoardView::instance) BoardView::instance->numberStepsToMove = face;
    stopDiceRoll();
}

void PlayerView::stopDiceRoll() {
    // The face is passed by value, so a later change of numberGot does not alter a roll stop
    // already under way.
    startRoutine(rollStop(numberGot));
}

engine::Routine PlayerView::rollStop(std::int32_t face) {
    // The board gets the number before the wait, and also when it is not a face.
    if (BoardView::instance) BoardView::instance->numberStepsToMove = face;
    // Not a face yet (the dice turn carried none): keep rolling until the number arrives.
    if (face < 1 || face > 6) co_return;
    if (numbreDiceHolder) numbreDiceHolder->sprite = numberDiceImages[static_cast<std::size_t>(face - 1)];
    co_await engine::waitSeconds(rollStopSeconds);
    // Hiding the rolling dice is also what ends the loop in tumble.
    setActive(rollingDiceAnim, false);
    if (numbreDiceHolder) {
        setActive(&numbreDiceHolder->gameObject(), true);
        // The dice lands: a little bounce on the thrown face.
        engine::Transform& t = numbreDiceHolder->gameObject().transform();
        // A bounce left from an earlier roll stop would go on writing the scale, so it is ended
        // before the new one sets 1.3.
        engine::Tweens::kill(t);
        t.localScale = {1.3f, 1.3f, 1.0f};
        engine::Tweens::scale(t, 1.0f, 0.15);
    }
    if (!online() && onOfflineRollShown) onOfflineRollShown(*this);
}

void PlayerView::showTurn(bool on, bool invite) {
    stopPulse();
    setActive(turnGlow, on);
    setActive(tapHint, on && invite);
    if (on && numbreDiceHolder && readyDiceImage) numbreDiceHolder->sprite = readyDiceImage;
    if (on && gameObject().activeInHierarchy()) pulse_ = startRoutine(turnPulse(invite));
}

// The routine can be cut off in mid-swell, so the halo and the dice are put back to their drawn
// size here.
void PlayerView::stopPulse() {
    if (pulse_) stopRoutine(pulse_);
    pulse_ = {};
    if (turnGlow) turnGlow->transform().localScale = {1, 1, 1};
    if (diseSpriteHolderr) diseSpriteHolderr->gameObject().transform().localScale = {1, 1, 1};
}

engine::Routine PlayerView::turnPulse(bool invite) {
    double t = 0;
    const engine::Vec3 hintAt = tapHint ? tapHint->transform().localPosition : engine::Vec3{};
    for (;;) {
        // 0 .. 1 .. 0 once per pulse; the halo never shrinks below its drawn size.
        const double phase = (1 - std::cos(2 * std::numbers::pi * t / pulseSeconds)) / 2;
        // With pulseSeconds at 0.8, t = 0.4 gives phase 1: the halo at 1.08, the dice at 1.1 and
        // the pointer 18 units up. At t = 0.8 all are back where they began.
        if (turnGlow) {
            const float s = 1.0f + 0.08f * static_cast<float>(phase);
            turnGlow->transform().localScale = {s, s, 1};
        }
        if (invite && diseSpriteHolderr) {
            const float s = 1.0f + 0.1f * static_cast<float>(phase);
            diseSpriteHolderr->gameObject().transform().localScale = {s, s, 1};
        }
        if (invite && tapHint)
            tapHint->transform().localPosition = {hintAt.x, hintAt.y + 18.0f * static_cast<float>(phase),
                                                  hintAt.z};
        // A decorative pulse: it steps at the decorative rate, by the time gathered since its last step.
        do {
            co_await engine::nextFrame();
            t += engine::Engine::instance().time().deltaTime;
        } while (!engine::Engine::instance().time().decorativeFrame);
    }
}

void PlayerView::showRolling() {
    if (numbreDiceHolder) setActive(&numbreDiceHolder->gameObject(), false);
    setActive(rollingDiceAnim, true);
    // Two tumble loops at once would both write the sprite, rotation and scale of the same dice.
    if (tumble_) stopRoutine(tumble_);
    tumble_ = {};
    if (gameObject().activeInHierarchy()) tumble_ = startRoutine(tumble());
}

// Draws from tumbleRandom_, not random_, so the animation does not disturb a dice sequence made
// repeatable with seedDice.
engine::Routine PlayerView::tumble() {
    auto* image = rollingDiceAnim ? rollingDiceAnim->getComponent<engine::Image>() : nullptr;
    std::uniform_int_distribution<std::size_t> face(0, numberDiceImages.size() - 1);
    std::uniform_real_distribution<float> turn(-40.0f, 40.0f);
    std::uniform_real_distribution<float> size(0.78f, 1.12f);
    // One past the last index, so the first face drawn never counts as a repeat. Later a repeat
    // moves on to the next face, index 5 wrapping to 0.
    std::size_t last = numberDiceImages.size();
    // Until the roll stops and the seat hides the rolling dice.
    while (rollingDiceAnim && rollingDiceAnim->activeSelf()) {
        std::size_t f = face(tumbleRandom_);
        if (f == last) f = (f + 1) % numberDiceImages.size();
        last = f;
        if (image && numberDiceImages[f]) image->sprite = numberDiceImages[f];
        engine::Transform& t = rollingDiceAnim->transform();
        t.localRotation = turn(tumbleRandom_);
        const float s = size(tumbleRandom_);
        t.localScale = {s, s, 1};
        co_await engine::waitSeconds(tumbleSeconds);
    }
    if (rollingDiceAnim) {
        rollingDiceAnim->transform().localRotation = 0;
        rollingDiceAnim->transform().localScale = {1, 1, 1};
    }
}

void PlayerView::showNoMove() {
    if (!noMovePanel) return;
    setActive(noMovePanel, true);
    // An older timer still running would hide the panel before the new second is over.
    if (noMove_) stopRoutine(noMove_);
    noMove_ = {};
    if (gameObject().activeInHierarchy()) noMove_ = startRoutine(hideNoMove());
}

engine::Routine PlayerView::hideNoMove() {
    co_await engine::waitSeconds(noMoveSeconds);
    setActive(noMovePanel, false);
}

void PlayerView::giftClick() {
    if (ChatEmojiView::instance) ChatEmojiView::instance->show(*this);
}

PinView* PlayerView::findPinViewByPinId(std::int32_t id) const {
    return BoardView::instance ? BoardView::instance->GetPinById(id) : nullptr;
}

// Values leave the bag as they are given, and an empty bag is refilled first. A refused six goes
// round the loop again; the run count stays above 2 until another value comes, so further sixes
// are refused too.
std::int32_t PlayerView::diceNumber() {
    for (;;) {
        if (numbers.empty()) fillDiceBag();
        std::uniform_int_distribution<std::size_t> pick(0, numbers.size() - 1);
        const std::size_t i = pick(random_);
        const std::int32_t value = numbers[i];
        if (value == 6) {
            ++numforsix;
            // A third six in a row is not given: draw again, the six stays in the bag.
            if (numforsix > 2) continue;
            ++continueNum;
            ++sequence;
            numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(i));
            return 6;
        }
        ++sequence;
        numforsix = 0;
        if (sequence == 3 && continueNum == 0) {
            // No six in the first two rolls: the third one is a six.
            numforsix = 1;
            // Neither the value drawn nor a six leaves the bag: after 4 and 2, a drawn 5 is
            // returned as 6 and ten values remain. The run count of 1 lets one more six follow
            // directly, not two.
            return 6;
        }
        numbers.erase(numbers.begin() + static_cast<std::ptrdiff_t>(i));
        return value;
    }
}

void PlayerView::resetSkipMarks() {
    for (engine::Image* mark : skipTrunImage)
        if (mark) mark->color = availableMark;
}

void PlayerView::markSkips(std::int32_t count) {
    // A negative count is raised to 0 before the cast, since as an unsigned size it would become
    // huge and colour every mark. A count above the number of marks stops at the last one.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), skipTrunImage.size());
    for (std::size_t i = 0; i < n; ++i)
        if (skipTrunImage[i]) skipTrunImage[i]->color = missedMark;
}

} // namespace ludo::match
