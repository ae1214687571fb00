// LobbyView: the home screen of the lobby scene. Shows who is signed in, the balance and the
// connection light, and leads to the four ways to play and to the menu screens.
//
//   start: adverts, music, light, player texts, hub subscriptions (kept until the scene goes), the
//          game-settings fetch once per run (version and maintenance checks), the rating prompt.
//   events: login, sign-up, login error, logout, connection, profile push (with the pending
//           rewarded-video claim), daily bonus, bonus claim (coin animation), resume notice,
//           private-table join answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"
#include "lobby/ClickBindings.hpp"
#include "model/BonusResponce.hpp"
#include "model/GameSettingData.hpp"
#include "model/ReconnectGame.hpp"
#include "model/User.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace ludo::engine

namespace ludo::lobby {

class SelectionColor;

class LobbyView : public engine::Component {
public:
    /// The live lobby, or null; set when the component wakes, cleared when it is destroyed.
    static LobbyView* instance;

    static constexpr const char* connectionLostText = "Connection lost \n Please check your Connection";
    static constexpr const char* forcedUpdateText =
        "Your game is very old.\n Please update game for playing.";
    static constexpr const char* optionalUpdateText = "New update is available.\nUpdate your game.";
    static constexpr const char* maintenanceText = "Game is under maintenance\n try after sometime";
    static constexpr const char* defaultPicture = "Avtar/default-user";
    /// The connection light's sprites.
    static constexpr const char* lightGreen = "Ui/light-green";
    static constexpr const char* lightYellow = "Ui/light-yellow";
    static constexpr const char* lightRed = "Ui/light-red";

    LobbyView() = default;
    ~LobbyView() override;

    // Play mode chosen last; exactly one is set after any play button.
    bool onlineMultiPlayer = false;
    bool playWithComputer = false;
    bool playWithLocalFriend = false;
    bool playWithFriend = false;

    // Scene references.
    engine::GameObject* logInPanel = nullptr;  ///< none until the login screens exist
    engine::GameObject* signUpPanel = nullptr; ///< none until the login screens exist
    SelectionColor* selectColorAndPlayerPanel = nullptr;
    SelectionColor* PrivateTablePlayerSeclectPanel = nullptr;
    SelectionColor* withComputerPlayerSeclectPanel = nullptr;
    SelectionColor* localPlayerSeclectPanel = nullptr;
    engine::Text* fullName = nullptr;
    engine::Text* chips = nullptr;
    engine::Image* chipsImage = nullptr;
    engine::Image* onlineindigator = nullptr;
    engine::Image* profilImage = nullptr;
    engine::Button* logOutButton = nullptr;
    engine::GameObject* exitPanel = nullptr;
    engine::Template coinPrefeb;
    /// The scene binds the lobby's buttons here.
    ClickBindings clicks;

    Ludo::model::BonusResponce bonusResponce;
    Ludo::model::ReconnectGame reconnectGame;

    // Buttons.
    void playOnlineClick();
    void playWithFriendClick();
    void playWithComputerClick();
    void playNpassClick();
    void profileClick();
    void dailyBonusClick();
    void purchaseCoinClick();
    void leaderBoardClick();
    void settingClick();
    void forgatePassword();
    void logOutClick();
    void backButtonClick();
    void yesButtonClick();
    void noButtonClick();
    void closeButtonClick();

    /// Ten coins fly from under the lobby to the balance icon.
    void claimRewardCoinAnimation();
    /// Shows the login panel (or logs that it is missing).
    void showLogInPanel();

    /// Raised by the exit panel's yes button; the program ends its run loop on it.
    static inline engine::Event<> QuitRequested;

    /// A float in its plain decimal text form: 10 -> "10", 12.5 -> "12.5".
    static std::string plainDecimal(float value);

    /// Handles a game-settings answer (also the entry point of tests of the answer's rules).
    void onGameSettings(const std::optional<std::string>& body);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    enum class Light { green, yellow, red };
    void setLight(Light light);
    void refreshLight();
    static bool connected();
    static bool signedIn();
    /// The client's version as a number; none (and a log line) when it is not one.
    static std::optional<float> appVersion();
    /// Whether the operator's settings ask for a newer client than this one.
    static bool updateRequired();
    void showGuest(const char* name);
    void showUser();
    void showLogOutButton(bool on);
    void setPicture(const std::string& image);
    void showMessage(const std::string& text);
    void selectMode(bool& flag);
    /// The online and friends buttons: connection and maintenance checks, sign-in, then the panel.
    void openOnlinePanel(bool& mode, SelectionColor* panel);
    void registerPushToken(const Ludo::model::User& user);
    void forgetUser();

    void onLogIn(const net::PvObject& p);
    void onSignUp(const net::PvObject& p);
    void onProfile(const net::PvObject& p);
    void onReconnectGame(const net::PvObject& p);
    void onConnectionLost(const net::PvObject& p);
    void onLogInError(const net::PvObject& p);
    void onConnection(const net::PvObject& p);
    void onLogout(const net::PvObject& p);
    void onDailyBonus(const net::PvObject& p);
    void onPrivateJoin(const net::PvObject& p);
    void onBonusClaim(const net::PvObject& p);

    std::vector<engine::Subscription> hub_;
};

} // namespace ludo::lobby
