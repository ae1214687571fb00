/*
 * Collects a new player's name, e-mail and password and passes them to the game server through
 * ServerManager, or swaps this panel for the login one. Buttons are bound once in awake, the
 * fields are emptied in start, and the entrance animation, shared with LogInView, plays at each
 * enable.
 */
#include "account/SignUpView.hpp"

#include "account/AccountCommon.hpp"
#include "account/LogInView.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"

namespace ludo::account {

using LudoGame::Constants;
using session::ServerManager;
namespace c = common;

SignUpView* SignUpView::instance = nullptr;

SignUpView::SignUpView() {
    instance = this;
}

SignUpView::~SignUpView() {
    // If a second view has already taken over instance, destroying the first must not clear it.
    if (instance == this) instance = nullptr;
}

void SignUpView::awake() {
    wire();
}

void SignUpView::wire() {
    // A second pass would bind the buttons again and run each click twice.
    if (wired_) return;
    wired_ = true;
    auto click = [this](engine::Button* b, void (SignUpView::*op)()) {
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    click(signUpButton, &SignUpView::OnSignUpClick);
    click(logInButton, &SignUpView::OnLogInClick);
    click(closeButton, &SignUpView::close);
}

void SignUpView::onEnable() {
    LogInView::animateIn(gameObject());
}

void SignUpView::start() {
    for (engine::InputField* f : {userName, emailId, password})
        if (f) f->setTextWithoutNotify("");
}

void SignUpView::OnSignUpClick() {
    c::buttonSound();
    // Read once, because it goes both into the record and to signUp as a separate argument.
    const std::string email = emailId ? emailId->text() : std::string();
    net::PvObject p;
    p.PutUtfString("email", email);
    p.PutUtfString("fullName", userName ? userName->text() : std::string());
    // Must come before the signUp call, which moves p away.
    LogInView::putDeviceAndCodes(p);
    if (ServerManager::Instance)
        ServerManager::Instance->signUp(Constants::Lobby::LUDO_LOBBY, email,
                                        password ? password->text() : std::string(), std::move(p));
    c::showLoader();
    if (auto& analytics = engine::Services::instance().analytics) analytics->logSignUp("Normal");
}

void SignUpView::OnLogInClick() {
    c::buttonSound();
    if (loginPanel) loginPanel->setActive(true);
    gameObject().setActive(false);
}

void SignUpView::close() {
    c::buttonSound();
    gameObject().setActive(false);
}

} // namespace ludo::account
