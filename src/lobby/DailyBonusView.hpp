// DailyBonusView: the daily bonus pop-up: the seven days of the ladder with their amounts, today's
// day lit, and the claim of today's bonus through the game server.
//
// Each show starts from clean items, so a day change within one run never leaves two days lit. Item N
// shows the offer's "Day N" entry whatever the list's order; with no entry for today the claim button
// stays disabled. While shown the pop-up acts only on the answer to its own claim; the coins fly from
// the lobby's own claim handler, once per claim.
#pragma once

#include <array>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "model/BonusResponce.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class DailyBonusItemView;

class DailyBonusView : public engine::Component {
public:
    static DailyBonusView* instance;
    static constexpr int kDays = 7;

    DailyBonusView();
    ~DailyBonusView() override;

    Ludo::model::BonusResponce bonusResponce;
    std::array<DailyBonusItemView*, kDays> dailyBonusItemView{};
    engine::Button* claimReward = nullptr;
    engine::Button* closeButton = nullptr;
    int id = 0;
    engine::Text* dayText = nullptr;
    engine::GameObject* popUp = nullptr;

    void show();
    void hide();
    void claimRewardClick();

    /// The day number N of an entry named "Day N" (1 to 7), or 0.
    static int dayOf(const std::string& name);

protected:
    void awake() override;
    void onDisable() override;

private:
    void wire();
    void onClaimAnswer(const net::PvObject& p);

    bool wired_ = false;
    bool claimPending_ = false;
    std::string dayTextTemplate_;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription answer_;
    engine::Subscription showHook_;
};

} // namespace ludo::lobby
