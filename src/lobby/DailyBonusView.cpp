/*
 * Shows the bonus offer held by the lobby and sends the claim for today's entry. show() rebuilds
 * the whole ladder from a fresh copy of the offer, picks the entry id to claim and subscribes to
 * claim answers. claimRewardClick() sends that id and marks a claim as pending, and
 * onClaimAnswer() either closes the pop-up or gives the button back. The pending flag and the
 * answer subscription end with hide() or onDisable().
 */
#include "lobby/DailyBonusView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/DailyBonusItemView.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "model/Responce.hpp"
#include "session/ServerManager.hpp"
#include "ui/MessageView.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using LudoGame::Constants;
using session::ServerManager;

DailyBonusView* DailyBonusView::instance = nullptr;

DailyBonusView::DailyBonusView() {
    instance = this;
    showHook_ = ScreenHooks::provide(ScreenHook::DailyBonusViewShow, [this](const std::string&) { show(); });
}

DailyBonusView::~DailyBonusView() {
    // A view built later may already have taken over the pointer, so only the current holder
    // clears it.
    if (instance == this) instance = nullptr;
}

int DailyBonusView::dayOf(const std::string& name) {
    // The length must be exactly five: "Day 3" gives 3, while "Day 10" gives 0 instead of being
    // read as day 1.
    if (name.size() != 5 || name.compare(0, 4, "Day ") != 0) return 0;
    const char d = name[4];
    return d >= '1' && d <= '7' ? d - '0' : 0;
}

void DailyBonusView::awake() {
    wire();
}

void DailyBonusView::wire() {
    // Both awake() and show() call this, so the guard keeps a click from running twice. It also
    // keeps the template from being read again after show() has written a day into the label.
    if (wired_) return;
    wired_ = true;
    if (dayText) dayTextTemplate_ = dayText->text;
    if (claimReward) wiring_.push_back(claimReward->onClick.add([this] { claimRewardClick(); }));
    if (closeButton)
        wiring_.push_back(closeButton->onClick.add([this] {
            if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
            hide();
        }));
}

void DailyBonusView::show() {
    engine::Engine::resetTimeScales();
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    wire();
    if (popUp) ui::PopupAnimation::popIn(*popUp);

    bonusResponce = LobbyView::instance ? LobbyView::instance->bonusResponce : Ludo::model::BonusResponce{};
    // Clean items first: yesterday's lit day must not stay lit next to today's.
    for (DailyBonusItemView* item : dailyBonusItemView) {
        if (!item) continue;
        if (item->chipsText) {
            item->chipsText->text.clear();
            item->chipsText->color = item->normalTextColor;
        }
        if (item->dailyBonusPanel) item->dailyBonusPanel->color = item->normalColor;
    }
    if (dayText) dayText->text = dayTextTemplate_;

    // Days past the ladder light its last item: day 9 gives today = 7, and the label then reads
    // "Day 9". A day below 1 matches no entry, so nothing can be claimed.
    const int today = bonusResponce.day >= kDays ? kDays : bonusResponce.day;
    std::array<bool, kDays> filled{};
    bool haveToday = false;
    for (const auto& entry : bonusResponce.list) {
        const int n = dayOf(entry.name);
        // Not a day of the ladder, or a second entry for a day already shown: not ours to show.
        if (n == 0 || filled[n - 1]) continue;
        // Days are 1 to 7 and the arrays start at 0. The first entry for a day wins, so a
        // duplicate changes neither the amount nor the id.
        filled[n - 1] = true;
        DailyBonusItemView* item = dailyBonusItemView[n - 1];
        if (item && item->chipsText) item->chipsText->text = "+" + LobbyView::plainDecimal(entry.cash);
        if (n != today) continue;
        id = entry.id;
        haveToday = true;
        if (item && item->dailyBonusPanel) item->dailyBonusPanel->color = engine::Color::white();
        if (item && item->chipsText) item->chipsText->color = item->todayTextColor;
        if (bonusResponce.day >= kDays && dayText) dayText->text = "Day " + std::to_string(bonusResponce.day);
    }
    if (!haveToday) {
        // Nothing to claim today: an id from an older offer must not go out.
        id = 0;
        engine::Log::info("DailyBonusView: the offer has no entry for day {}; nothing to claim",
                          bonusResponce.day);
    }
    claimPending_ = false;
    if (claimReward) claimReward->setInteractable(haveToday);
    // Showing the pop-up again while it is open keeps the existing subscription, so one answer is
    // not handled twice.
    if (!answer_.active())
        answer_ = ServerManager::BonusClaimResponseEventer.add(
            [this](const net::PvObject& p) { onClaimAnswer(p); });
}

void DailyBonusView::hide() {
    engine::Engine::resetTimeScales();
    // Dropped before the closing animation starts, so an answer that comes during it is not
    // handled here.
    answer_.reset();
    claimPending_ = false;
    if (popUp)
        ui::PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

void DailyBonusView::onDisable() {
    answer_.reset();
    claimPending_ = false;
}

void DailyBonusView::claimRewardClick() {
    if (!claimReward || !claimReward->interactable()) return;
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    // Disabled before sending, so a second click cannot send the same claim again; a refusal in
    // onClaimAnswer() enables it again.
    claimReward->setInteractable(false);
    claimPending_ = true;
    net::PvObject param;
    param.PutInt(Constants::Param::id, id);
    if (ServerManager::Instance) ServerManager::Instance->BonusClaimRequest(std::move(param));
}

void DailyBonusView::onClaimAnswer(const net::PvObject& p) {
    // Another claim's answer (the rewarded video's) is none of this pop-up's business.
    if (!claimPending_) return;
    // An answer without an id is accepted as ours. With id 12 pending, an answer for 15 is skipped
    // and the wait goes on.
    if (p.ContainsKey(Constants::Param::id) && p.GetInt(Constants::Param::id) != id) return;
    claimPending_ = false;
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(p.ToString());
    if (answer && answer->status) {
        hide();
        return;
    }
    // Reached on a refusal and also on an answer that cannot be decoded, which has an empty
    // message.
    if (claimReward) claimReward->setInteractable(true);
    const std::string message = answer ? answer->message : std::string();
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(message);
    else
        engine::Log::info("Message dialog missing: {}", message);
}

} // namespace ludo::lobby
