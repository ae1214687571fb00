/*
 * Joins the screens to the game server and the HTTP API: they call its request methods and listen
 * to its events. The first instance claims Instance; a later one destroys itself in start().
 * Init() copies the chosen server's address, creates the connection, registers the handlers and
 * only then connects, and a loss leads through reConnection() back to startConnection(). Incoming
 * messages reach OnResponse(), which finds their route, updates shared state and raises the
 * matching event. General game requests pass through send(), while HTTP calls go to api_, which
 * update() pumps.
 */
#include "session/ServerManager.hpp"

#include <cmath>

#include <algorithm>
#include <array>
#include <cctype>

#include <boost/json/serialize.hpp>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/storage/ProtectedStore.hpp"
#include "engine/ui/Image.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "model/RecordCodec.hpp"
#include "model/User.hpp"
#include "net/WireTrace.hpp"

namespace ludo::session {

using engine::Log;
using LudoGame::Constants;

ServerManager* ServerManager::Instance = nullptr;

namespace {

// Held in a function-local static, so the value is constructed on first use and does not depend on
// the initialisation order of other files. An empty optional means configure() has not run or was
// undone.
std::optional<DeploymentSettings>& configuredSettings() {
    static std::optional<DeploymentSettings> settings;
    return settings;
}

// An empty text counts as blank too, since all_of is true for an empty range. The cast is needed
// because isspace is undefined for negative char values.
bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A message's parameters as a log line may show them: every credential masked.
std::string maskedText(std::string_view command, const net::PvObject& param) {
    return boost::json::serialize(net::WireTrace::masked(command, param.toJson()));
}

// The routes store 1 on UPDATE_PLAYER_EVENT and 0 on GAME_EXIT, so the preference follows the last
// of the two that arrived.
void storeOnlinePlayer(int value) {
    engine::Prefs::instance().setInt(Constants::PKeys::ONLINE_PLAYER, value);
}

} // namespace

// One entry of the router: the command text, the hub state it changes first, the event it raises.
struct ServerManager::Route {
    std::string_view command;
    // A plain function pointer, so the table's lambdas cannot capture a hub; they can reach only
    // static or global state. Null when the message changes nothing before its event.
    void (*before)(const PvObject& param);
    // OnResponse() dereferences this without a test, so every table entry must name an event.
    const engine::Event<const PvObject&>* event;
};

// Scans the table from the top and returns the first match, or null for an unknown command. A
// second entry with the same command would never be reached. The table is static, so the returned
// pointer stays valid after the call.
const ServerManager::Route* ServerManager::findRoute(std::string_view command) {
    using R = Constants::Request;
    // The size must be kept in step with the list. Too many entries do not compile, but too few
    // leave trailing slots with an empty command and a null event.
    static const std::array<Route, 27> routes{{
        {R::PROFILE_EVENT,
         [](const PvObject& p) {
             // The signed-in account as the server sees it now, whoever is listening.
             if (auto user = Ludo::model::RecordCodec::decode<Ludo::model::User>(p.ToString()))
                 LudoGame::Application::user = std::move(*user);
             else
                 Log::warn("PROFILE_EVENT did not hold an account record; the user is unchanged");
         },
         &ProfileEventer},
        {R::ForgetPasswordRequest, nullptr, &forgatePasswordEventer},
        {R::PasswordChangeRequest, nullptr, &PasswordChangeResponseEventer},
        {R::ProfileUpdateRequest, nullptr, &ProfileUpdateResponseEventer},
        {R::GameListRequest, nullptr, &GameListResponseEventer},
        {R::JoinRoomRequest, nullptr, &JoinRoomEventer},
        {R::PrivateCreateRequest, nullptr, &PrivateCreateResponseEventer},
        {R::PrivateJoinRequest, nullptr, &PrivateJoinResponseEventer},
        {R::PrivateUnJoinRequest, nullptr, &PrivateUnJoinResponseEventer},
        {R::PrivateStartRequest, nullptr, &PrivateStartResponseEventer},
        {R::PrivatePlayerListEvent, nullptr, &PrivatePlayerListEventer},
        {R::CodeExpired, nullptr, &CodeExpiredEventer},
        {R::INIT_GAME_STATE, nullptr, &InitGameEventer},
        {R::GAME_WAITING_STATE, nullptr, &GameWaitingEventer},
        {R::PLAYER_WAITING_STATE, nullptr, &PlayerWaitingStateEventer},
        {R::UPDATE_PLAYER_EVENT, [](const PvObject&) { storeOnlinePlayer(1); }, &UpdatePlayerEventer},
        {R::DICE_TURN_EVENT, nullptr, &DiceTurnEventer},
        {R::PIN_TURN_EVENT, nullptr, &PinTrunEventer},
        {R::PinClickRequest, nullptr, &pinClickEventer},
        {R::WINNER_EVENT, nullptr, &WinnerEventer},
        {R::GAME_EXIT, [](const PvObject&) { storeOnlinePlayer(0); }, &GameExitEventer},
        {R::ReconnectGameEvent, [](const PvObject& p) { unheardReconnectGame = p; }, &ReconnectGameEventer},
        {R::ChatRequest, nullptr, &ChatRequestResponseEventer},
        {R::DailyBonusEvent, [](const PvObject& p) { unheardDailyBonus = p; }, &DailyBonusEventer},
        {R::BonusClaimRequest, nullptr, &BonusClaimResponseEventer},
        {R::SupportChatFetchRequest, nullptr, &OnSupportChatFetchRequest},
        {R::SupportChatPushRequest, nullptr, &OnSupportChatPushRequest},
    }};
    for (const Route& r : routes)
        if (r.command == command) return &r; // exact and case-sensitive on purpose
    return nullptr;
}

// --- configuration and lifetime -------------------------------------------------------------------

void ServerManager::configure(DeploymentSettings settings) {
    // Each hub copies these settings in its constructor, so this has to run before the hub is
    // created; a later call reaches only hubs made after it.
    configuredSettings() = std::move(settings);
    // Records decoded anywhere in the client report their dropped members through the platform log.
    Ludo::model::RecordCodec::setLogHook([](std::string_view line) { engine::Log::warn("{}", line); });
}

bool ServerManager::configured() {
    return configuredSettings().has_value();
}

void ServerManager::resetConfiguration() {
    // A living hub keeps its own copy and goes on working; only the next one starts without
    // settings. The log hook set by configure() stays installed.
    configuredSettings().reset();
}

ServerManager::ServerManager() {
    if (configuredSettings()) {
        settings_ = *configuredSettings();
    } else {
        Log::error("ServerManager: no deployment settings were configured; the API cannot be reached");
    }
    apiBaseUrl = settings_.api_base_url;
    apiBaseUrlForLudoQuill = settings_.api_base_url_quill;
    authorizationToken = settings_.authorization_token;
    secretKey = settings_.request_hash_key;
    cashGame = settings_.cash_game;

    // Built before the duplicate test, so that even a duplicate has a non-null api_: the HTTP
    // methods below use it without checking.
    api_ = std::make_unique<ApiClient>(ApiSettings{settings_.api_base_url, settings_.api_base_url_quill,
                                                   settings_.authorization_token, settings_.request_hash_key,
                                                   settings_.pinned_public_key, settings_.ca_file});
    if (Instance) {
        // The run has its hub already; this one removes itself once it starts.
        duplicate_ = true;
        return;
    }
    Instance = this;
    if (engine::Engine::exists()) engine::Engine::instance().dontDestroyOnLoad(gameObject());

    // The endpoint table is built once per run, from the addresses of the first hub.
    Constants::SiteUrl::init(
        {settings_.api_base_url, settings_.api_base_url_quill, settings_.api_key, settings_.store_url});

    // A function rather than a value, so the token is read from the store when it is asked for.
    // One saved or removed after construction is therefore seen; a missing one becomes an empty
    // text.
    api_->setAccessTokenSource([] {
        return engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN).value_or(std::string());
    });
    // UploadFileByte() takes no callback, so this hook is how its outcome reaches listeners. It
    // captures nothing because the event does not belong to one instance.
    api_->setUploadImageDone([](const std::string& msg) { raise(UploadImageDoneEventer, msg); });
}

ServerManager::~ServerManager() {
    if (Instance == this) {
        Instance = nullptr;
        unheardDailyBonus.reset(); // an offer belongs to the session it came in
    }
    // The connection first: it tells its dispatcher to let go of it.
    pvs.reset();
}

// A duplicate leaves before touching the screen or log settings, which belong to the first hub. It
// destroys its whole game object, so other components on that object go with it.
void ServerManager::start() {
    if (duplicate_) {
        gameObject().destroy();
        return;
    }
    auto& services = engine::Services::instance();
    services.screen->setBackgroundMode(engine::BackgroundMode::KeepRunning);
    applyReporter();
    services.screen->setSleepTimeout(engine::SleepTimeout::NeverSleep);
}

// A duplicate must stay out here as well: with its own reporter it could switch the shared log
// against the first hub's choice.
void ServerManager::update() {
    if (duplicate_) return;
    applyReporter();
    api_->pump();
}

// The test for a duplicate comes first, because its removal would otherwise give the sleep timeout
// back to the system while the real hub is still running.
void ServerManager::onDestroy() {
    if (duplicate_) return;
    engine::Services::instance().screen->setSleepTimeout(engine::SleepTimeout::SystemSetting);
    if (Instance == this) Instance = nullptr;
}

void ServerManager::onDisable() {
    // Deactivation stopped the routines; a later loss must be able to start a new reconnect.
    reconnect_ = {};
}

// Makes logging follow the viewer object: on while it exists and is active in the hierarchy, off
// otherwise, including when no reporter is set. Polling from update() catches a viewer that is
// shown, hidden or destroyed without notice.
void ServerManager::applyReporter() {
    const engine::GameObject* viewer = reporter.get();
    const bool on = viewer && viewer->activeInHierarchy();
    // Log::setEnabled() is called only on a change, so a setting made elsewhere holds until the
    // viewer's state next flips.
    if (logSwitch_ == on) return;
    logSwitch_ = on;
    Log::setEnabled(on);
}

// --- session lifecycle ----------------------------------------------------------------------------

void ServerManager::Init() {
    Log::info("Init called");
    // A second connection would replace the first and lose its registered handlers. The test also
    // makes Init() repeatable: when no server was chosen pvs stays null, so a later call can still
    // succeed.
    if (pvs) {
        Log::warn("ServerManager: Init called again; the connection is already made");
        return;
    }
    const auto& server = LudoGame::Application::server;
    if (!server) {
        Log::error("ServerManager: Init without a chosen game server; no connection is made");
        return;
    }
    host = server->host;
    tcpPort = server->tcp;
    wsPort = server->ws;
    wssPort = server->wss;
    PORT = server->tcp;
    pvs = std::make_unique<PvServer>(true, true, settings_.game_key);
    // Reads the current limits and changes one member, so the others keep the values PvServer gave
    // them.
    auto limits = pvs->limits();
    limits.maxMessageBytes = settings_.max_message_bytes;
    pvs->setLimits(limits);
    // Handlers go in before startConnection(), so that the first connection report already finds
    // them.
    eventAdd();
    pvs->enablePingPong(true, kPingInterval, kPingQueueSize);
    startConnection();
}

void ServerManager::eventAdd() {
    if (!pvs) return;
    // Callbacks hold the hub weakly: the connection may report after the hub went away.
    engine::Weak<ServerManager> self(this);
    // Turns a member function into a callback. Each callback holds its own copy of the weak
    // reference and looks the hub up again per event; once the hub is gone the event is dropped.
    auto bind = [self](void (ServerManager::*handler)(const PvEvent&)) {
        return [self, handler](const PvEvent& e) {
            if (auto* hub = self.get()) (hub->*handler)(e);
        };
    };
    pvs->addEvent(PvEvent::CONNECTION, bind(&ServerManager::OnConnection));
    pvs->addEvent(PvEvent::CONNECTION_LOST, bind(&ServerManager::OnConnectionLost));
    pvs->addEvent(PvEvent::CONNECTION_RETRY, bind(&ServerManager::OnConnectionRetry));
    pvs->addEvent(PvEvent::CONNECTION_RESUME, bind(&ServerManager::OnConnectionResume));
    pvs->addEvent(PvEvent::LOGIN, bind(&ServerManager::OnLogin));
    pvs->addEvent(PvEvent::LOGIN_ERROR, bind(&ServerManager::OnLoginError));
    pvs->addEvent(PvEvent::LOGOUT, bind(&ServerManager::OnLogout));
    pvs->addEvent(PvEvent::REGISTER, bind(&ServerManager::OnRegister));
    pvs->addEvent(PvEvent::REGISTER_ERROR, bind(&ServerManager::OnRegisterError));
    pvs->addEvent(PvEvent::PING_PONG, bind(&ServerManager::OnPingPong));
    pvs->addEvent(PvEvent::ROOM_JOIN, bind(&ServerManager::OnRoomJoin));
    pvs->addEvent(PvEvent::ROOM_LEAVE, bind(&ServerManager::OnRoomLeave));
    pvs->addEvent(PvEvent::RESPONSE, bind(&ServerManager::OnResponse));
}

void ServerManager::startConnection() {
    (void)startRoutine(connectionRoutine());
}

// Reads host, PORT and pvs when it runs, so a reconnect uses the values of that moment. The
// co_await at the end also makes this function a coroutine; without one it would not be a valid
// Routine.
engine::Routine ServerManager::connectionRoutine() {
    Log::info("Host={}  port={}", host, PORT);
    if (pvs) pvs->Connect(host, PORT);
    co_await engine::nextFrame();
}

// Losses in a row lead to one attempt: if a second arrives while reconnect_ is still set, it
// returns here and the wait already running serves both.
void ServerManager::reConnection() {
    // One wait at a time: a loss reported while a reconnect is pending joins that reconnect.
    if (reconnect_) return;
    reconnect_ = startRoutine(reconnectRoutine());
}

engine::Routine ServerManager::reconnectRoutine() {
    // Real time, so that a paused game (time scale 0) still gets its connection back.
    co_await engine::waitRealtime(waitForReconnectSecond);
    // Cleared before the attempt, not after it. If that attempt fails and reports another loss,
    // reConnection() must find no pending routine, or it would return early and retries would end.
    reconnect_ = {};
    startConnection();
}

void ServerManager::OnConnection(const PvEvent& e) {
    raise(OnConnectionEventer, e.Data());
    const auto token = engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN);
    // A stored token signs the player in again after each connection, including a reconnect. It
    // travels in the user name field with an empty password. Without a usable token the connection
    // stays open and no login is sent.
    if (token && !blank(*token) && pvs) {
        login(Constants::Lobby::LUDO_LOBBY, *token, "");
        Log::info("LogIn by Token");
    }
    // Puts the delay back to its normal length after a successful connection, in case it was
    // changed while the client was offline.
    waitForReconnectSecond = kReconnectSeconds;
}

// Listeners hear of the loss before the wait begins, so a screen can react at once rather than
// after the reconnect delay.
void ServerManager::OnConnectionLost(const PvEvent& e) {
    Log::info("OnConnectionLost {}", maskedText(e.Command, e.Data()));
    raise(OnConnectionLostEventer, e.Data());
    reConnection();
}

void ServerManager::OnConnectionRetry(const PvEvent&) {
    Log::info("OnConnectionRetry");
}

void ServerManager::OnConnectionResume(const PvEvent&) {
    Log::info("OnConnectionResume");
}

void ServerManager::OnLogin(const PvEvent& e) {
    Log::info("OnLogin");
    raise(OnLogInEventer, e.Data());
}

void ServerManager::OnLoginError(const PvEvent& e) {
    Log::info("OnLoginError");
    // Cleared before anyone hears of it, so no later connection logs in with a rejected token.
    if (!engine::ProtectedStore::instance().remove(Constants::PKeys::ACCESS_TOKEN))
        Log::error("ServerManager: the rejected access token could not be removed from the store");
    // A refused login raises both events. Listeners of OnLogInEventer therefore get successes and
    // failures alike and must tell them apart by the data, while OnLogInErrorEventer carries
    // failures only.
    raise(OnLogInEventer, e.Data());
    raise(OnLogInErrorEventer, e.Data());
}

void ServerManager::OnLogout(const PvEvent& e) {
    Log::info("OnLogout");
    raise(OnLogoutEventer, e.Data());
}

void ServerManager::OnRegister(const PvEvent& e) {
    Log::info("OnRegister");
    raise(signUpEventer, e.Data());
}

// Shares signUpEventer with OnRegister(), so a listener has to read the outcome from the data.
void ServerManager::OnRegisterError(const PvEvent& e) {
    Log::info("OnRegisterError");
    raise(signUpEventer, e.Data());
}

void ServerManager::OnRoomJoin(const PvEvent& e) {
    Log::info("OnRoomJoin {}", maskedText(e.Command, e.Data()));
}

void ServerManager::OnRoomLeave(const PvEvent& e) {
    Log::info("OnRoomLeave");
    raise(RoomLeaveEventer, e.Data());
}

void ServerManager::OnPingPong(const PvEvent& e) {
    // Every keep-alive answers; the log hears of the lag when it is new or has moved noticeably.
    const double lag = e.Data().GetDouble("lagValue");
    // Compares with the last logged lag, not the last received one, so a slow drift still shows
    // up. With a step of 50, lags of 100, 130 and 160 would log 100 and 160: the second differs by
    // 30, the third by 60.
    if (loggedLag_ && std::abs(lag - *loggedLag_) < lagLogStep) return;
    loggedLag_ = lag;
    Log::info("lagValue={}", lag);
}

void ServerManager::OnResponse(const PvEvent& e) {
    // The test comes first because masking and serialising the whole message is work that would be
    // wasted with the log off.
    if (Log::enabled()) Log::info("OnResponse {} {}", e.Command, maskedText(e.Command, e.Data()));
    // An empty command must not reach the table, where an unfilled slot would match it.
    if (e.Command.empty()) return;
    const Route* route = findRoute(e.Command);
    if (!route) return;
    // State changes before the event, so a listener of PROFILE_EVENT already sees the new user. It
    // also lets a listener clear a kept offer such as unheardDailyBonus without having it written
    // back afterwards.
    if (route->before) route->before(e.Data());
    raise(*route->event, e.Data());
}

// --- game-server requests -------------------------------------------------------------------------

void ServerManager::send(std::string_view command, const PvObject& param) {
    // Before Init() there is no connection and the request is dropped without a log line or an
    // error. Requests are not queued for later, so callers that need an answer must wait for the
    // connection.
    if (!pvs) return;
    if (Log::enabled()) Log::info("Send {} {}", command, maskedText(command, param));
    pvs->sendRequest(command, param);
}

void ServerManager::login(std::string_view lobbyName, std::string_view userName, std::string_view password) {
    if (!pvs) return;
    if (Log::enabled()) {
        // Built for the log alone: it gives maskedText() the named fields by which it can hide
        // credentials. The real values go to pvs->login() below.
        PvObject shown;
        shown.PutUtfString("LOBBY_NAME", lobbyName);
        shown.PutUtfString(Constants::Param::USERNAME, userName);
        shown.PutUtfString(Constants::Param::PASSWORD, password);
        Log::info("Send {} {}", Constants::Request::_login, maskedText(Constants::Request::_login, shown));
    }
    pvs->login(lobbyName, userName, password);
}

void ServerManager::signUp(std::string_view lobbyName, std::string_view userName, std::string_view password,
                           PvObject param) {
    if (!pvs) return;
    // Unlike login(), this prints a fixed text, so neither the credentials nor the extra
    // parameters reach the log.
    if (Log::enabled()) Log::info("Send {} {}", Constants::Request::_register, "(credentials not shown)");
    pvs->register_(lobbyName, userName, password, std::move(param));
}

void ServerManager::logout() {
    if (!pvs) return;
    Log::info("Send {}", Constants::Request::_logout);
    pvs->logout();
}

void ServerManager::leaveRoom(std::string_view roomName, PvObject param) {
    if (!pvs) return;
    Log::info("Send {} {}", Constants::Request::_leave_room, roomName);
    pvs->leaveRoom(roomName, std::move(param));
}

void ServerManager::joinRoom(std::string_view roomName, PvServer::JoinType joinType, PvObject param) {
    if (!pvs) return;
    Log::info("Send {} {}", Constants::Request::_join_room, roomName);
    pvs->joinRoom(roomName, joinType, std::move(param));
}

void ServerManager::GameListRequest(PvObject param) {
    send(Constants::Request::GameListRequest, param);
}

void ServerManager::joinRoomRequest(PvObject param) {
    if (!pvs) return;
    // Added here, so callers need not supply JOIN_TYPE. PrivateCreateRequest() does the same,
    // whereas PrivateJoinRequest() sends its parameters as they came.
    param.PutUtfString("JOIN_TYPE", "PLAYER");
    send(Constants::Request::JoinRoomRequest, param);
}

void ServerManager::PrivateCreateRequest(PvObject param) {
    if (!pvs) return;
    param.PutUtfString("JOIN_TYPE", "PLAYER");
    send(Constants::Request::PrivateCreateRequest, param);
}

void ServerManager::PrivateJoinRequest(PvObject param) {
    send(Constants::Request::PrivateJoinRequest, param);
}

void ServerManager::PrivateUnJoinRequest(PvObject param) {
    send(Constants::Request::PrivateUnJoinRequest, param);
}

void ServerManager::PrivateStartRequest(PvObject param) {
    send(Constants::Request::PrivateStartRequest, param);
}

void ServerManager::PlayerUpdateRequest(std::string_view roomName) {
    if (!pvs) return;
    PvObject param;
    param.PutUtfString(Constants::Param::ROOM_NAME, roomName);
    send(Constants::Request::PlayerUpdateRequest, param);
}

void ServerManager::diceClick(PvObject param) {
    send(Constants::Request::DiceClickRequest, param);
}

void ServerManager::PinClick(PvObject param) {
    send(Constants::Request::PinClickRequest, param);
}

void ServerManager::chatRequest(PvObject param) {
    send(Constants::Request::ChatRequest, param);
}

void ServerManager::BonusClaimRequest(PvObject param) {
    send(Constants::Request::BonusClaimRequest, param);
}

void ServerManager::changePasswordRequest(PvObject param) {
    send(Constants::Request::PasswordChangeRequest, param);
}

void ServerManager::profileUpdateRequest(PvObject param) {
    send(Constants::Request::ProfileUpdateRequest, param);
}

void ServerManager::supportChatSend(PvObject param) {
    send(Constants::Request::SupportChatPushRequest, param);
}

void ServerManager::supportChatFetch() {
    // The request has no parameters, but send() needs an object, so an empty one goes out. The
    // reply comes back through the SupportChatFetchRequest route.
    send(Constants::Request::SupportChatFetchRequest, PvObject());
}

void ServerManager::forgetPassword(PvObject param) {
    send(Constants::Request::ForgetPasswordRequest, param);
}

void ServerManager::profileInfoUpdateRequest(PvObject param) {
    send(Constants::Request::PROFILE_INFO_UPDATE_REQUEST, param);
}

void ServerManager::bankDetailRequest() {
    send(Constants::Request::BANK_DETAIL_REQUEST, PvObject());
}

void ServerManager::kycDetailRequest() {
    send(Constants::Request::KYC_DETAIL_REQUEST, PvObject());
}

// --- HTTP API -------------------------------------------------------------------------------------

void ServerManager::wsPost(const std::string& url, const FormFields& data, TextAction action,
                           TextAction errorAction) {
    api_->wsPost(url, data, std::move(action), std::move(errorAction));
}

void ServerManager::wsPostInOrder(const std::string& url, const OrderedFormFields& data, TextAction action,
                                  TextAction errorAction) {
    api_->wsPostInOrder(url, data, std::move(action), std::move(errorAction));
}

void ServerManager::wsPost(const std::string& url, const FormFields& data,
                           std::optional<std::vector<std::uint8_t>> fileBytes, OptionalTextAction action) {
    api_->wsPost(url, data, std::move(fileBytes), std::move(action));
}

void ServerManager::wsGet(const std::string& url, TextAction action, TextAction errorAction) {
    api_->wsGet(url, std::move(action), std::move(errorAction));
}

void ServerManager::wsGetQuill(const std::string& url, OptionalTextAction action) {
    api_->wsGetQuill(url, std::move(action));
}

void ServerManager::UploadFileByte(std::vector<std::uint8_t> fileBytes) {
    // Returns before the result is known; the hook set in the constructor raises
    // UploadImageDoneEventer when the upload reports back.
    api_->UploadFileByte(Constants::SiteUrl::PROFILE_IMAGE_UPLOAD_URL(), std::move(fileBytes));
}

std::string ServerManager::getHeaderKey(const FormFields& dicData) const {
    return api_->getHeaderKey(dicData);
}

namespace {

// A picture widget as the HTTP client sees it; a widget destroyed meanwhile is left alone.
ApiClient::ImageTarget targetOf(engine::Image* image) {
    // A null widget gives an empty target rather than a function that does nothing, so a picture
    // can be requested for its action alone.
    if (!image) return nullptr;
    return [widget = engine::Weak<engine::Image>(image)](engine::SpritePtr sprite) {
        if (auto* w = widget.get()) w->sprite = std::move(sprite);
    };
}

} // namespace

void ServerManager::loadImage(const std::string& url, engine::Image* image, SpriteAction action) {
    // Static, so it can be called before a hub exists or after it is gone. The action then runs at
    // once, inside this call, with a null sprite, so a caller waiting for it is not left hanging.
    if (!Instance) {
        Log::warn("ServerManager: picture requested before the hub exists");
        if (action) action(nullptr);
        return;
    }
    Instance->api_->loadImage(url, targetOf(image), std::move(action));
}

void ServerManager::loadOwnImage(const std::string& url, engine::Image* image, SpriteAction action) {
    // The token is read at the moment of the call and passed along explicitly, unlike in
    // loadImage(). Without a stored token an empty text is passed and the request still goes to
    // api_.
    const std::string token =
        engine::ProtectedStore::instance().get(Constants::PKeys::ACCESS_TOKEN).value_or(std::string());
    api_->loadOwnImage(url, token, targetOf(image), std::move(action));
}

void ServerManager::loadImageFromFile(const std::string& path, engine::Image* output) {
    // Takes no action, so the caller gets no notice from here; the sprite simply appears in the
    // widget if that still exists.
    api_->loadImageFromFile(path, targetOf(output));
}

void ServerManager::cropImageFile(const std::string& path, std::int32_t maxWidth, TextureAction action) {
    api_->cropImageFile(path, maxWidth, std::move(action));
}

std::string ServerManager::getFilenameFromPath(const std::string& path) {
    return ApiClient::getFilenameFromPath(path);
}

} // namespace ludo::session
