// The fixed tables every screen shares: stored-settings keys, request parameter keys, scene and lobby
// names, command names, sign-in kinds and the HTTP endpoint addresses.
//
// Texts are constexpr character arrays, so they pass unchanged to std::string, std::string_view and
// C APIs alike. Compare them through one of those types, never as two raw arrays.
#pragma once

#include <string>
#include <string_view>

namespace LudoGame {

class Constants {
public:
    /// Keys of the stored settings. Each text equals its name except LAST_TIME_ONLOBBY.
    class PKeys {
    public:
        /// A credential: kept in the protected store, never logged.
        static constexpr char ACCESS_TOKEN[] = "ACCESS_TOKEN";
        static constexpr char ROOM_NAME[] = "ROOM_NAME";
        static constexpr char roomCategory[] = "roomCategory";
        static constexpr char COMPUTER_PLAYER[] = "COMPUTER_PLAYER";
        static constexpr char RECONNECT[] = "RECONNECT";
        static constexpr char ONLINE_PLAYER[] = "ONLINE_PLAYER";
        static constexpr char AUDIO[] = "AUDIO";
        static constexpr char MUSIC[] = "MUSIC";
        static constexpr char VIBRATE[] = "VIBRATE";
        static constexpr char CODE[] = "CODE";
        static constexpr char ENTRY_AMOUNT[] = "ENTRY_AMOUNT";
        static constexpr char MULTI_PLAYER[] = "MULTI_PLAYER";
        static constexpr char SINGLE_ORTEAM_UP[] = "SINGLE_ORTEAM_UP";
        static constexpr char LAST_TIME_ONLOBBY[] = "lastTimeOnLobby";
        static constexpr char RewardVideo[] = "RewardVideo";
        static constexpr char oldUser[] = "oldUser";
        static constexpr char Token[] = "Token";
        static constexpr char EmailOTPCode[] = "EmailOTPCode";
        static constexpr char MobileOTPCode[] = "MobileOTPCode";
        static constexpr char LastEmailOtpSendTime[] = "LastEmailOtpSendTime";
        static constexpr char LastSMSOtpSendTime[] = "LastSMSOtpSendTime";
        static constexpr char ReferCode[] = "ReferCode";
        static constexpr char AgentCode[] = "AgentCode";
        static constexpr char CallToAppSettingApi[] = "CallToAppSettingApi";
        static constexpr char RatingViewCounter[] = "RatingViewCounter";
    };

    /// Parameter keys of game-server and HTTP requests (51 texts). Each text equals its name except
    /// FULL_NAME, EMAIL_ID, AGENT_ID, REFFER_ID, TYPE, TO and userNam.
    class Param {
    public:
        static constexpr char USERNAME[] = "USERNAME";
        static constexpr char FULL_NAME[] = "fullName";
        static constexpr char EMAIL_ID[] = "email";
        static constexpr char PASSWORD[] = "PASSWORD";
        static constexpr char AGENT_ID[] = "agentId";
        static constexpr char REFFER_ID[] = "refferId";
        static constexpr char GENDER[] = "GENDER";
        static constexpr char SOCIAL_ID[] = "SOCIAL_ID";
        static constexpr char LOGIN_TYPE[] = "LOGIN_TYPE";
        static constexpr char USER_NATIONALITY[] = "USER_NATIONALITY";
        static constexpr char USER_LIVING_COUNTRY[] = "USER_LIVING_COUNTRY";
        static constexpr char DEVICE_ID[] = "DEVICE_ID";
        static constexpr char DEVICE_TYPE[] = "DEVICE_TYPE";
        static constexpr char MOBILE_NO[] = "MOBILE_NO";
        static constexpr char IMAGE[] = "IMAGE";
        static constexpr char OLD_PASSWORD[] = "OLD_PASSWORD";
        static constexpr char NEW_PASSWORD[] = "NEW_PASSWORD";
        static constexpr char NAME[] = "NAME";
        static constexpr char SIZE[] = "SIZE";
        static constexpr char DATA[] = "DATA";
        static constexpr char ROOM_NAME[] = "ROOM_NAME";
        static constexpr char DICE[] = "DICE";
        static constexpr char PIN_ID[] = "PIN_ID";
        static constexpr char BYTE_PIN[] = "BYTE_PIN";
        static constexpr char rooms[] = "rooms";
        static constexpr char accessToken[] = "accessToken";
        static constexpr char id[] = "id";
        static constexpr char image[] = "image";
        static constexpr char socialId[] = "socialId";
        static constexpr char socialType[] = "socialType";
        static constexpr char old_password[] = "old_password";
        static constexpr char new_password[] = "new_password";
        static constexpr char CODE[] = "CODE";
        static constexpr char MESSAGE[] = "MESSAGE";
        static constexpr char TYPE[] = "type";
        static constexpr char TO[] = "to";
        static constexpr char userName[] = "userName";
        static constexpr char minAmount[] = "minAmount";
        static constexpr char appName[] = "appName";
        static constexpr char versionCode[] = "versionCode";
        static constexpr char versionName[] = "versionName";
        static constexpr char androidVersion[] = "androidVersion";
        static constexpr char phoneModel[] = "phoneModel";
        static constexpr char deviceId[] = "deviceId";
        static constexpr char referrerUrl[] = "referrerUrl";
        static constexpr char referrerClickTime[] = "referrerClickTime";
        static constexpr char appInstallTime[] = "appInstallTime";
        static constexpr char instantExperienceLaunched[] = "instantExperienceLaunched";
        static constexpr char token[] = "token";
        static constexpr char userNam[] = "user.userName"; ///< used unchanged as a form field name
        static constexpr char userId[] = "userId";
    };

    class Scene {
    public:
        static constexpr char SPLASH_SCENE[] = "SplashScreen";
        static constexpr char LOBBY_SCENE[] = "LobbyScene";
        static constexpr char BOARD_SCENE[] = "Board";                  ///< online match
        static constexpr char LOCAL_BOARD_SCENE[] = "LocalPlayerBoard"; ///< pass-and-play
        static constexpr char WITH_COMPUTER_BOARD_SCENE[] =
            "withComputerPlayerBoard"; ///< against the computer
    };

    class Lobby {
    public:
        static constexpr char LUDO_LOBBY[] = "LUDO_LOBBY"; ///< the lobby of every login and registration
        static constexpr char SOCCER_LOBBY[] = "SOCCER_LOBBY";
    };

    /// Game-server command names; each text equals its name.
    class Request {
    public:
        // Reserved commands, handled by the connection itself.
        static constexpr char _login[] = "_login";
        static constexpr char _login_error[] = "_login_error";
        static constexpr char _logout[] = "_logout";
        static constexpr char _register[] = "_register";
        static constexpr char _register_error[] = "_register_error";
        static constexpr char _join_room[] = "_join_room";
        static constexpr char _leave_room[] = "_leave_room";
        static constexpr char _connection[] = "_connection";
        static constexpr char _connection_lost[] = "_connection_lost";
        static constexpr char _ping_pong[] = "_ping_pong";

        // Requests and the replies that carry the same name.
        static constexpr char ForgetPasswordRequest[] = "ForgetPasswordRequest";
        static constexpr char PasswordChangeRequest[] = "PasswordChangeRequest";
        static constexpr char ProfileUpdateRequest[] = "ProfileUpdateRequest";
        static constexpr char GameListRequest[] = "GameListRequest";
        static constexpr char JoinRoomRequest[] = "JoinRoomRequest";
        static constexpr char PrivateCreateRequest[] = "PrivateCreateRequest";
        static constexpr char PrivateJoinRequest[] = "PrivateJoinRequest";
        static constexpr char PrivateUnJoinRequest[] = "PrivateUnJoinRequest";
        static constexpr char PrivateStartRequest[] = "PrivateStartRequest";
        static constexpr char PlayerUpdateRequest[] = "PlayerUpdateRequest";
        static constexpr char DiceClickRequest[] = "DiceClickRequest";
        static constexpr char PinClickRequest[] = "PinClickRequest";
        static constexpr char ChatRequest[] = "ChatRequest";
        static constexpr char BonusClaimRequest[] = "BonusClaimRequest";
        static constexpr char SupportChatPushRequest[] = "SupportChatPushRequest";
        static constexpr char SupportChatFetchRequest[] = "SupportChatFetchRequest";
        static constexpr char PROFILE_INFO_UPDATE_REQUEST[] = "PROFILE_INFO_UPDATE_REQUEST";
        static constexpr char BANK_DETAIL_REQUEST[] = "BANK_DETAIL_REQUEST";
        static constexpr char KYC_DETAIL_REQUEST[] = "KYC_DETAIL_REQUEST";

        // Pushed by the server.
        static constexpr char PROFILE_EVENT[] = "PROFILE_EVENT";
        static constexpr char PrivatePlayerListEvent[] = "PrivatePlayerListEvent";
        static constexpr char CodeExpired[] = "CodeExpired";
        static constexpr char INIT_GAME_STATE[] = "INIT_GAME_STATE";
        static constexpr char GAME_WAITING_STATE[] = "GAME_WAITING_STATE";
        static constexpr char PLAYER_WAITING_STATE[] = "PLAYER_WAITING_STATE";
        static constexpr char UPDATE_PLAYER_EVENT[] = "UPDATE_PLAYER_EVENT";
        static constexpr char DICE_TURN_EVENT[] = "DICE_TURN_EVENT";
        static constexpr char PIN_TURN_EVENT[] = "PIN_TURN_EVENT";
        static constexpr char WINNER_EVENT[] = "WINNER_EVENT";
        static constexpr char GAME_EXIT[] = "GAME_EXIT";
        static constexpr char ReconnectGameEvent[] = "ReconnectGameEvent";
        static constexpr char DailyBonusEvent[] = "DailyBonusEvent";
    };

    /// Sign-in kinds of the account screens (the kinds that travel are `Social::SocialType`).
    class LoginType {
    public:
        static constexpr int CUSTOM = 0;
        static constexpr int FACEBOOK = 1;
        static constexpr int GOOGLE = 2;
        static constexpr int GUEST = 3;
    };

    /// The HTTP endpoint addresses, built once from the deployment settings by `init`, which the
    /// session hub calls when it is created. Later calls change nothing, so every screen sees one table.
    /// Before `init` every address is empty.
    class SiteUrl {
    public:
        struct Settings {
            std::string apiBaseUrl;             ///< the main API, `api_base_url`
            std::string apiBaseUrlForLudoQuill; ///< the settings and content API, `api_base_url_quill`
            std::string apiKey;                 ///< the key after "?key=", `api_key`
            std::string storeUrl;               ///< the app's store page, `store_url`
        };

        /// Builds the table; false (and nothing changes) when it was built already.
        static bool init(const Settings& settings);
        static bool initialised();

        static const std::string& BASE_URL();
        static const std::string& BASE_URL_FOR_LUDO_QUILL();
        /// "?key=" followed by the API key.
        static const std::string& tokenKey();

        static const std::string& DOMAIN_SETTING_URL();
        static const std::string& INSTALL_REFERRER_URL();
        static const std::string& FCM_URL();
        static const std::string& FORGATE_PASSWORD_URL();
        static const std::string& LEADERBOARD_URL();
        static const std::string& PROFILE_IMAGE_UPLOAD_URL();
        static const std::string& IMAGE_DOWNLOAD_BASE_URL();
        static const std::string& GET_PANCARD();
        static const std::string& UPDATE_PANCARD();
        static const std::string& GET_BANK_ACCOUNT();
        static const std::string& UPDATE_BANK_ACCOUNT();
        static const std::string& RESEND_EMAIL_OTP();
        static const std::string& EMAIL_OTP_VERIFY();
        static const std::string& RESEND_SMS_OTP();
        static const std::string& SMS_OTP_VERIFY();
        static const std::string& GET_WITHDRAWAL_REQUEST();
        static const std::string& MAKE_WITHDRAWAL_REQUEST();
        static const std::string& CANCEL_WITHDRAWAL_REQUEST();
        static const std::string& ADD_CASH();
        static const std::string& GAME_SETTING_URL();
        static const std::string& AD_MANAGE_URL();
        static const std::string& PRIVACY();
        static const std::string& ShareUrl();

        /// `text` with the API key replaced by "***", for logging addresses that carry `tokenKey`.
        static std::string redact(std::string_view text);
    };
};

} // namespace LudoGame
