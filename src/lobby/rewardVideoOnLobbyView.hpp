// rewardVideoOnLobbyView: the lobby's free-coins button. It plays a rewarded video at most once every
// three minutes: a clock badge counts the cool-down down from the moment the last video started
// (stored, so it survives a restart), and once it is over and a video has loaded the button pulses.
// The credit itself is the advert manager's (it claims bonus 5 from the game server).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::engine {
class Button;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class rewardVideoOnLobbyView : public engine::Component {
public:
    static rewardVideoOnLobbyView* instance;
    /// The cool-down after a video starts, in milliseconds.
    static constexpr std::int64_t kCoolDownMs = 180000;
    /// Between two ticks of the clock, in seconds of game time.
    static constexpr double kTickSeconds = 0.95;

    rewardVideoOnLobbyView();
    ~rewardVideoOnLobbyView() override;

    engine::Button* getCoinsButton = nullptr;
    engine::Text* rewardText = nullptr; ///< the clock; its parent is the clock badge
    std::int64_t remainingTime = 0;     ///< milliseconds left of the cool-down

    void getCoinButtonClick();
    /// Starts the clock again (the running one stops first).
    void callToTimer();

    /// Milliseconds as the clock shows them: hours and minutes plain, seconds in two digits (0:2:05).
    static std::string clockText(std::int64_t ms);
    /// The stored start of the last video; a text that is no number, or a moment after `now`, is 0.
    static std::int64_t lastVideoStart(std::int64_t now);
    /// Time left of the cool-down at `now`, from 0 to the whole cool-down.
    static std::int64_t remainingAt(std::int64_t now);

protected:
    void start() override;
    void onEnable() override;
    void onDestroy() override;

private:
    engine::Routine timer();
    engine::Routine shakeRewardVideo();
    void restartPulse();
    void showBadge(bool on);
    static bool videoLoaded();

    bool wired_ = false;
    engine::RoutineHandle timer_;
    engine::RoutineHandle pulse_;
    engine::Subscription loaded_;
    engine::Subscription click_;
    engine::Subscription enableHook_;
};

} // namespace ludo::lobby
