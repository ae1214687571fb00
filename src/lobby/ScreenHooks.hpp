// ScreenHooks: the lobby's way to screens that live in other rooms and may not exist in this build
// yet (profile, daily bonus, add cash, leaderboard, settings, the update dialog, ...).
//
// A screen provides its operation when it is constructed and keeps the returned Subscription as a
// member, so the hook disappears with the screen. Callers run a hook by its name; when nobody
// provides it, one log line says which screen is missing and the caller carries on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.hpp"

namespace ludo::lobby {

enum class ScreenHook {
    ProfileViewShow,                 ///< ProfileView.show()
    ProfileViewHide,                 ///< ProfileView hidden (log out)
    DailyBonusViewShow,              ///< DailyBonusView.show()
    AddCashPanelShow,                ///< AddCashPanel.show()
    LeaderBoardViewShow,             ///< LeaderBoardView.show()
    SettingViewShow,                 ///< SettingView.show()
    ForgatePasswordViewShow,         ///< ForgatePasswordView.show()
    AppSettingViewMinVersion,        ///< AppSettingView.showforMinVersion(text)
    AppSettingViewMinAndMaxVersion,  ///< AppSettingView.showforMinVersionAndMaxVersion(text)
    AppSettingViewMaintenance,       ///< AppSettingView.maintenance(text)
    RatingPopUpViewShow,             ///< RatingPopUpView.ShowRatingPopUp()
    RequirePlayerNotFoundViewShow,   ///< RequirePlayerNotFoundView shown with a message
    LocalPlayerForSingleViewShow,    ///< LocalPlayerForSingleView.show()
    DeviceShareViewShareSocialMedia, ///< DeviceShareView.ShareSocialMedia(code)
    RewardVideoWidgetEnable,         ///< the lobby's rewarded-video offer, "1" on or "0" off
    FBControllerInit,                ///< a new Facebook login controller, initialised
    FacebookLogout,                  ///< sign out of Facebook
    GoogleLogout,                    ///< SGoogleLogin.logout()
    LanguageViewShow,                ///< LanguageView.show()
    KycViewShow,                     ///< the KYC screen, on the tab named by the argument
    WithdrawViewShow,                ///< WithdrawView.show()
    SupportChatViewShow,             ///< SupportChatView.show()
    LogInPanelShow,                  ///< the lobby's login panel
    ChangePasswordViewShow,          ///< ChangePasswordView.show()
};

/// Who wants the screen: the player (a button) is told when it is missing; the game (an offer that
/// arrived, a check at start) is not.
enum class AskedBy { player, game };

class ScreenHooks {
public:
    using Action = std::function<void(const std::string& argument)>;

    /// Makes `action` the hook's operation until the returned subscription is reset or destroyed.
    /// A later provider replaces an earlier one.
    [[nodiscard]] static engine::Subscription provide(ScreenHook hook, Action action);
    /// Whether someone provides the hook now.
    static bool provided(ScreenHook hook);
    /// Runs the hook with `argument`; false (and one log line) when nobody provides it. A screen the
    /// player opened by a button then also says so in the message dialog.
    static bool run(ScreenHook hook, const std::string& argument = {}, AskedBy asked = AskedBy::player);
    /// The screen as the player knows it, for hooks that a player's button runs; empty for the others.
    static std::string_view playerName(ScreenHook hook);
    /// The screen and operation a hook stands for, as log lines name it.
    static std::string_view nameOf(ScreenHook hook);
};

} // namespace ludo::lobby
