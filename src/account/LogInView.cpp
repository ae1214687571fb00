/*
 * Runs the lobby's login panel and carries a Google or Facebook identity from the provider to the
 * game server. A provider's answer is stored in googleUser or facebookUser, then sent through
 * signUp() at once when connected, or by the connection handler otherwise. socialPending() spans
 * both stages and holds back a second social sign-in, and OnSignUp() clears the stored identities.
 * Hooks are provided in the constructor, button handlers in wire() and the lasting hub handlers in
 * start().
 */
#include "account/LogInView.hpp"

#include "account/AccountCommon.hpp"
#include "account/ForgatePasswordView.hpp"
#include "account/SGoogleLogin.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/tween/Tweens.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "model/Responce.hpp"
#include "session/ServerManager.hpp"

namespace ludo::account {

using engine::Log;
using engine::Tweens;
using lobby::ScreenHook;
using lobby::ScreenHooks;
using LudoGame::Constants;
using session::ServerManager;
namespace c = common;

LogInView* LogInView::instance = nullptr;

namespace {

std::string socialPassword() {
    // Both callers check Instance first, so the empty fallback is not what they send.
    return ServerManager::Instance ? ServerManager::Instance->socialPassword() : std::string();
}

} // namespace

LogInView::LogInView() {
    instance = this;
    // Provided from construction on, so the panel can be opened through the hook while its object
    // is inactive.
    hooks_.push_back(ScreenHooks::provide(ScreenHook::LogInPanelShow,
                                          [this](const std::string&) { gameObject().setActive(true); }));
    hooks_.push_back(ScreenHooks::provide(ScreenHook::FBControllerInit, [this](const std::string&) {
        // A repeated init replaces the controller, and an answer still due to the old one is
        // dropped with its life token.
        fBController_ = std::make_unique<FBController>();
        fBController_->init();
    }));
    hooks_.push_back(ScreenHooks::provide(ScreenHook::FacebookLogout, [this](const std::string&) {
        // Before any controller exists the service is told directly; with no service there is
        // nothing to sign out of.
        if (fBController_)
            fBController_->Facebooklogout();
        else if (auto& s = engine::Services::instance().signIn)
            s->signOut(engine::SignInProvider::Facebook);
    }));
    hooks_.push_back(ScreenHooks::provide(ScreenHook::GoogleLogout, [](const std::string&) {
        SGoogleLogin::getInstance().logout([](const SignInUser&) {});
    }));
}

LogInView::~LogInView() {
    // Leaves instance alone when a newer panel has already taken it over.
    if (instance == this) instance = nullptr;
}

void LogInView::awake() {
    wire();
}

void LogInView::wire() {
    if (wired_) return;
    wired_ = true;
    auto click = [this](engine::Button* b, void (LogInView::*op)()) {
        // Unset buttons are skipped, so a scene may leave some out.
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    click(logInButton, &LogInView::OnLogInClick);
    click(signUpButton, &LogInView::OnSignUpClick);
    click(forgatePasswordButton, &LogInView::forgatePassword);
    click(googleButton, &LogInView::googleLogin);
    click(facebookButton, &LogInView::faceBookLogIn);
    click(closeButton, &LogInView::close);
}

void LogInView::animateIn(engine::GameObject& panel) {
    engine::Transform& t = panel.transform();
    // An earlier pop still running would fight over the same scale.
    Tweens::kill(t);
    t.setLocalScale(0.0f);
    engine::Sequence s = Tweens::sequence();
    // The first step goes from 0 to 0 and so acts as a pause: nothing shows for 0.125 s, the panel
    // overshoots to 1.2 by 0.25 s and settles at 1 after 0.375 s.
    s.append(Tweens::scale(t, 0.0f, stepSeconds))
        .append(Tweens::scale(t, 1.2f, stepSeconds))
        .append(Tweens::scale(t, 1.0f, stepSeconds));
}

void LogInView::onEnable() {
    animateIn(gameObject());
}

void LogInView::start() {
    if (userName) userName->setTextWithoutNotify("");
    if (password) password->setTextWithoutNotify("");
    hub_.push_back(ServerManager::forgatePasswordEventer.add(
        [this](const net::PvObject& p) { OnForgatePasswordEvent(p); }));
    hub_.push_back(ServerManager::signUpEventer.add([this](const net::PvObject& p) { OnSignUp(p); }));
}

void LogInView::OnLogInClick() {
    c::buttonSound();
    // Sent exactly as typed: the operator's answer carries any complaint.
    if (ServerManager::Instance)
        ServerManager::Instance->login(Constants::Lobby::LUDO_LOBBY, userName ? userName->text() : "",
                                       password ? password->text() : "");
    c::showLoader();
}

void LogInView::OnSignUpClick() {
    c::buttonSound();
    if (signUpPanel) signUpPanel->setActive(true);
    gameObject().setActive(false);
}

void LogInView::forgatePassword() {
    c::buttonSound();
    ScreenHooks::run(ScreenHook::ForgatePasswordViewShow);
}

void LogInView::close() {
    c::buttonSound();
    gameObject().setActive(false);
}

bool LogInView::socialPending() const {
    // The flag covers the wait for the provider; the stored users cover the time from its answer
    // until they are cleared.
    return providerWaiting_ || googleUser.has_value() || facebookUser.has_value();
}

void LogInView::putDeviceAndCodes(net::PvObject& p) {
    auto& device = engine::Services::instance().device;
    // All three keys go out even when nothing is known: no device service and no saved codes give
    // three empty strings.
    p.PutUtfString(Constants::Param::deviceId, device ? device->uniqueIdentifier() : std::string());
    engine::Prefs& prefs = engine::Prefs::instance();
    p.PutUtfString("refferId", prefs.getString(Constants::PKeys::ReferCode, ""));
    p.PutUtfString("agentId", prefs.getString(Constants::PKeys::AgentCode, ""));
}

net::PvObject LogInView::socialParams(const SignInUser& user, const char* socialType) {
    net::PvObject p;
    p.PutUtfString("email", user.email);
    p.PutUtfString("fullName", user.displayName);
    p.PutUtfString(Constants::Param::image, user.photoUrl);
    p.PutUtfString(Constants::Param::socialId, user.id);
    p.PutUtfString(Constants::Param::socialType, socialType);
    p.PutUtfString(Constants::Param::accessToken, user.accessToken);
    putDeviceAndCodes(p);
    return p;
}

void LogInView::googleLogin() {
    if (socialPending()) {
        Log::info("A social sign-in is already under way");
        return;
    }
    // Set before login(), so that an answer given inside that call clears the flag instead of
    // being overwritten by it.
    providerWaiting_ = true;
    engine::Weak<LogInView> self(this);
    SGoogleLogin::getInstance().login([self](const SignInUser& result) {
        LogInView* view = self.get();
        if (!view) return;
        view->providerWaiting_ = false;
        // Nothing is stored on failure, so socialPending() is false again and the player can
        // retry.
        if (!result.status) {
            c::hideLoader();
            c::showMessage(result.error);
            return;
        }
        view->googleUser = result;
        // The guard avoids a second handler, which would answer one connection twice.
        if (!view->onConnection_.active())
            view->onConnection_ = ServerManager::OnConnectionEventer.add(
                [view](const net::PvObject& p) { view->OnConnection(p); });
        // When not connected, googleUser stays and OnConnection() sends it later.
        if (c::connected()) {
            view->sendGoogle();
            c::showLoader();
        }
    });
}

// Registers under the e-mail, where sendFacebook() uses the id. Does nothing without a stored user
// or a hub.
void LogInView::sendGoogle() {
    if (!googleUser || !ServerManager::Instance) return;
    ServerManager::Instance->signUp(Constants::Lobby::LUDO_LOBBY, googleUser->email, socialPassword(),
                                    socialParams(*googleUser, "GOOGLE"));
}

void LogInView::sendFacebook() {
    if (!facebookUser || !ServerManager::Instance) return;
    ServerManager::Instance->signUp(Constants::Lobby::LUDO_LOBBY, facebookUser->id, socialPassword(),
                                    socialParams(*facebookUser, "FACEBOOK"));
}

void LogInView::faceBookLogIn() {
    if (socialPending()) {
        Log::info("A social sign-in is already under way");
        return;
    }
    if (!fBController_) {
        fBController_ = std::make_unique<FBController>();
        fBController_->init();
    }
    // Has to precede StartFacebookLogin(): with no sign-in service that call runs the failure
    // callback before returning, and a flag set afterwards would stay true and block later
    // presses.
    providerWaiting_ = true;
    engine::Weak<LogInView> self(this);
    // A cancelled login shows nothing; the player may simply press again.
    fBController_->FBCancelDelegate = [self] {
        if (auto* view = self.get()) view->providerWaiting_ = false;
    };
    fBController_->StartFacebookLogin(
        [self](const std::string& id, const std::string& name, const std::string& email,
               const std::string& picture, const std::string& token) {
            if (auto* view = self.get()) view->onFacebookUser(id, name, email, picture, token);
        },
        [self] {
            if (auto* view = self.get()) view->providerWaiting_ = false;
            c::hideLoader();
            c::showMessage(facebookFailedText);
        });
}

void LogInView::onFacebookUser(const std::string& id, const std::string& name, const std::string& email,
                               const std::string& picture, const std::string& accessToken) {
    providerWaiting_ = false;
    if (!onConnectionForFb_.active())
        onConnectionForFb_ =
            ServerManager::OnConnectionEventer.add([this](const net::PvObject& p) { OnConnectionForFb(p); });
    // Packing the values into a SignInUser lets socialParams() serve both providers.
    SignInUser u;
    u.status = true;
    u.id = id;
    u.displayName = name;
    u.email = email;
    u.photoUrl = picture;
    u.accessToken = accessToken;
    facebookUser = std::move(u);
    if (c::connected()) {
        sendFacebook();
        c::showLoader();
    }
}

void LogInView::OnConnection(const net::PvObject&) {
    if (!googleUser) {
        Log::info("Connected; no Google sign-in waiting");
        return;
    }
    c::showLoader();
    sendGoogle();
    // Cleared only after sendGoogle(), which reads it.
    googleUser.reset();
    onConnection_.reset();
}

void LogInView::OnConnectionForFb(const net::PvObject&) {
    if (!facebookUser) {
        Log::info("Connected; no Facebook sign-in waiting");
        return;
    }
    c::showLoader();
    // facebookUser is kept, so socialPending() holds further presses back until OnSignUp().
    sendFacebook();
    onConnectionForFb_.reset();
}

// The answer is not read: whatever it holds, the stored identities are dropped and no later
// connection sends them. providerWaiting_ is left alone, since the provider's own answer clears
// it.
void LogInView::OnSignUp(const net::PvObject&) {
    onConnection_.reset();
    onConnectionForFb_.reset();
    c::hideLoader();
    googleUser.reset();
    facebookUser.reset();
}

void LogInView::OnForgatePasswordEvent(const net::PvObject& param) {
    // An unreadable answer gives an empty message, and the dialog closes whatever the status.
    auto answer = c::read<Ludo::model::Responce>(param);
    c::hideLoader();
    c::showMessage(answer ? answer->message : std::string());
    if (ForgatePasswordView::instance) ForgatePasswordView::instance->hide();
}

} // namespace ludo::account
