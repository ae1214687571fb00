/*
 * Drives an e-mail row and a mobile row through the same code: row(kind) gathers one row's
 * widgets, storage keys, texts and addresses, and the other methods work on that. A send stores
 * its time and the answer's data, then starts the wait; a verify posts the typed code together
 * with that data and marks the signed-in user as verified. Enabling the panel draws both rows from
 * Application::user and resumes waits from the stored times, so no routine has to outlive a hidden
 * panel.
 */
#include "account/VerificationPanel.hpp"

#include <charconv>

#include <boost/json/serialize.hpp>

#include "account/AccountCommon.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Tracked.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "model/ApiBase.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "session/GameUtil.hpp"
#include "session/ServerManager.hpp"

namespace ludo::account {

using engine::Prefs;
using LudoGame::Application;
using LudoGame::Constants;
using session::GameUtil;
using session::ServerManager;
namespace c = common;

VerificationPanel* VerificationPanel::instance = nullptr;

namespace {

// Cuts blanks, tabs and line ends at both ends: "  123 " has first 2 and last 4, so three
// characters are kept.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text with nothing but blanks ends here; substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// A field that is not set reads as empty, so verify refuses it by length instead of following a
// null pointer.
std::string textOf(const engine::InputField* f) {
    return f ? f->text() : std::string();
}

void showObject(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

template <class W> void showWidget(W* w, bool on) {
    if (w) w->gameObject().setActive(on);
}

// What the operator's data value becomes when stored: a text as it is, anything else as JSON.
std::string dataText(const boost::json::value& v) {
    // Serializing a string would add quotation marks, and a null would become the word "null";
    // both are handled apart. A number 42 is stored as "42".
    if (v.is_string()) return std::string(v.get_string());
    if (v.is_null()) return {};
    return boost::json::serialize(v);
}

} // namespace

// A short-lived view of one row, built anew wherever it is needed. It owns nothing: the pointers
// lead to the panel's widgets and the two URLs are references, so a Row must not be kept beyond
// the panel or those strings.
struct VerificationPanel::Row {
    engine::InputField* contact;
    engine::Button* resend;
    engine::Text* timer;
    engine::InputField* code;
    engine::Button* verify;
    engine::GameObject* mark;
    // Points to the panel's own handle, so clearing it through a Row clears the member itself.
    engine::RoutineHandle* countdown;
    const char* sendTimeKey;
    const char* codeKey;
    const char* waitSuffix;
    const char* badContactText;
    const char* badCodeText;
    const std::string& sendUrl;
    const std::string& verifyUrl;
    const char* contactField;
};

// The values are matched to Row's fields by position. Many neighbours share a type, so two swapped
// entries would still compile; change the field order and both lists together.
VerificationPanel::Row VerificationPanel::row(Kind kind) {
    if (kind == Kind::Email)
        return {emailIdIF,
                resendEmailButton,
                emailTimer,
                emailIdOTPIF,
                emailOTPVerifyButton,
                emailVerifyImage,
                &emailCountdown_,
                Constants::PKeys::LastEmailOtpSendTime,
                Constants::PKeys::EmailOTPCode,
                emailWaitSuffix,
                badEmailText,
                badEmailOtpText,
                Constants::SiteUrl::RESEND_EMAIL_OTP(),
                Constants::SiteUrl::EMAIL_OTP_VERIFY(),
                "emailid"};
    return {mobileNoIF,
            resendMobileNoButton,
            mobileNoTimer,
            mobileNoOTPIF,
            mobileNoOTPVerifyButton,
            mobileVerifyImage,
            &mobileCountdown_,
            Constants::PKeys::LastSMSOtpSendTime,
            Constants::PKeys::MobileOTPCode,
            smsWaitSuffix,
            badMobileText,
            badMobileOtpText,
            Constants::SiteUrl::RESEND_SMS_OTP(),
            Constants::SiteUrl::SMS_OTP_VERIFY(),
            "mobileNo"};
}

VerificationPanel::VerificationPanel() {
    instance = this;
}

VerificationPanel::~VerificationPanel() {
    if (instance == this) instance = nullptr;
}

void VerificationPanel::awake() {
    wire();
}

void VerificationPanel::wire() {
    // awake and onEnable both call this; the flag keeps each button at one handler.
    if (wired_) return;
    wired_ = true;
    auto click = [this](engine::Button* b, void (VerificationPanel::*op)()) {
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    click(resendEmailButton, &VerificationPanel::resentEmailOtp);
    click(emailOTPVerifyButton, &VerificationPanel::emailOtpVerify);
    click(resendMobileNoButton, &VerificationPanel::resentSMSOtp);
    click(mobileNoOTPVerifyButton, &VerificationPanel::mobileOtpVerify);
}

void VerificationPanel::onEnable() {
    wire();
    if (!Application::user) return; // the KYC screen is reached only signed in
    const Ludo::model::User& user = *Application::user;
    if (emailIdIF) emailIdIF->setTextWithoutNotify(user.email);
    if (mobileNoIF) mobileNoIF->setTextWithoutNotify(user.mobileNo);
    // Drawing comes before the count-downs: it opens the contact and shows the resend button of an
    // unverified row, which a running wait must then lock and hide again.
    mobileVerified(user.mobileNoVerify);
    emailIdVerified(user.emailVerify);
    // Routines end when the panel is hidden (a tab switch); the stored send time lets them go on
    // where they were.
    if (!user.emailVerify) restartCountdown(Kind::Email);
    if (!user.mobileNoVerify) restartCountdown(Kind::Mobile);
}

void VerificationPanel::onDisable() {
    // The routines have ended with the hiding, so the handles are emptied and restartCountdown
    // does not try to stop an old one.
    emailCountdown_ = {};
    mobileCountdown_ = {};
}

void VerificationPanel::emailIdVerified(bool isVerified) {
    look(Kind::Email, isVerified);
}

void VerificationPanel::mobileVerified(bool isVerified) {
    look(Kind::Mobile, isVerified);
}

// A verified row keeps just its locked contact and the mark; an unverified one shows the rest. The
// timer appears here too, until the count-down settles whether it stays.
void VerificationPanel::look(Kind kind, bool verified) {
    const Row r = row(kind);
    if (r.contact) r.contact->setInteractable(!verified);
    showWidget(r.resend, !verified);
    showWidget(r.timer, !verified);
    showWidget(r.code, !verified);
    showWidget(r.verify, !verified);
    showObject(r.mark, verified);
}

// With stored "1000000", a wait of 180 and now 1060000, the result is 1000000 + 180000 - 1060000 =
// 120000, two minutes. A negative result means the wait is over.
std::int64_t VerificationPanel::remainingMs(std::string_view stored, int waitSeconds, std::int64_t now) {
    std::int64_t sent = 0;
    const std::string text = trimmed(stored);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), sent);
    // from_chars stops at the first character that is no digit, so the end is compared too:
    // "123abc" is refused. A time after now, as when the clock was set back, would otherwise
    // stretch the wait beyond waitSeconds.
    if (ec != std::errc() || end != text.data() + text.size() || sent < 0 || sent > now) {
        if (!text.empty() && text != "0") engine::Log::warn("Stored code send time '{}' ignored", text);
        sent = 0;
    }
    // Widened before multiplying, so a long wait cannot overflow an int.
    return sent + static_cast<std::int64_t>(waitSeconds) * 1000 - now;
}

void VerificationPanel::restartCountdown(Kind kind) {
    const Row r = row(kind);
    // Two routines on one row would both write its timer, so the old one goes first.
    if (*r.countdown) stopRoutine(*r.countdown);
    *r.countdown = {};
    // A hidden panel starts nothing; onEnable picks the wait up from the stored time.
    if (!gameObject().activeInHierarchy()) return;
    *r.countdown = startRoutine(countdown(kind));
}

// Locks the contact and hides resend until the wait is over, then gives both back. The code field
// and verify button stay visible afterwards, so a code that arrives late can still be entered.
engine::Routine VerificationPanel::countdown(Kind kind) {
    const Row r = row(kind);
    if (r.contact) r.contact->setInteractable(false);
    showWidget(r.resend, false);
    showWidget(r.timer, true);
    showWidget(r.code, true);
    showWidget(r.verify, true);
    // The clock is read just once; after that each one-second wait takes off 1000. Starting at
    // 2500, the loop passes 1500 and 500 and ends at -500. With no stored time the value is
    // already negative and resend opens without a wait.
    std::int64_t remaining = remainingMs(Prefs::instance().getString(r.sendTimeKey, "0"), resentOTPMaxTime,
                                         GameUtil::milliSecond());
    if (r.timer && remaining >= 0) r.timer->text = std::to_string(remaining / 1000) + r.waitSuffix;
    while (remaining >= 0) {
        co_await engine::waitRealtime(1.0);
        remaining -= 1000;
        if (r.timer) r.timer->text = std::to_string(remaining / 1000) + r.waitSuffix;
    }
    if (r.contact) r.contact->setInteractable(true);
    showWidget(r.resend, true);
    showWidget(r.timer, false);
    *r.countdown = {};
}

void VerificationPanel::resentEmailOtp() {
    send(Kind::Email);
}

void VerificationPanel::resentSMSOtp() {
    send(Kind::Mobile);
}

void VerificationPanel::emailOtpVerify() {
    verify(Kind::Email);
}

void VerificationPanel::mobileOtpVerify() {
    verify(Kind::Mobile);
}

void VerificationPanel::send(Kind kind) {
    const Row r = row(kind);
    const std::string contact = textOf(r.contact);
    // A mobile number passes when ten characters are left after trimming.
    const bool valid = kind == Kind::Email ? GameUtil::IsValidEmail(contact) : trimmed(contact).size() == 10;
    if (!valid) {
        c::showMessage(r.badContactText);
        return;
    }
    if (!ServerManager::Instance) return;
    ServerManager::FormFields form{{"token", c::accessToken()}, {r.contactField, contact}};
    c::showLoader();
    // The answer may come after the panel is destroyed, so the callback holds a weak reference and
    // the kind, and builds its Row again from the live panel.
    engine::Weak<VerificationPanel> self(this);
    ServerManager::Instance->wsPost(
        r.sendUrl, form,
        [self, kind](const std::string& body) {
            // Hidden before the checks below, so an unreadable answer does not leave the loader
            // up.
            c::hideLoader();
            auto answer = Ludo::model::RecordCodec::decode<Ludo::model::ApiBase>(body);
            VerificationPanel* panel = self.get();
            if (!answer || !panel || !Application::user) return;
            const Row rr = panel->row(kind);
            if (answer->status) {
                // The time must be stored before the count-down restarts, because the routine
                // reads it from Prefs. Just after a send the timer therefore begins near 180 with
                // the default wait.
                Prefs::instance().setString(rr.sendTimeKey, std::to_string(GameUtil::milliSecond()));
                panel->restartCountdown(kind);
                // verify sends this back as "code" beside the digits the player typed.
                Prefs::instance().setString(rr.codeKey, dataText(answer->data));
            }
            c::showMessage(answer->message);
        },
        nullptr);
}

void VerificationPanel::verify(Kind kind) {
    const Row r = row(kind);
    const std::string code = textOf(r.code);
    if (trimmed(code).size() != 6) {
        c::showMessage(r.badCodeText);
        return;
    }
    if (!ServerManager::Instance) return;
    // "code" is what the last successful send stored for this row, or empty when there is none;
    // "otp" is the text from the field.
    ServerManager::FormFields form{
        {"token", c::accessToken()}, {"code", Prefs::instance().getString(r.codeKey, "")}, {"otp", code}};
    c::showLoader();
    engine::Weak<VerificationPanel> self(this);
    ServerManager::Instance->wsPost(
        r.verifyUrl, form,
        [self, kind](const std::string& body) {
            c::hideLoader();
            auto answer = Ludo::model::RecordCodec::decode<Ludo::model::ApiBase>(body);
            VerificationPanel* panel = self.get();
            // Signed out meanwhile: the answer belongs to an account that is no longer here.
            if (!answer || !panel || !Application::user) return;
            if (answer->status) {
                const Row rr = panel->row(kind);
                // Stopped before the row is drawn as verified; a count-down left running would at
                // its end unlock the contact and show resend again.
                if (*rr.countdown) panel->stopRoutine(*rr.countdown);
                *rr.countdown = {};
                // Kept in the user record as well, so the next onEnable draws the row as verified
                // and starts no wait for it.
                if (kind == Kind::Email)
                    Application::user->emailVerify = true;
                else
                    Application::user->mobileNoVerify = true;
                panel->look(kind, true);
            }
            // Shown for a refusal too, where the row stays as it was and another code can be
            // tried.
            c::showMessage(answer->message);
        },
        nullptr);
}

} // namespace ludo::account
