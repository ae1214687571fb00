/*
 * Runs the lobby screen: shows connection and account state, opens panels for the buttons, and
 * turns server events into changes of that state. start() draws the current state, subscribes the
 * handlers to ServerManager's events and then replays notices that came too early; from there on
 * the event handlers, the button methods and update() do the work. Application::user is the shared
 * sign-in state: this code reads and clears it but does not fill it, so the handlers rely on the
 * hub for that. Many other screens are reached through ScreenHooks rather than by pointer.
 */
#include "lobby/LobbyView.hpp"

#include <charconv>
#include <system_error>
#include <utility>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/ScreenHooks.hpp"
#include "lobby/SelectionColor.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/PrivateJoinData.hpp"
#include "model/RecordCodec.hpp"
#include "model/Responce.hpp"
#include "model/User.hpp"
#include "services/AdManager.hpp"
#include "session/GameUtil.hpp"
#include "session/ServerManager.hpp"
#include "ui/LoaderView.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using engine::Prefs;
using LudoGame::Application;
using LudoGame::Constants;
using session::ServerManager;
namespace model = Ludo::model;

LobbyView* LobbyView::instance = nullptr;

namespace {

// Decodes by way of the object's text form; an empty optional means the payload does not fit T,
// and each handler decides what that implies.
template <class T> std::optional<T> read(const net::PvObject& p) {
    return model::RecordCodec::decode<T>(p.ToString());
}

void hideLoader() {
    if (ui::LoaderView::instance) ui::LoaderView::instance->hide();
}

void buttonSound() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

// Removes the token that onProfile() stored.
void forgetToken() {
    engine::ProtectedStore::instance().remove(Constants::PKeys::ACCESS_TOKEN);
}

constexpr int kCoins = 10;
// Identifies the rewarded video's claim in onBonusClaim(). onProfile() sends the same number, and
// the two must stay equal for the claim to be settled.
constexpr int kVideoBonusId = 5;
constexpr double kCoinStagger = 0.1;
constexpr double kCoinFlight = 0.5;

} // namespace

// Leaves the pointer alone if another lobby has already taken it over in awake().
LobbyView::~LobbyView() {
    if (instance == this) instance = nullptr;
}

// to_chars without a precision writes the shortest text that reads back as the same float,
// whatever the locale: 12.5 gives "12.5" and 0.1f gives "0.1". It adds no terminating zero, so the
// string is built from the range up to `end`.
std::string LobbyView::plainDecimal(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// True also implies that ServerManager::Instance is set, which onReconnectGame() relies on.
bool LobbyView::connected() {
    auto* hub = ServerManager::Instance;
    return hub && hub->pvs && hub->pvs->isConnected();
}

std::optional<float> LobbyView::appVersion() {
    if (!ServerManager::Instance) return std::nullopt;
    const std::string& text = ServerManager::Instance->version();
    float v = 0;
    // from_chars reads the number at the start and ignores what follows, so "1.2.3" gives 1.2.
    if (std::from_chars(text.data(), text.data() + text.size(), v).ec != std::errc()) {
        engine::Log::warn("App version \"{}\" is not a number; no version check", text);
        return std::nullopt;
    }
    return v;
}

// Missing settings or an unreadable version mean "no update", so the player is not held back by
// what is unknown. With minVersion 2.5, version 2.0 needs the update and 2.5 does not.
bool LobbyView::updateRequired() {
    const auto& settings = Application::gameSettingData;
    if (!settings) return false;
    const auto v = appVersion();
    return v && settings->data.minVersion > *v;
}

bool LobbyView::signedIn() {
    return Application::user.has_value();
}

void LobbyView::awake() {
    instance = this;
}

// --- start --------------------------------------------------------------------------------------------

void LobbyView::start() {
    if (auto* ads = services::AdManager::instance) {
        ads->RequestMiddleBanner();
        ads->hideBottomBanner();
        ads->RequestFullScreenAd();
    }
    if (ui::SoundManager::instance) ui::SoundManager::instance->backgroundMusic();
    refreshLight();
    // The account is kept outside this screen, so it can already be there when the lobby starts.
    if (signedIn())
        showUser();
    else
        showGuest("Guest");

    // Ties a member function to an event. The lambda holds a bare `this`, so its subscription is
    // kept in hub_ and must not outlive the lobby.
    auto on = [this](auto& event, void (LobbyView::*handler)(const net::PvObject&)) {
        hub_.push_back(event.add([this, handler](const net::PvObject& p) { (this->*handler)(p); }));
    };
    on(ServerManager::OnLogInEventer, &LobbyView::onLogIn);
    on(ServerManager::signUpEventer, &LobbyView::onSignUp);
    on(ServerManager::ProfileEventer, &LobbyView::onProfile);
    on(ServerManager::ReconnectGameEventer, &LobbyView::onReconnectGame);
    on(ServerManager::OnConnectionLostEventer, &LobbyView::onConnectionLost);
    on(ServerManager::OnLogInErrorEventer, &LobbyView::onLogInError);
    on(ServerManager::OnConnectionEventer, &LobbyView::onConnection);
    on(ServerManager::OnLogoutEventer, &LobbyView::onLogout);
    on(ServerManager::DailyBonusEventer, &LobbyView::onDailyBonus);
    on(ServerManager::PrivateJoinResponseEventer, &LobbyView::onPrivateJoin);
    on(ServerManager::BonusClaimResponseEventer, &LobbyView::onBonusClaim);
    // A resume notice that came before this screen was listening.
    if (auto pending = ServerManager::unheardReconnectGame) onReconnectGame(*pending);
    // An offer that came while the start-up screen was shown (the login by token).
    if (auto pending = ServerManager::unheardDailyBonus) onDailyBonus(*pending);

    Prefs& prefs = Prefs::instance();
    // Fetches while the flag is absent or "true"; onGameSettings() sets it to "false" once a body
    // that is not HTML has arrived.
    if (prefs.getString(Constants::PKeys::CallToAppSettingApi, "true") == "true") {
        if (auto* hub = ServerManager::Instance) {
            // The answer may come after the scene has changed, so the callback must not keep a
            // plain pointer to the lobby.
            engine::Weak<LobbyView> self(this);
            hub->wsGetQuill(Constants::SiteUrl::GAME_SETTING_URL(),
                            [self](const std::optional<std::string>& body) {
                                if (auto* lobby = self.get()) lobby->onGameSettings(body);
                            });
        }
    }

    ScreenHooks::run(ScreenHook::FBControllerInit);

    // At 3 or more the rating pop-up is asked for and the count starts again from 0; at 2 nothing
    // happens.
    if (prefs.getFloat(Constants::PKeys::RatingViewCounter, 0) >= 3) {
        ScreenHooks::run(ScreenHook::RatingPopUpViewShow);
        prefs.setFloat(Constants::PKeys::RatingViewCounter, 0);
    }
}

void LobbyView::onGameSettings(const std::optional<std::string>& body) {
    // An HTML page (a proxy's or the operator's error page) is no answer: fetched again next start.
    if (!body || body->find("<!") != std::string::npos) return;
    Prefs::instance().setString(Constants::PKeys::CallToAppSettingApi, "false");
    auto settings = model::RecordCodec::decode<model::GameSettingData>(*body);
    if (!settings) return;
    Application::gameSettingData = std::move(*settings);
    // The settings are already stored at this point, so openOnlinePanel() can apply them later
    // even when no notice is shown now.
    if (!connected() || !ServerManager::Instance) return;
    const auto version = appVersion();
    if (!version) return;
    const float v = *version;
    const model::Data& data = Application::gameSettingData->data;
    // With version 1.5, a minimum of 2 forces the update, a minimum of 1 with a maximum of 2 only
    // offers it, and a maximum of 1.5 shows nothing.
    if (data.minVersion > v)
        ScreenHooks::run(ScreenHook::AppSettingViewMinVersion, forcedUpdateText);
    else if (data.maxVersion > v && data.minVersion <= v)
        ScreenHooks::run(ScreenHook::AppSettingViewMinAndMaxVersion, optionalUpdateText);
}

// --- what the lobby shows -----------------------------------------------------------------------------

void LobbyView::setLight(Light light) {
    if (!onlineindigator) return;
    const char* sprite = light == Light::green ? lightGreen : light == Light::yellow ? lightYellow : lightRed;
    onlineindigator->sprite = engine::Resources::instance().sprite(sprite);
}

// Red is no connection, yellow a connection with nobody signed in, green both.
void LobbyView::refreshLight() {
    if (!connected())
        setLight(Light::red);
    else
        setLight(signedIn() ? Light::green : Light::yellow);
}

void LobbyView::showLogOutButton(bool on) {
    if (logOutButton) logOutButton->gameObject().setActive(on);
}

void LobbyView::setPicture(const std::string& image) {
    if (profilImage) session::GameUtil::loadProfile(image, profilImage);
}

// Changes only what is displayed; callers that end a session call forgetUser() themselves.
void LobbyView::showGuest(const char* name) {
    if (fullName) fullName->text = name;
    if (chips) chips->text = "0";
    showLogOutButton(false);
    if (profilImage) profilImage->sprite = engine::Resources::instance().sprite(defaultPicture);
}

void LobbyView::showUser() {
    // Needs a signed-in user, as the optional is dereferenced without a test; start() and
    // onProfile() check before calling.
    const model::User& user = *Application::user;
    showLogOutButton(true);
    if (fullName) fullName->text = user.fullName;
    if (chips) chips->text = plainDecimal(user.totalAmount);
    setPicture(user.image);
    ScreenHooks::run(ScreenHook::RewardVideoWidgetEnable, "1");
}

void LobbyView::showMessage(const std::string& text) {
    if (ui::MessageView::instance)
        ui::MessageView::instance->show(text);
    else
        engine::Log::info("Message dialog missing: {}", text);
}

void LobbyView::showLogInPanel() {
    if (logInPanel)
        logInPanel->setActive(true);
    else
        engine::Log::info("Screen missing: login panel");
}

void LobbyView::forgetUser() {
    Application::user.reset();
}

// --- buttons ------------------------------------------------------------------------------------------

void LobbyView::selectMode(bool& flag) {
    // `flag` refers to one of these four members, so it has to be set after the clearing; exactly
    // one mode is then on.
    onlineMultiPlayer = playWithComputer = playWithLocalFriend = playWithFriend = false;
    flag = true;
}

void LobbyView::playOnlineClick() {
    openOnlinePanel(onlineMultiPlayer, selectColorAndPlayerPanel);
}

void LobbyView::playWithFriendClick() {
    openOnlinePanel(playWithFriend, PrivateTablePlayerSeclectPanel);
}

// Checks connection, maintenance, version and sign-in in that order, and the first that fails
// shows its own notice and stops. `mode` is a reference to the member to switch on, and the first
// three refusals leave the earlier mode as it was.
void LobbyView::openOnlinePanel(bool& mode, SelectionColor* panel) {
    buttonSound();
    if (!connected()) {
        showMessage(connectionLostText);
        return;
    }
    const auto& settings = Application::gameSettingData;
    // Without settings, maintenance is unknown and does not block the player.
    if (settings && settings->data.maintenance) {
        ScreenHooks::run(ScreenHook::AppSettingViewMaintenance, settings->data.message.empty()
                                                                    ? std::string(maintenanceText)
                                                                    : settings->data.message);
        return;
    }
    // A client the operator no longer accepts never reaches a table: the update is all it offers.
    if (updateRequired()) {
        ScreenHooks::run(ScreenHook::AppSettingViewMinVersion, forcedUpdateText);
        return;
    }
    // Set ahead of the sign-in check, so the chosen mode is already recorded while the login panel
    // is open.
    selectMode(mode);
    if (!signedIn()) {
        showLogInPanel();
        return;
    }
    if (panel) panel->gameObject().setActive(true);
    // The game list is asked for only while none is held, so reopening the panel does not repeat
    // the request.
    if (!SelectionColor::gameListResponse && ServerManager::Instance)
        ServerManager::Instance->GameListRequest(net::PvObject());
}

void LobbyView::playWithComputerClick() {
    // Play against the computer needs neither connection nor account, so none of
    // openOnlinePanel()'s checks apply.
    selectMode(playWithComputer);
    buttonSound();
    if (withComputerPlayerSeclectPanel) withComputerPlayerSeclectPanel->gameObject().setActive(true);
}

void LobbyView::playNpassClick() {
    selectMode(playWithLocalFriend);
    buttonSound();
    if (localPlayerSeclectPanel) localPlayerSeclectPanel->gameObject().setActive(true);
}

void LobbyView::profileClick() {
    buttonSound();
    if (signedIn())
        ScreenHooks::run(ScreenHook::ProfileViewShow);
    else
        showLogInPanel();
}

void LobbyView::dailyBonusClick() {
    buttonSound();
    ScreenHooks::run(ScreenHook::DailyBonusViewShow);
}

void LobbyView::purchaseCoinClick() {
    buttonSound();
    if (!signedIn()) {
        showLogInPanel();
        return;
    }
    // When the hub does not report a cash game, a signed-in player's tap does nothing beyond the
    // sound.
    if (ServerManager::Instance && ServerManager::Instance->isCashGame())
        ScreenHooks::run(ScreenHook::AddCashPanelShow);
}

void LobbyView::leaderBoardClick() {
    buttonSound();
    if (signedIn())
        ScreenHooks::run(ScreenHook::LeaderBoardViewShow);
    else
        showLogInPanel();
}

void LobbyView::settingClick() {
    buttonSound();
    ScreenHooks::run(ScreenHook::SettingViewShow);
}

void LobbyView::forgatePassword() {
    ScreenHooks::run(ScreenHook::ForgatePasswordViewShow);
}

void LobbyView::logOutClick() {
    buttonSound();
    // The screen turns to guest at once instead of waiting for the server; onLogout() repeats this
    // when the logout event comes and also removes the stored token.
    forgetUser();
    showGuest("Guest");
    if (ServerManager::Instance) ServerManager::Instance->logout();
    ScreenHooks::run(ScreenHook::GoogleLogout);
    ScreenHooks::run(ScreenHook::FacebookLogout);
    showLogOutButton(false);
    ScreenHooks::run(ScreenHook::ProfileViewHide);
    setLight(connected() ? Light::yellow : Light::red);
}

void LobbyView::backButtonClick() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    if (exitPanel) exitPanel->setActive(true);
}

void LobbyView::yesButtonClick() {
    // Ending the program is left to whoever subscribed to QuitRequested.
    if (QuitRequested.hasHandlers())
        QuitRequested.raise();
    else
        engine::Log::info("Quit asked for; nothing in this build ends the program");
}

void LobbyView::noButtonClick() {
    if (exitPanel) exitPanel->setActive(false);
}

void LobbyView::closeButtonClick() {
    noButtonClick();
}

void LobbyView::update() {
    if (!engine::Engine::instance().backKeyDown()) return;
    // An open web page takes the back key itself.
    if (const auto& web = engine::Services::instance().webView; web && web->isOpen()) return;
    // Taking the Component base lets one test serve panels of different classes; a null panel
    // counts as closed.
    auto open = [](const engine::Component* c) { return c && c->gameObject().activeInHierarchy(); };
    // While one of these panels is open, the back key must not bring up the exit question over it.
    if (open(PrivateTableShareView::instance) || open(selectColorAndPlayerPanel) ||
        open(PrivateTablePlayerSeclectPanel) || open(withComputerPlayerSeclectPanel) ||
        open(localPlayerSeclectPanel))
        return;
    // A second back key closes the exit question again.
    if (exitPanel && exitPanel->activeInHierarchy()) {
        noButtonClick();
        return;
    }
    backButtonClick();
}

// --- coins --------------------------------------------------------------------------------------------

void LobbyView::claimRewardCoinAnimation() {
    if (!coinPrefeb || !chipsImage) return;
    // Coins are placed beside the lobby under its parent, or under the lobby itself when it has
    // none.
    engine::GameObject* parent = gameObject().parent() ? gameObject().parent() : &gameObject();
    // Read once, so all the coins fly to where the chips picture was when the animation began.
    const engine::Vec3 target = chipsImage->transform().position();
    // Counting from 1 delays the first coin too: it leaves at 0.1 s, the tenth at 1.0 s, and that
    // one lands at 1.5 s.
    for (int i = 1; i <= kCoins; ++i) {
        engine::GameObject& coin = engine::Engine::instance().instantiate(coinPrefeb, *parent);
        // A coin can be destroyed with its parent before it lands; the weak reference then makes
        // the callback do nothing.
        engine::Weak<engine::GameObject> weak(coin);
        (void)engine::Tweens::move(coin.transform(), target, kCoinFlight)
            .setDelay(i * kCoinStagger)
            .onComplete([weak] {
                if (auto* c = weak.get()) c->destroy();
            });
    }
}

// --- session events -----------------------------------------------------------------------------------

void LobbyView::registerPushToken(const model::User& user) {
    auto* hub = ServerManager::Instance;
    if (!hub) return;
    std::string token = Prefs::instance().getString(Constants::PKeys::Token);
    // Without a stored push token the word "empty" is sent in its place, so the request still goes
    // out.
    if (token.empty()) token = "empty";
    // The operator stores a device's push token only for the account whose access token comes with
    // it ("token" is already the push token), so nobody can take another player's offers.
    hub->wsPost(
        Constants::SiteUrl::FCM_URL(),
        {{Constants::Param::userNam, user.USERNAME}, {"token", token}, {"user.token", user.token}},
        [](const std::string&) {}, nullptr);
}

void LobbyView::onLogIn(const net::PvObject& p) {
    auto answer = read<model::Responce>(p);
    hideLoader();
    // Success changes only the light, the button and the panels here; name, chips and picture
    // follow from showUser() in onProfile().
    if (answer && answer->status) {
        setLight(Light::green);
        showLogOutButton(true);
        if (logInPanel) logInPanel->setActive(false);
        if (signUpPanel) signUpPanel->setActive(false);
        // The account is decoded from the same payload as the status, and is used here only to
        // register the push token.
        if (auto user = read<model::User>(p)) registerPushToken(*user);
        return;
    }
    // A refused or unreadable login leaves neither a stored token nor a user behind. An unreadable
    // one shows an empty message.
    forgetToken();
    forgetUser();
    showMessage(answer ? answer->message : std::string());
}

void LobbyView::onSignUp(const net::PvObject& p) {
    auto answer = read<model::Responce>(p);
    hideLoader();
    // Unlike a failed login, a failed sign-up leaves the stored token and the current user alone.
    if (!answer || !answer->status) {
        showMessage(answer ? answer->message : std::string());
        return;
    }
    gameObject().setActive(true);
    if (signUpPanel) signUpPanel->setActive(false);
    if (logInPanel) logInPanel->setActive(false);
    showLogOutButton(true);
    if (auto user = read<model::User>(p)) registerPushToken(*user);
}

void LobbyView::onLogInError(const net::PvObject&) {
    forgetToken();
    forgetUser();
    // No message is shown for this event; the lobby falls back to the guest look.
    showGuest("Guest43");
    setLight(connected() ? Light::yellow : Light::red);
}

void LobbyView::onLogout(const net::PvObject& p) {
    ScreenHooks::run(ScreenHook::RewardVideoWidgetEnable, "0");
    auto answer = read<model::Responce>(p);
    // The local session ends whatever the answer says, even if it cannot be read; only the message
    // depends on it.
    forgetToken();
    forgetUser();
    showGuest("Guest");
    setLight(connected() ? Light::yellow : Light::red);
    if (answer) showMessage(answer->message + "\n" + answer->reason);
}

void LobbyView::onConnection(const net::PvObject&) {
    // A new connection counts as not signed in until onLogIn() or onProfile() turns the light
    // green.
    setLight(Light::yellow);
}

void LobbyView::onConnectionLost(const net::PvObject&) {
    setLight(Light::red);
}

void LobbyView::onProfile(const net::PvObject&) {
    if (!Application::user) return; // the hub could not read the account; nothing to show
    // Written on each profile event, so the stored token follows the account's current one.
    engine::ProtectedStore::instance().set(Constants::PKeys::ACCESS_TOKEN, Application::user->token);
    showUser();
    refreshLight();
    // A watched video whose credit never came back: claim it again.
    if (Prefs::instance().getString(Constants::PKeys::RewardVideo, "False") == "True" &&
        ServerManager::Instance) {
        net::PvObject claim;
        claim.PutInt(Constants::Param::id, 5);
        ServerManager::Instance->BonusClaimRequest(claim);
    }
    engine::Services::instance().analytics->logLogin();
}

void LobbyView::onDailyBonus(const net::PvObject& p) {
    // Cleared even if the offer turns out to be unreadable, so a later lobby does not replay it.
    ServerManager::unheardDailyBonus.reset();
    auto offer = read<model::BonusResponce>(p);
    if (!offer) return;
    // Stored before the hook runs, because DailyBonusView::show() takes its copy of the offer from
    // here.
    bonusResponce = std::move(*offer);
    if (bonusResponce.dailyBonus) ScreenHooks::run(ScreenHook::DailyBonusViewShow, {}, AskedBy::game);
}

void LobbyView::onBonusClaim(const net::PvObject& p) {
    auto answer = read<model::Responce>(p);
    if (!answer || !answer->status) return;
    // Returning here leaves a pending video flag untouched, so onProfile() can claim it again
    // after the next login.
    if (!signedIn()) {
        showLogInPanel();
        return;
    }
    claimRewardCoinAnimation();
    // Only the video's own credit (id 5, or an answer that names no id) settles a pending video.
    if (!p.ContainsKey(Constants::Param::id) || p.GetInt(Constants::Param::id) == kVideoBonusId)
        Prefs::instance().setString(Constants::PKeys::RewardVideo, "False");
}

void LobbyView::onReconnectGame(const net::PvObject& p) {
    ServerManager::unheardReconnectGame.reset();
    auto notice = read<model::ReconnectGame>(p);
    if (!notice) return;
    reconnectGame = std::move(*notice);
    Prefs& prefs = Prefs::instance();
    // A running game comes before a private table's code. Only the first room is used, and its
    // name and the reconnect mark are written before the scene load is started.
    if (!reconnectGame.rooms.empty()) {
        prefs.setString(Constants::PKeys::ROOM_NAME, reconnectGame.rooms.front());
        prefs.setInt(Constants::PKeys::RECONNECT, 1);
        engine::Engine::instance().scenes().loadSceneAsync(Constants::Scene::BOARD_SCENE);
        return;
    }
    // With no room to return to, a stored code means a private table is still waiting, so the join
    // is sent again and onPrivateJoin() handles the answer.
    const std::string code = prefs.getString(Constants::PKeys::CODE);
    if (code.empty()) {
        if (PrivateTableShareView::instance) PrivateTableShareView::instance->hide();
        return;
    }
    // connected() has already tested ServerManager::Instance, so the call below needs no check of
    // its own. When offline the code is kept for a later notice.
    if (connected()) {
        net::PvObject param;
        param.PutUtfString(Constants::Param::CODE, code);
        ServerManager::Instance->PrivateJoinRequest(param);
    }
}

void LobbyView::onPrivateJoin(const net::PvObject& p) {
    auto answer = read<model::PrivateJoinData>(p);
    hideLoader();
    Prefs& prefs = Prefs::instance();
    if (!answer || !answer->status) {
        // Forgetting the code keeps the next reconnect notice from asking for the same table
        // again.
        prefs.setString(Constants::PKeys::CODE, "");
        if (PrivateTableShareView::instance) PrivateTableShareView::instance->hide();
        return;
    }
    // This is the code onReconnectGame() joins with after a lost connection.
    prefs.setString(Constants::PKeys::CODE, answer->CODE);
    prefs.setFloat(Constants::PKeys::ENTRY_AMOUNT, answer->GAME.minAmount);
    auto* view = PrivateTableShareView::instance;
    if (!view) return;
    // The creator is told apart by user name; anyone else, including a player with no account
    // loaded, gets the joiner's view.
    if (Application::user && Application::user->userName == answer->createdBy)
        view->showForCreatRoom();
    else
        view->showForJoinRoom();
}

} // namespace ludo::lobby
