/*
 * Pins the literal text of the model's constants and the addresses SiteUrl builds from its
 * settings. The plain constants are listed in tables of actual and expected text, which one helper
 * compares row by row. The SiteUrl tests share a table that is built once per process, so they all
 * start from the same settings and each calls init itself; that way they pass in any order, and
 * also when run alone. Only constants that have a row are compared, so a new one needs its own row
 * here.
 */
#include "model/Constants.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

using C = LudoGame::Constants;
using SiteUrl = LudoGame::Constants::SiteUrl;

namespace {

// Views make the comparison go by content and not by pointer. The expected side views string
// literals, which live as long as the program.
struct Text {
    std::string_view actual;
    std::string_view expected;
};

// Takes a half-open range, so tables of different lengths share one loop. EXPECT_EQ does not stop
// at a mismatch, so one run reports every wrong row.
void expectTexts(const Text* begin, const Text* end) {
    for (const Text* t = begin; t != end; ++t)
        EXPECT_EQ(t->actual, t->expected);
}

// A value saved under one of these strings is found again only under the same string, so changing
// one cuts off what is already stored. The text mostly repeats the constant's name;
// LAST_TIME_ONLOBBY, which holds "lastTimeOnLobby", is the exception.
TEST(ConstantsTest, StoredSettingsKeys) {
    const Text keys[] = {
        {C::PKeys::ACCESS_TOKEN, "ACCESS_TOKEN"},
        {C::PKeys::ROOM_NAME, "ROOM_NAME"},
        {C::PKeys::roomCategory, "roomCategory"},
        {C::PKeys::COMPUTER_PLAYER, "COMPUTER_PLAYER"},
        {C::PKeys::RECONNECT, "RECONNECT"},
        {C::PKeys::ONLINE_PLAYER, "ONLINE_PLAYER"},
        {C::PKeys::AUDIO, "AUDIO"},
        {C::PKeys::MUSIC, "MUSIC"},
        {C::PKeys::VIBRATE, "VIBRATE"},
        {C::PKeys::CODE, "CODE"},
        {C::PKeys::ENTRY_AMOUNT, "ENTRY_AMOUNT"},
        {C::PKeys::MULTI_PLAYER, "MULTI_PLAYER"},
        {C::PKeys::SINGLE_ORTEAM_UP, "SINGLE_ORTEAM_UP"},
        {C::PKeys::LAST_TIME_ONLOBBY, "lastTimeOnLobby"},
        {C::PKeys::RewardVideo, "RewardVideo"},
        {C::PKeys::oldUser, "oldUser"},
        {C::PKeys::Token, "Token"},
        {C::PKeys::EmailOTPCode, "EmailOTPCode"},
        {C::PKeys::MobileOTPCode, "MobileOTPCode"},
        {C::PKeys::LastEmailOtpSendTime, "LastEmailOtpSendTime"},
        {C::PKeys::LastSMSOtpSendTime, "LastSMSOtpSendTime"},
        {C::PKeys::ReferCode, "ReferCode"},
        {C::PKeys::AgentCode, "AgentCode"},
        {C::PKeys::CallToAppSettingApi, "CallToAppSettingApi"},
        {C::PKeys::RatingViewCounter, "RatingViewCounter"},
    };
    expectTexts(std::begin(keys), std::end(keys));
}

// The name does not always give the text: EMAIL_ID is "email", FULL_NAME is "fullName" and TYPE is
// "type". Some names differ only in case or underscores and hold different strings, such as IMAGE
// and image, or DEVICE_ID and deviceId, so swapping one for the other changes the key. Each row is
// compared by itself; the order of the rows does not affect the result.
TEST(ConstantsTest, ParameterKeysInOrder) {
    const Text params[] = {
        {C::Param::USERNAME, "USERNAME"},
        {C::Param::FULL_NAME, "fullName"},
        {C::Param::EMAIL_ID, "email"},
        {C::Param::PASSWORD, "PASSWORD"},
        {C::Param::AGENT_ID, "agentId"},
        {C::Param::REFFER_ID, "refferId"},
        {C::Param::GENDER, "GENDER"},
        {C::Param::SOCIAL_ID, "SOCIAL_ID"},
        {C::Param::LOGIN_TYPE, "LOGIN_TYPE"},
        {C::Param::USER_NATIONALITY, "USER_NATIONALITY"},
        {C::Param::USER_LIVING_COUNTRY, "USER_LIVING_COUNTRY"},
        {C::Param::DEVICE_ID, "DEVICE_ID"},
        {C::Param::DEVICE_TYPE, "DEVICE_TYPE"},
        {C::Param::MOBILE_NO, "MOBILE_NO"},
        {C::Param::IMAGE, "IMAGE"},
        {C::Param::OLD_PASSWORD, "OLD_PASSWORD"},
        {C::Param::NEW_PASSWORD, "NEW_PASSWORD"},
        {C::Param::NAME, "NAME"},
        {C::Param::SIZE, "SIZE"},
        {C::Param::DATA, "DATA"},
        {C::Param::ROOM_NAME, "ROOM_NAME"},
        {C::Param::DICE, "DICE"},
        {C::Param::PIN_ID, "PIN_ID"},
        {C::Param::BYTE_PIN, "BYTE_PIN"},
        {C::Param::rooms, "rooms"},
        {C::Param::accessToken, "accessToken"},
        {C::Param::id, "id"},
        {C::Param::image, "image"},
        {C::Param::socialId, "socialId"},
        {C::Param::socialType, "socialType"},
        {C::Param::old_password, "old_password"},
        {C::Param::new_password, "new_password"},
        {C::Param::CODE, "CODE"},
        {C::Param::MESSAGE, "MESSAGE"},
        {C::Param::TYPE, "type"},
        {C::Param::TO, "to"},
        {C::Param::userName, "userName"},
        {C::Param::minAmount, "minAmount"},
        {C::Param::appName, "appName"},
        {C::Param::versionCode, "versionCode"},
        {C::Param::versionName, "versionName"},
        {C::Param::androidVersion, "androidVersion"},
        {C::Param::phoneModel, "phoneModel"},
        {C::Param::deviceId, "deviceId"},
        {C::Param::referrerUrl, "referrerUrl"},
        {C::Param::referrerClickTime, "referrerClickTime"},
        {C::Param::appInstallTime, "appInstallTime"},
        {C::Param::instantExperienceLaunched, "instantExperienceLaunched"},
        {C::Param::token, "token"},
        {C::Param::userNam, "user.userName"},
        {C::Param::userId, "userId"},
    };
    expectTexts(std::begin(params), std::end(params));
    // Used unchanged as a form field name, dot included.
    EXPECT_EQ(std::string_view(C::Param::userNam), "user.userName");
}

// Here the text must equal the identifier letter for letter, leading underscore and case included.
// Renaming a constant therefore means changing its string too, and with it the command's name.
TEST(ConstantsTest, CommandNamesEqualTheirConstantNames) {
    const Text commands[] = {
        {C::Request::_login, "_login"},
        {C::Request::_login_error, "_login_error"},
        {C::Request::_logout, "_logout"},
        {C::Request::_register, "_register"},
        {C::Request::_register_error, "_register_error"},
        {C::Request::_join_room, "_join_room"},
        {C::Request::_leave_room, "_leave_room"},
        {C::Request::_connection, "_connection"},
        {C::Request::_connection_lost, "_connection_lost"},
        {C::Request::_ping_pong, "_ping_pong"},
        {C::Request::ForgetPasswordRequest, "ForgetPasswordRequest"},
        {C::Request::PasswordChangeRequest, "PasswordChangeRequest"},
        {C::Request::ProfileUpdateRequest, "ProfileUpdateRequest"},
        {C::Request::GameListRequest, "GameListRequest"},
        {C::Request::JoinRoomRequest, "JoinRoomRequest"},
        {C::Request::PrivateCreateRequest, "PrivateCreateRequest"},
        {C::Request::PrivateJoinRequest, "PrivateJoinRequest"},
        {C::Request::PrivateUnJoinRequest, "PrivateUnJoinRequest"},
        {C::Request::PrivateStartRequest, "PrivateStartRequest"},
        {C::Request::PlayerUpdateRequest, "PlayerUpdateRequest"},
        {C::Request::DiceClickRequest, "DiceClickRequest"},
        {C::Request::PinClickRequest, "PinClickRequest"},
        {C::Request::ChatRequest, "ChatRequest"},
        {C::Request::BonusClaimRequest, "BonusClaimRequest"},
        {C::Request::SupportChatPushRequest, "SupportChatPushRequest"},
        {C::Request::SupportChatFetchRequest, "SupportChatFetchRequest"},
        {C::Request::PROFILE_INFO_UPDATE_REQUEST, "PROFILE_INFO_UPDATE_REQUEST"},
        {C::Request::BANK_DETAIL_REQUEST, "BANK_DETAIL_REQUEST"},
        {C::Request::KYC_DETAIL_REQUEST, "KYC_DETAIL_REQUEST"},
        {C::Request::PROFILE_EVENT, "PROFILE_EVENT"},
        {C::Request::PrivatePlayerListEvent, "PrivatePlayerListEvent"},
        {C::Request::CodeExpired, "CodeExpired"},
        {C::Request::INIT_GAME_STATE, "INIT_GAME_STATE"},
        {C::Request::GAME_WAITING_STATE, "GAME_WAITING_STATE"},
        {C::Request::PLAYER_WAITING_STATE, "PLAYER_WAITING_STATE"},
        {C::Request::UPDATE_PLAYER_EVENT, "UPDATE_PLAYER_EVENT"},
        {C::Request::DICE_TURN_EVENT, "DICE_TURN_EVENT"},
        {C::Request::PIN_TURN_EVENT, "PIN_TURN_EVENT"},
        {C::Request::WINNER_EVENT, "WINNER_EVENT"},
        {C::Request::GAME_EXIT, "GAME_EXIT"},
        {C::Request::ReconnectGameEvent, "ReconnectGameEvent"},
        {C::Request::DailyBonusEvent, "DailyBonusEvent"},
    };
    expectTexts(std::begin(commands), std::end(commands));
}

// Scene strings do not follow their constants: SPLASH_SCENE is "SplashScreen", and the computer
// board's name starts with a small letter. The lobby strings do repeat their names.
TEST(ConstantsTest, ScenesLobbiesAndLoginTypes) {
    const Text names[] = {
        {C::Scene::SPLASH_SCENE, "SplashScreen"},
        {C::Scene::LOBBY_SCENE, "LobbyScene"},
        {C::Scene::BOARD_SCENE, "Board"},
        {C::Scene::LOCAL_BOARD_SCENE, "LocalPlayerBoard"},
        {C::Scene::WITH_COMPUTER_BOARD_SCENE, "withComputerPlayerBoard"},
        {C::Lobby::LUDO_LOBBY, "LUDO_LOBBY"},
        {C::Lobby::SOCCER_LOBBY, "SOCCER_LOBBY"},
    };
    expectTexts(std::begin(names), std::end(names));
    // The numbers are pinned one by one, so a type inserted before the last, which would shift
    // those after it, shows up here.
    EXPECT_EQ(C::LoginType::CUSTOM, 0);
    EXPECT_EQ(C::LoginType::FACEBOOK, 1);
    EXPECT_EQ(C::LoginType::GOOGLE, 2);
    EXPECT_EQ(C::LoginType::GUEST, 3);
}

// One table for the whole process, whichever test builds it first. The second base lacks its final "/".
const SiteUrl::Settings kSettings{
    .apiBaseUrl = "https://api.example.org/",
    .apiBaseUrlForLudoQuill = "https://quill.example.org/ludo",
    .apiKey = "8207419365",
    .storeUrl = "https://store.example.org/app?id=ludo",
};

TEST(ConstantsTest, SiteUrlAddresses) {
    // The result is not checked, because an earlier test in the same process may already have
    // built the table from these settings.
    SiteUrl::init(kSettings);
    ASSERT_TRUE(SiteUrl::initialised());
    // The first base is given with its final slash and must not get a second one; the other is
    // given without and must gain it. Both then join directly to paths such as "api/v1/fcm".
    const std::string b = "https://api.example.org/";
    const std::string q = "https://quill.example.org/ludo/";
    // Text does not fit here: the expected addresses are joined at run time, and a view of such a
    // temporary string would dangle once the row was built. The row owns its string instead.
    const struct {
        const std::string& actual;
        std::string expected;
    } urls[] = {
        {SiteUrl::BASE_URL(), b},
        {SiteUrl::BASE_URL_FOR_LUDO_QUILL(), q},
        {SiteUrl::tokenKey(), "?key=8207419365"},
        {SiteUrl::DOMAIN_SETTING_URL(), b + "api/v1/appsetting"},
        {SiteUrl::INSTALL_REFERRER_URL(), b + "api/v1/installreferrer"},
        {SiteUrl::FCM_URL(), b + "api/v1/fcm"},
        {SiteUrl::FORGATE_PASSWORD_URL(), b + "api/v1/forgotpassword"},
        {SiteUrl::LEADERBOARD_URL(), b + "api/v1/leaderboard"},
        {SiteUrl::PROFILE_IMAGE_UPLOAD_URL(), b + "api/v1/profileimageupdate"},
        {SiteUrl::IMAGE_DOWNLOAD_BASE_URL(), b + "upload/image/"},
        {SiteUrl::GET_PANCARD(), b + "api/v1/getkycid"},
        {SiteUrl::UPDATE_PANCARD(), b + "api/v1/kycid/handler"},
        {SiteUrl::GET_BANK_ACCOUNT(), b + "api/v1/getkycbank"},
        {SiteUrl::UPDATE_BANK_ACCOUNT(), b + "api/v1/kycbank/handler"},
        {SiteUrl::RESEND_EMAIL_OTP(), b + "api/v1/verification-email-otp-send"},
        {SiteUrl::EMAIL_OTP_VERIFY(), b + "api/v1/verification-email-otp/handler"},
        {SiteUrl::RESEND_SMS_OTP(), b + "api/v1/verification-mobile-otp-send"},
        {SiteUrl::SMS_OTP_VERIFY(), b + "api/v1/verification-mobile-otp/handler"},
        {SiteUrl::GET_WITHDRAWAL_REQUEST(), b + "api/v1/withdraw-req-list"},
        {SiteUrl::MAKE_WITHDRAWAL_REQUEST(), b + "api/v1/make-withdraw-req"},
        {SiteUrl::CANCEL_WITHDRAWAL_REQUEST(), b + "api/v1/cancel-withdraw-req"},
        {SiteUrl::ADD_CASH(), b + "payment/cashfree/"},
        {SiteUrl::GAME_SETTING_URL(),
         "https://quill.example.org/ludo/api/v1/ludoquillappsetting?key=8207419365"},
        {SiteUrl::AD_MANAGE_URL(), q + "api/v1/ludoquilladmanage?key=8207419365"},
        {SiteUrl::PRIVACY(), q + "privacy-policy.php"},
        {SiteUrl::ShareUrl(), "https://store.example.org/app?id=ludo"},
    };
    // The key is expected only in tokenKey and in the two addresses that end with it, the game
    // settings and the ad management ones. The share address is the store's, unchanged.
    for (const auto& u : urls)
        EXPECT_EQ(u.actual, u.expected);
}

TEST(ConstantsTest, SiteUrlIsBuiltOnceOnly) {
    SiteUrl::init(kSettings);
    // The copy differs in one base and in the key, so a rebuild would show both in a joined
    // address and in tokenKey.
    SiteUrl::Settings other = kSettings;
    other.apiBaseUrl = "https://elsewhere.example.org/";
    other.apiKey = "1111111111";
    // A second call with other settings must report false and leave the first table as it was,
    // which the next two checks confirm.
    EXPECT_FALSE(SiteUrl::init(other));
    EXPECT_EQ(SiteUrl::DOMAIN_SETTING_URL(), "https://api.example.org/api/v1/appsetting");
    EXPECT_EQ(SiteUrl::tokenKey(), "?key=8207419365");
}

TEST(ConstantsTest, RedactHidesTheApiKeyInAddresses) {
    // Built first, so that the key in the settings is the one that appears in the addresses below.
    SiteUrl::init(kSettings);
    EXPECT_EQ(SiteUrl::redact(SiteUrl::GAME_SETTING_URL()),
              "https://quill.example.org/ludo/api/v1/ludoquillappsetting?key=***");
    // Each occurrence must be replaced, not just the first, and the text around them kept. A
    // message without the key comes back unchanged.
    EXPECT_EQ(SiteUrl::redact("GET a?key=8207419365 and b?key=8207419365"), "GET a?key=*** and b?key=***");
    EXPECT_EQ(SiteUrl::redact("nothing secret here"), "nothing secret here");
}

} // namespace
