/*
 * Connects callers to screens through one table that holds at most one callback per hook.
 * provide() writes an entry and returns a subscription that takes it out again; run() looks the
 * entry up and calls it, and a hook without a usable entry ends in a log line and, for some hooks,
 * a dialog. The two switch functions turn a hook into words, one set for the player and one for
 * the log. Table and counter are shared by all callers and carry no lock, so calls belong on one
 * thread.
 */
#include "lobby/ScreenHooks.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/Log.hpp"
#include "ui/MessageView.hpp"

namespace ludo::lobby {

namespace {

struct Slot {
    // Tells two providers of the same hook apart; the callbacks cannot do that, since two
    // std::function objects have no equality comparison.
    std::uint64_t id = 0;
    ScreenHooks::Action action;
};

// Built on the first call, so a provider that registers during static initialisation still finds a
// constructed table.
std::map<ScreenHook, Slot>& slots() {
    static std::map<ScreenHook, Slot> table;
    return table;
}

std::uint64_t nextId = 0;

} // namespace

// Suppose one screen provides a hook and gets id 1, then another gets id 2 for the same hook.
// Ending the first subscription finds id 2 in the slot and changes nothing; ending the second
// erases the slot, and the first action does not come back.
engine::Subscription ScreenHooks::provide(ScreenHook hook, Action action) {
    const std::uint64_t id = ++nextId;
    slots()[hook] = Slot{id, std::move(action)};
    return engine::Subscription([hook, id] {
        auto& table = slots();
        auto it = table.find(hook);
        // A later provider owns the slot now; leave it alone.
        if (it != table.end() && it->second.id == id) table.erase(it);
    });
}

bool ScreenHooks::provided(ScreenHook hook) {
    return slots().contains(hook);
}

bool ScreenHooks::run(ScreenHook hook, const std::string& argument, AskedBy asked) {
    auto it = slots().find(hook);
    // An entry with an empty function counts as missing here, because calling it would throw,
    // although provided() reports true for it.
    if (it == slots().end() || !it->second.action) {
        engine::Log::info("Screen missing: {}", nameOf(hook));
        // A button the player pressed: tell them, not only the log.
        if (const auto shown = playerName(hook);
            asked == AskedBy::player && !shown.empty() && ui::MessageView::instance)
            ui::MessageView::instance->show(std::string(shown) + " is coming soon");
        return false;
    }
    // A copy: the action may replace or remove its own hook.
    Action action = it->second.action;
    // Do not use the iterator from here on: the action may have erased the entry it points to.
    action(argument);
    return true;
}

// The phrase becomes the start of run()'s dialog text, as in "The store is coming soon". An empty
// result keeps the dialog away even when the player asked.
std::string_view ScreenHooks::playerName(ScreenHook hook) {
    switch (hook) {
    case ScreenHook::ProfileViewShow:
        return "Your profile";
    case ScreenHook::DailyBonusViewShow:
        return "The daily bonus";
    case ScreenHook::AddCashPanelShow:
        return "The store";
    case ScreenHook::LeaderBoardViewShow:
        return "The leaderboard";
    case ScreenHook::SettingViewShow:
        return "Settings";
    case ScreenHook::ForgatePasswordViewShow:
        return "Password help";
    case ScreenHook::DeviceShareViewShareSocialMedia:
        return "Sharing";
    case ScreenHook::LanguageViewShow:
        return "Languages";
    case ScreenHook::KycViewShow:
        return "Account checks";
    case ScreenHook::WithdrawViewShow:
        return "Withdrawals";
    case ScreenHook::SupportChatViewShow:
        return "Support chat";
    case ScreenHook::LogInPanelShow:
        return "Sign-in";
    case ScreenHook::ChangePasswordViewShow:
        return "Changing the password";
    default:
        // Not a button of the player's: the game carries on without it.
        return {};
    }
}

// Without a default case, a compiler that checks enum switches can point out a hook added without
// a name; the return after the switch covers values outside the enum.
std::string_view ScreenHooks::nameOf(ScreenHook hook) {
    switch (hook) {
    case ScreenHook::ProfileViewShow:
        return "ProfileView.show";
    case ScreenHook::ProfileViewHide:
        return "ProfileView.hide";
    case ScreenHook::DailyBonusViewShow:
        return "DailyBonusView.show";
    case ScreenHook::AddCashPanelShow:
        return "AddCashPanel.show";
    case ScreenHook::LeaderBoardViewShow:
        return "LeaderBoardView.show";
    case ScreenHook::SettingViewShow:
        return "SettingView.show";
    case ScreenHook::ForgatePasswordViewShow:
        return "ForgatePasswordView.show";
    case ScreenHook::AppSettingViewMinVersion:
        return "AppSettingView.showforMinVersion";
    case ScreenHook::AppSettingViewMinAndMaxVersion:
        return "AppSettingView.showforMinVersionAndMaxVersion";
    case ScreenHook::AppSettingViewMaintenance:
        return "AppSettingView.maintenance";
    case ScreenHook::RatingPopUpViewShow:
        return "RatingPopUpView.ShowRatingPopUp";
    case ScreenHook::RequirePlayerNotFoundViewShow:
        return "RequirePlayerNotFoundView.show";
    case ScreenHook::LocalPlayerForSingleViewShow:
        return "LocalPlayerForSingleView.show";
    case ScreenHook::DeviceShareViewShareSocialMedia:
        return "DeviceShareView.ShareSocialMedia";
    case ScreenHook::RewardVideoWidgetEnable:
        return "RewardVideo widget";
    case ScreenHook::FBControllerInit:
        return "FBController.init";
    case ScreenHook::FacebookLogout:
        return "FBController.logout";
    case ScreenHook::GoogleLogout:
        return "SGoogleLogin.logout";
    case ScreenHook::LanguageViewShow:
        return "LanguageView.show";
    case ScreenHook::KycViewShow:
        return "KycView.show";
    case ScreenHook::WithdrawViewShow:
        return "WithdrawView.show";
    case ScreenHook::SupportChatViewShow:
        return "SupportChatView.show";
    case ScreenHook::LogInPanelShow:
        return "LogInView.show";
    case ScreenHook::ChangePasswordViewShow:
        return "ChangePasswordView.show";
    }
    return "unknown screen";
}

} // namespace ludo::lobby
