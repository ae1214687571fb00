/*
 * Holds the HTTP addresses in one process-wide table, which starts empty and is filled once from
 * the deployment settings. The first init call joins each path to one of two base addresses, and
 * the accessors then hand out references into that table. Screens must therefore read addresses
 * after init, or they get empty text. The API key is kept beside the addresses because redact
 * needs it to mask text meant for logs.
 */
#include "model/Constants.hpp"

namespace LudoGame {
namespace {

// All strings stay empty until init fills them; built is what tells an unfilled table from one
// filled with empty settings.
struct Table {
    bool built = false;
    std::string apiKey;
    std::string BASE_URL, BASE_URL_FOR_LUDO_QUILL, tokenKey;
    std::string DOMAIN_SETTING_URL, INSTALL_REFERRER_URL, FCM_URL, FORGATE_PASSWORD_URL, LEADERBOARD_URL,
        PROFILE_IMAGE_UPLOAD_URL, IMAGE_DOWNLOAD_BASE_URL, GET_PANCARD, UPDATE_PANCARD, GET_BANK_ACCOUNT,
        UPDATE_BANK_ACCOUNT, RESEND_EMAIL_OTP, EMAIL_OTP_VERIFY, RESEND_SMS_OTP, SMS_OTP_VERIFY,
        GET_WITHDRAWAL_REQUEST, MAKE_WITHDRAWAL_REQUEST, CANCEL_WITHDRAWAL_REQUEST, ADD_CASH,
        GAME_SETTING_URL, AD_MANAGE_URL, PRIVACY, ShareUrl;
};

// The local static is constructed on first use, so the table is ready even for a caller running
// during static initialisation. It is never replaced, which keeps the references returned by the
// accessors valid until program exit.
Table& table() {
    static Table t;
    return t;
}

// Every path is appended directly, so a base written without its final "/" would run into the path.
std::string withSlash(std::string base) {
    // The empty test must come first, since back() on an empty string is undefined. "host/app"
    // gains a slash, "host/app/" is unchanged, and an empty base stays empty, leaving bare paths
    // such as "api/v1/fcm".
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

} // namespace

bool Constants::SiteUrl::init(const Settings& s) {
    Table& t = table();
    // A repeated call returns before reading its settings, so different values passed later are
    // ignored and addresses already handed out keep their text.
    if (t.built) return false;
    t.built = true;
    t.apiKey = s.apiKey;
    t.BASE_URL = withSlash(s.apiBaseUrl);
    t.BASE_URL_FOR_LUDO_QUILL = withSlash(s.apiBaseUrlForLudoQuill);
    // Must be set before GAME_SETTING_URL and AD_MANAGE_URL below, which copy it onto their ends.
    t.tokenKey = "?key=" + s.apiKey;
    // The references name the table's normalised bases, not the raw settings, so each path below
    // can start without a slash.
    const std::string& b = t.BASE_URL;
    const std::string& q = t.BASE_URL_FOR_LUDO_QUILL;
    t.DOMAIN_SETTING_URL = b + "api/v1/appsetting";
    t.INSTALL_REFERRER_URL = b + "api/v1/installreferrer";
    t.FCM_URL = b + "api/v1/fcm";
    t.FORGATE_PASSWORD_URL = b + "api/v1/forgotpassword";
    t.LEADERBOARD_URL = b + "api/v1/leaderboard";
    t.PROFILE_IMAGE_UPLOAD_URL = b + "api/v1/profileimageupdate";
    // Keeps its final slash, so text appended directly to it starts a new path segment.
    t.IMAGE_DOWNLOAD_BASE_URL = b + "upload/image/";
    t.GET_PANCARD = b + "api/v1/getkycid";
    t.UPDATE_PANCARD = b + "api/v1/kycid/handler";
    t.GET_BANK_ACCOUNT = b + "api/v1/getkycbank";
    t.UPDATE_BANK_ACCOUNT = b + "api/v1/kycbank/handler";
    t.RESEND_EMAIL_OTP = b + "api/v1/verification-email-otp-send";
    t.EMAIL_OTP_VERIFY = b + "api/v1/verification-email-otp/handler";
    t.RESEND_SMS_OTP = b + "api/v1/verification-mobile-otp-send";
    t.SMS_OTP_VERIFY = b + "api/v1/verification-mobile-otp/handler";
    t.GET_WITHDRAWAL_REQUEST = b + "api/v1/withdraw-req-list";
    t.MAKE_WITHDRAWAL_REQUEST = b + "api/v1/make-withdraw-req";
    t.CANCEL_WITHDRAWAL_REQUEST = b + "api/v1/cancel-withdraw-req";
    t.ADD_CASH = b + "payment/cashfree/";
    // The key is part of this address and the next one, so pass them through redact before logging
    // them.
    t.GAME_SETTING_URL = q + "api/v1/ludoquillappsetting" + t.tokenKey;
    t.AD_MANAGE_URL = q + "api/v1/ludoquilladmanage" + t.tokenKey;
    t.PRIVACY = q + "privacy-policy.php";
    // Taken over as given: a complete address gets neither a base nor an added slash.
    t.ShareUrl = s.storeUrl;
    return true;
}

bool Constants::SiteUrl::initialised() {
    return table().built;
}

// Works on a copy and masks each occurrence of the key, wherever it stands. With the key "abc",
// "?key=abc&x=abc" becomes "?key=***&x=***".
std::string Constants::SiteUrl::redact(std::string_view text) {
    const std::string& key = table().apiKey;
    std::string out(text);
    // Before init, or with no key configured, the text comes back unchanged. Without this exit the
    // loop would never end, because an empty search text matches at every position.
    if (key.empty()) return out;
    // The search resumes 3 characters on, just past the inserted mask, so the mask itself is never
    // searched again, even if the key consists of asterisks.
    for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 3))
        out.replace(at, key.size(), "***");
    return out;
}

// Like the accessors below, this returns a reference into the table: one taken before init shows
// the filled text afterwards, while a copy taken then stays empty.
const std::string& Constants::SiteUrl::BASE_URL() {
    return table().BASE_URL;
}
const std::string& Constants::SiteUrl::BASE_URL_FOR_LUDO_QUILL() {
    return table().BASE_URL_FOR_LUDO_QUILL;
}
const std::string& Constants::SiteUrl::tokenKey() {
    return table().tokenKey;
}
const std::string& Constants::SiteUrl::DOMAIN_SETTING_URL() {
    return table().DOMAIN_SETTING_URL;
}
const std::string& Constants::SiteUrl::INSTALL_REFERRER_URL() {
    return table().INSTALL_REFERRER_URL;
}
const std::string& Constants::SiteUrl::FCM_URL() {
    return table().FCM_URL;
}
const std::string& Constants::SiteUrl::FORGATE_PASSWORD_URL() {
    return table().FORGATE_PASSWORD_URL;
}
const std::string& Constants::SiteUrl::LEADERBOARD_URL() {
    return table().LEADERBOARD_URL;
}
const std::string& Constants::SiteUrl::PROFILE_IMAGE_UPLOAD_URL() {
    return table().PROFILE_IMAGE_UPLOAD_URL;
}
const std::string& Constants::SiteUrl::IMAGE_DOWNLOAD_BASE_URL() {
    return table().IMAGE_DOWNLOAD_BASE_URL;
}
const std::string& Constants::SiteUrl::GET_PANCARD() {
    return table().GET_PANCARD;
}
const std::string& Constants::SiteUrl::UPDATE_PANCARD() {
    return table().UPDATE_PANCARD;
}
const std::string& Constants::SiteUrl::GET_BANK_ACCOUNT() {
    return table().GET_BANK_ACCOUNT;
}
const std::string& Constants::SiteUrl::UPDATE_BANK_ACCOUNT() {
    return table().UPDATE_BANK_ACCOUNT;
}
const std::string& Constants::SiteUrl::RESEND_EMAIL_OTP() {
    return table().RESEND_EMAIL_OTP;
}
const std::string& Constants::SiteUrl::EMAIL_OTP_VERIFY() {
    return table().EMAIL_OTP_VERIFY;
}
const std::string& Constants::SiteUrl::RESEND_SMS_OTP() {
    return table().RESEND_SMS_OTP;
}
const std::string& Constants::SiteUrl::SMS_OTP_VERIFY() {
    return table().SMS_OTP_VERIFY;
}
const std::string& Constants::SiteUrl::GET_WITHDRAWAL_REQUEST() {
    return table().GET_WITHDRAWAL_REQUEST;
}
const std::string& Constants::SiteUrl::MAKE_WITHDRAWAL_REQUEST() {
    return table().MAKE_WITHDRAWAL_REQUEST;
}
const std::string& Constants::SiteUrl::CANCEL_WITHDRAWAL_REQUEST() {
    return table().CANCEL_WITHDRAWAL_REQUEST;
}
const std::string& Constants::SiteUrl::ADD_CASH() {
    return table().ADD_CASH;
}
const std::string& Constants::SiteUrl::GAME_SETTING_URL() {
    return table().GAME_SETTING_URL;
}
const std::string& Constants::SiteUrl::AD_MANAGE_URL() {
    return table().AD_MANAGE_URL;
}
const std::string& Constants::SiteUrl::PRIVACY() {
    return table().PRIVACY;
}
const std::string& Constants::SiteUrl::ShareUrl() {
    return table().ShareUrl;
}

} // namespace LudoGame
