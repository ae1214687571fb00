// ServerManager: the session hub, one per run, kept across scene loads and reached as Instance.
//
//   Lifecycle: start-up scene builds it -> Init() once the server settings name a "Ludo" server ->
//   connecting -> connected ("_connection": login by the stored token) -> logged in -> lost ->
//   connecting again 2 s later, forever.
//   Requests: screens fill a PvObject and call one of the request operations; every answer comes
//   back through OnResponse to the static event of its command.
//   HTTP: the ApiClient the hub owns, pumped in update(); its callbacks run inside that pump.
//
// Credentials (the access token above all) are read from the protected store and never logged: every
// log line of a message goes through the wire trace's masking.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/resources/Sprite.hpp"
#include "net/PvEvent.hpp"
#include "net/PvObject.hpp"
#include "net/PvServer.hpp"
#include "session/ApiClient.hpp"
#include "session/CertPublicKey.hpp"
#include "session/DeploymentSettings.hpp"

namespace ludo::engine {
class GameObject;
class Image;
} // namespace ludo::engine

namespace ludo::session {

class ServerManager : public engine::Component {
public:
    using PvObject = net::PvObject;
    using PvEvent = net::PvEvent;
    using PvServer = net::PvServer;
    using CertPublicKey = session::CertPublicKey;

    // Handler types of the hub's events: every event hands over the response's parameter object,
    // except the picture upload, which hands over a text.
    using OnConnectionEvent = std::function<void(const PvObject& param)>;
    using OnConnectionLostEvent = std::function<void(const PvObject& param)>;
    using OnLogInEvent = std::function<void(const PvObject& param)>;
    using OnLogInErrorEvent = std::function<void(const PvObject& param)>;
    using OnLogoutEvent = std::function<void(const PvObject& param)>;
    using SignUpEvent = std::function<void(const PvObject& param)>;
    using RoomLeaveEvent = std::function<void(const PvObject& param)>;
    using ProfileEvent = std::function<void(const PvObject& param)>;
    using forgatePasswordEvent = std::function<void(const PvObject& param)>;
    using PasswordChangeResponse = std::function<void(const PvObject& param)>;
    using ProfileUpdateResponseEvent = std::function<void(const PvObject& param)>;
    using UploadImageDoneEvent = std::function<void(const std::string& msg)>;
    using GameListResponseEvent = std::function<void(const PvObject& param)>;
    using JoinRoomEvent = std::function<void(const PvObject& param)>;
    using PrivateCreateResponse = std::function<void(const PvObject& param)>;
    using PrivateJoinResponse = std::function<void(const PvObject& param)>;
    using PrivateUnJoinResponse = std::function<void(const PvObject& param)>;
    using PrivateStartResponse = std::function<void(const PvObject& param)>;
    using PrivatePlayerListEvent = std::function<void(const PvObject& param)>;
    using CodeExpiredEvent = std::function<void(const PvObject& param)>;
    using InitGameEvent = std::function<void(const PvObject& param)>;
    using GameWaitingEvent = std::function<void(const PvObject& param)>;
    using PlayerWaitingStateEvent = std::function<void(const PvObject& param)>;
    using UpdatePlayerEvent = std::function<void(const PvObject& param)>;
    using DiceTurnEvent = std::function<void(const PvObject& param)>;
    using PinTrunEvent = std::function<void(const PvObject& param)>;
    using PinClickEvent = std::function<void(const PvObject& param)>;
    using WinnerEvent = std::function<void(const PvObject& param)>;
    using GameExitEvent = std::function<void(const PvObject& param)>;
    using ReconnectGameEvent = std::function<void(const PvObject& param)>;
    using ChatRequestResponse = std::function<void(const PvObject& param)>;
    using DailyBonusEvent = std::function<void(const PvObject& param)>;
    using BonusClaimResponseEvent = std::function<void(const PvObject& param)>;
    using OnSupportChatFetchRequestEvent = std::function<void(const PvObject& param)>;
    using OnSupportChatPushRequestEvent = std::function<void(const PvObject& param)>;

    /// The multicast event of a handler type: Eventer<OnConnectionEvent> is an Event whose handlers
    /// have exactly that signature.
    template <class Handler> struct EventerOf;
    template <class... A> struct EventerOf<std::function<void(A...)>> { using type = engine::Event<A...>; };
    template <class Handler> using Eventer = typename EventerOf<Handler>::type;

    // The hub's events. Static, so a screen may subscribe before the hub exists; each is raised only
    // when it has subscribers.
    static inline Eventer<OnConnectionEvent> OnConnectionEventer;
    static inline Eventer<OnConnectionLostEvent> OnConnectionLostEventer;
    static inline Eventer<OnLogInEvent> OnLogInEventer;
    static inline Eventer<OnLogInErrorEvent> OnLogInErrorEventer;
    static inline Eventer<OnLogoutEvent> OnLogoutEventer;
    static inline Eventer<SignUpEvent> signUpEventer;
    static inline Eventer<RoomLeaveEvent> RoomLeaveEventer;
    static inline Eventer<ProfileEvent> ProfileEventer;
    static inline Eventer<forgatePasswordEvent> forgatePasswordEventer;
    static inline Eventer<PasswordChangeResponse> PasswordChangeResponseEventer;
    static inline Eventer<ProfileUpdateResponseEvent> ProfileUpdateResponseEventer;
    static inline Eventer<UploadImageDoneEvent> UploadImageDoneEventer;
    static inline Eventer<GameListResponseEvent> GameListResponseEventer;
    static inline Eventer<JoinRoomEvent> JoinRoomEventer;
    static inline Eventer<PrivateCreateResponse> PrivateCreateResponseEventer;
    static inline Eventer<PrivateJoinResponse> PrivateJoinResponseEventer;
    static inline Eventer<PrivateUnJoinResponse> PrivateUnJoinResponseEventer;
    static inline Eventer<PrivateStartResponse> PrivateStartResponseEventer;
    static inline Eventer<PrivatePlayerListEvent> PrivatePlayerListEventer;
    static inline Eventer<CodeExpiredEvent> CodeExpiredEventer;
    static inline Eventer<InitGameEvent> InitGameEventer;
    static inline Eventer<GameWaitingEvent> GameWaitingEventer;
    static inline Eventer<PlayerWaitingStateEvent> PlayerWaitingStateEventer;
    static inline Eventer<UpdatePlayerEvent> UpdatePlayerEventer;
    static inline Eventer<DiceTurnEvent> DiceTurnEventer;
    static inline Eventer<PinTrunEvent> PinTrunEventer;
    static inline Eventer<PinClickEvent> pinClickEventer;
    static inline Eventer<WinnerEvent> WinnerEventer;
    static inline Eventer<GameExitEvent> GameExitEventer;
    static inline Eventer<ReconnectGameEvent> ReconnectGameEventer;
    /// The last resume notice until a screen has acted on it: after a restart it comes in while the
    /// start-up screen is up, before the lobby listens.
    static inline std::optional<PvObject> unheardReconnectGame;
    /// The last daily bonus offer until the lobby has heard it (a login by token at start-up gets its
    /// offer while the start-up screen is still shown).
    static inline std::optional<PvObject> unheardDailyBonus;
    static inline Eventer<ChatRequestResponse> ChatRequestResponseEventer;
    static inline Eventer<DailyBonusEvent> DailyBonusEventer;
    static inline Eventer<BonusClaimResponseEvent> BonusClaimResponseEventer;
    static inline Eventer<OnSupportChatFetchRequestEvent> OnSupportChatFetchRequest;
    static inline Eventer<OnSupportChatPushRequestEvent> OnSupportChatPushRequest;

    /// The delay before a reconnect, in seconds; also the value restored on every connection.
    static constexpr std::int32_t kReconnectSeconds = 2;
    /// Keep-alive: a ping every 7 s, lag averaged over the last 10 answers.
    static constexpr std::int32_t kPingInterval = 7;
    static constexpr std::int32_t kPingQueueSize = 10;

    /// Hands the deployment settings to the hub that the start-up scene will build. The program calls
    /// it once at start, before the first scene load; a hub built without it has no API addresses and
    /// logs why.
    static void configure(DeploymentSettings settings);
    static bool configured();
    /// Forgets the configured settings (tests).
    static void resetConfiguration();

    /// Becomes Instance and keeps its object across scene loads; a second hub removes itself.
    ServerManager();
    ~ServerManager() override;

    /// The live hub, or null (before the start-up scene, or after it was destroyed).
    static ServerManager* Instance;

    // Settings of the run (from the deployment settings).
    std::string apiBaseUrl;
    std::string apiBaseUrlForLudoQuill;
    std::string authorizationToken; ///< secret: never logged
    std::string secretKey;          ///< secret: never logged

    // The game server in use (from the server settings).
    std::string host;
    std::int32_t tcpPort = 0;
    std::int32_t wsPort = 0;
    std::int32_t wssPort = 0;
    std::int32_t PORT = 0;

    /// The in-app log viewer: the log is on exactly while it is active. Borrowed; may be none.
    engine::Weak<engine::GameObject> reporter;
    /// The real-money edition (wallet, KYC, add cash).
    bool cashGame = false;
    bool isCashGame() const { return cashGame; }

    /// The game-server connection; none until Init().
    std::unique_ptr<PvServer> pvs;
    std::int32_t waitForReconnectSecond = kReconnectSeconds;

    /// The client's version text ("1.0").
    const std::string& version() const { return settings_.version; }
    /// Where players write to for help (may be empty).
    const std::string& supportEmail() const { return settings_.support_email; }
    /// The advertising account of this build (the ad_* settings).
    const std::string& adAppId() const { return settings_.ad_app_id; }
    const std::string& adTestDeviceId() const { return settings_.ad_test_device_id; }
    const std::string& adBannerId() const { return settings_.ad_banner_id; }
    const std::string& adInterstitialId() const { return settings_.ad_interstitial_id; }
    const std::string& adRewardedId() const { return settings_.ad_rewarded_id; }
    /// Secret: the placeholder password of social sign-ups (never shown, never logged).
    const std::string& socialPassword() const { return settings_.social_password; }

    // --- lifecycle ---------------------------------------------------------------------------------
    /// Builds the connection from LudoGame::Application::server and connects. Once per run.
    void Init();
    /// Starts the connection routine.
    void startConnection();
    /// Starts the reconnect routine (wait, then the connection routine).
    void reConnection();
    /// Registers the connection's callbacks.
    void eventAdd();
    /// Nothing to undo: the callbacks die with the connection.
    void eventRemove() {}

    // --- connection callbacks ----------------------------------------------------------------------
    void OnConnection(const PvEvent& e);
    void OnConnectionLost(const PvEvent& e);
    void OnConnectionRetry(const PvEvent& e);
    void OnConnectionResume(const PvEvent& e);
    void OnLogin(const PvEvent& e);
    void OnLoginError(const PvEvent& e);
    void OnLogout(const PvEvent& e);
    void OnRegister(const PvEvent& e);
    void OnRegisterError(const PvEvent& e);
    void OnRoomJoin(const PvEvent& e);
    void OnRoomLeave(const PvEvent& e);
    void OnPingPong(const PvEvent& e);
    /// Routes every non-reserved command to its event (exact, case-sensitive command match).
    void OnResponse(const PvEvent& e);

    // --- game-server requests (dropped while there is no connection object) ------------------------
    void login(std::string_view lobbyName, std::string_view userName, std::string_view password);
    void signUp(std::string_view lobbyName, std::string_view userName, std::string_view password,
                PvObject param = PvObject());
    void logout();
    void leaveRoom(std::string_view roomName, PvObject param = PvObject());
    void joinRoom(std::string_view roomName, PvServer::JoinType joinType, PvObject param = PvObject());
    void GameListRequest(PvObject param = PvObject());
    /// Adds "JOIN_TYPE" = "PLAYER" after the caller's "GAME_ID".
    void joinRoomRequest(PvObject param);
    /// Adds "JOIN_TYPE" = "PLAYER" after the caller's "GAME_ID".
    void PrivateCreateRequest(PvObject param);
    void PrivateJoinRequest(PvObject param);
    void PrivateUnJoinRequest(PvObject param);
    void PrivateStartRequest(PvObject param);
    void PlayerUpdateRequest(std::string_view roomName);
    void diceClick(PvObject param);
    void PinClick(PvObject param);
    void chatRequest(PvObject param);
    void BonusClaimRequest(PvObject param);
    void changePasswordRequest(PvObject param);
    void profileUpdateRequest(PvObject param);
    void supportChatSend(PvObject param);
    void supportChatFetch();
    void forgetPassword(PvObject param);
    void profileInfoUpdateRequest(PvObject param);
    void bankDetailRequest();
    void kycDetailRequest();

    // --- HTTP API (delegated to the hub's ApiClient) -----------------------------------------------
    using FormFields = ApiClient::FormFields;
    using TextAction = ApiClient::TextAction;
    using OptionalTextAction = ApiClient::OptionalTextAction;
    using SpriteAction = ApiClient::SpriteAction;
    using TextureAction = ApiClient::TextureAction;

    /// Hashed POST of a form; action(body) or errorAction("HTTP Error: ..." / "Error: ...").
    void wsPost(const std::string& url, const FormFields& data, TextAction action, TextAction errorAction);
    using OrderedFormFields = ApiClient::OrderedFormFields;
    /// The same hashed POST with the body's fields in the given order.
    void wsPostInOrder(const std::string& url, const OrderedFormFields& data, TextAction action,
                       TextAction errorAction);
    /// Plain multipart POST; action(body) on status 200, otherwise action(none).
    void wsPost(const std::string& url, const FormFields& data,
                std::optional<std::vector<std::uint8_t>> fileBytes, OptionalTextAction action);
    /// Hashed GET; the hash covers the query fields of `url`.
    void wsGet(const std::string& url, TextAction action, TextAction errorAction = nullptr);
    /// Plain GET; action(body) for any answer, action(none) on a network failure.
    void wsGetQuill(const std::string& url, OptionalTextAction action);
    /// Uploads the profile picture; the outcome arrives through UploadImageDoneEventer.
    void UploadFileByte(std::vector<std::uint8_t> fileBytes);
    std::string getHeaderKey(const FormFields& dicData) const;
    /// Downloads a picture on the live hub; shows it in `image` (when given and still alive) and calls
    /// action(sprite), or action(none). Without a hub, action(none) at once.
    static void loadImage(const std::string& url, engine::Image* image, SpriteAction action);
    /// A picture only the signed-in player may see, fetched with the stored access token.
    void loadOwnImage(const std::string& url, engine::Image* image, SpriteAction action);
    void loadImageFromFile(const std::string& path, engine::Image* output);
    void cropImageFile(const std::string& path, std::int32_t maxWidth, TextureAction action);
    static std::string getFilenameFromPath(const std::string& path);

    /// The HTTP client (screens use the operations above; tests look at transfers in flight).
    ApiClient& api() { return *api_; }

protected:
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;

private:
    struct Route;
    static const Route* findRoute(std::string_view command);

    /// Milliseconds the keep-alive's lag must move before the log hears of it again.
    static constexpr double lagLogStep = 100;
    std::optional<double> loggedLag_;

    engine::Routine connectionRoutine();
    engine::Routine reconnectRoutine();
    /// Sends one request when the connection object exists, logging it with credentials masked.
    void send(std::string_view command, const PvObject& param);
    template <class E, class... A> static void raise(const E& event, A&&... args) {
        if (event.hasHandlers()) event.raise(std::forward<A>(args)...);
    }
    void applyReporter();

    DeploymentSettings settings_;
    std::unique_ptr<ApiClient> api_;
    engine::RoutineHandle reconnect_;
    std::optional<bool> logSwitch_; // the reporter state last applied to the log
    bool duplicate_ = false;
};

} // namespace ludo::session
