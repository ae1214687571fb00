/*
 * Runs the coins button with two routines that hand over to each other. timer() counts down from
 * the stored start and at zero either starts the pulse or asks for an advert; shakeRewardVideo()
 * keeps the button pressable while a video is loaded, then locks it and starts the timer again. A
 * click stores a new start and restarts the timer, and the advert manager's loaded event restarts
 * the pulse. remainingTime links the two: the timer writes it and the pulse reads it.
 */
#include "lobby/rewardVideoOnLobbyView.hpp"

#include <algorithm>
#include <charconv>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/tween/TweenHandle.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "services/AdManager.hpp"
#include "session/GameUtil.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using LudoGame::Constants;
using services::AdManager;
using session::GameUtil;

rewardVideoOnLobbyView* rewardVideoOnLobbyView::instance = nullptr;

namespace {
constexpr float kPunch = 0.2f;
constexpr double kPunchSeconds = 2.0;
constexpr int kPunchVibrato = 3;
constexpr float kPunchElasticity = 0.5f;
constexpr double kPulsePause = 2.5;
} // namespace

rewardVideoOnLobbyView::rewardVideoOnLobbyView() {
    instance = this;
    // The text "1" shows the widget; any other text hides it.
    enableHook_ = ScreenHooks::provide(ScreenHook::RewardVideoWidgetEnable,
                                       [this](const std::string& on) { gameObject().setActive(on == "1"); });
}

rewardVideoOnLobbyView::~rewardVideoOnLobbyView() {
    if (instance == this) instance = nullptr;
}

// Part seconds are cut off and negative input counts as 0: 3725900 ms is 3725 s and reads
// "1:2:05".
std::string rewardVideoOnLobbyView::clockText(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    const std::int64_t s = seconds % 60;
    return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" +
           (s < 10 ? "0" : "") + std::to_string(s);
}

std::int64_t rewardVideoOnLobbyView::lastVideoStart(std::int64_t now) {
    const std::string text = engine::Prefs::instance().getString(Constants::PKeys::LAST_TIME_ONLOBBY, "0");
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12x" parses as 12 but is refused, because end stops
    // before the x. An empty text fails as well.
    if (ec != std::errc() || end != text.data() + text.size()) {
        engine::Log::warn("rewarded video: the stored start \"{}\" is no number; read as 0",
                          text.substr(0, 32));
        return 0;
    }
    // A start in the future (a clock set back) would lock the button for longer than a cool-down.
    return value > now ? 0 : value;
}

std::int64_t rewardVideoOnLobbyView::remainingAt(std::int64_t now) {
    // A start at 1000000 seen at 1060000 gives 1000000 + 180000 - 1060000 = 120000 ms left. A
    // long-past start would give a negative number and is raised to 0.
    return std::clamp<std::int64_t>(lastVideoStart(now) + kCoolDownMs - now, 0, kCoolDownMs);
}

bool rewardVideoOnLobbyView::videoLoaded() {
    return AdManager::instance && AdManager::instance->rewardAdLoaded;
}

void rewardVideoOnLobbyView::showBadge(bool on) {
    if (rewardText && rewardText->gameObject().parent()) rewardText->gameObject().parent()->setActive(on);
}

void rewardVideoOnLobbyView::start() {
    if (!wired_) {
        wired_ = true;
        if (getCoinsButton) click_ = getCoinsButton->onClick.add([this] { getCoinButtonClick(); });
        loaded_ = AdManager::OnRewardVideoLoaded.add([this] {
            // A video that loads while the widget is hidden is not lost: onEnable() looks at
            // videoLoaded() itself.
            if (!gameObject().activeInHierarchy()) return;
            if (videoLoaded())
                restartPulse();
            else if (getCoinsButton)
                getCoinsButton->transform().setLocalScale(1);
        });
    }
    callToTimer();
}

void rewardVideoOnLobbyView::onEnable() {
    if (getCoinsButton) engine::Tweens::kill(getCoinsButton->transform());
    callToTimer();
    showBadge(true);
    if (videoLoaded())
        restartPulse();
    else if (getCoinsButton)
        getCoinsButton->transform().setLocalScale(1);
}

void rewardVideoOnLobbyView::onDestroy() {
    loaded_.reset();
    if (instance == this) instance = nullptr;
}

void rewardVideoOnLobbyView::callToTimer() {
    if (!gameObject().activeInHierarchy()) return;
    if (timer_) stopRoutine(timer_);
    timer_ = startRoutine(timer());
}

void rewardVideoOnLobbyView::restartPulse() {
    if (!gameObject().activeInHierarchy()) return;
    if (pulse_) stopRoutine(pulse_);
    pulse_ = startRoutine(shakeRewardVideo());
}

engine::Routine rewardVideoOnLobbyView::timer() {
    const std::int64_t now = GameUtil::frameClockMilliSecond();
    // The stored start is read once per run; a click that changes it calls callToTimer(), which
    // begins a new run.
    const std::int64_t end = lastVideoStart(now) + kCoolDownMs;
    remainingTime = remainingAt(now);
    while (remainingTime > 0) {
        // Worked out from the clock at each tick rather than by subtracting the tick, so uneven
        // waits do not add up to an error.
        remainingTime = std::clamp<std::int64_t>(end - GameUtil::frameClockMilliSecond(), 0, kCoolDownMs);
        if (rewardText) rewardText->text = clockText(remainingTime);
        co_await engine::waitSeconds(kTickSeconds);
    }
    if (rewardText) rewardText->text.clear();
    showBadge(false);
    if (videoLoaded()) {
        restartPulse();
    } else {
        // Nothing to play yet: the loaded event will start the pulse when this request succeeds.
        if (AdManager::instance) AdManager::instance->RequestRewardAd();
        if (getCoinsButton) getCoinsButton->transform().setLocalScale(1);
    }
}

engine::Routine rewardVideoOnLobbyView::shakeRewardVideo() {
    while (videoLoaded() && remainingTime <= 0) {
        if (getCoinsButton) {
            getCoinsButton->setInteractable(true);
            // The tween may finish after the button is gone, so its callback holds a weak
            // reference.
            engine::Weak<engine::Button> button(getCoinsButton);
            (void)engine::Tweens::punchScale(getCoinsButton->transform(), {kPunch, kPunch, kPunch},
                                             kPunchSeconds, kPunchVibrato, kPunchElasticity)
                .onComplete([button] {
                    if (auto* b = button.get()) b->transform().setLocalScale(1);
                });
        }
        // The pause of 2.5 seconds outlasts the 2.0 seconds of the punch, which leaves a short
        // rest between pulses.
        co_await engine::waitRealtime(kPulsePause);
        co_await engine::nextFrame();
    }
    co_await engine::nextFrame();
    if (getCoinsButton) {
        // Also reached at once when a video loads during the cool-down; the button stays locked
        // and the timer takes over.
        getCoinsButton->setInteractable(false);
        getCoinsButton->transform().setLocalScale(1);
    }
    callToTimer();
}

void rewardVideoOnLobbyView::getCoinButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (!getCoinsButton || !getCoinsButton->interactable()) return;
    if (AdManager* ads = AdManager::instance) {
        // Clearing the flag makes videoLoaded() false, which ends the pulse loop at its next
        // check.
        ads->rewardAdLoaded = false;
        ads->ShowRewardAd();
    }
    getCoinsButton->setInteractable(false);
    showBadge(true);
    // Must be stored before callToTimer(), because timer() reads its start from here.
    engine::Prefs::instance().setString(Constants::PKeys::LAST_TIME_ONLOBBY,
                                        std::to_string(GameUtil::frameClockMilliSecond()));
    callToTimer();
}

} // namespace ludo::lobby
