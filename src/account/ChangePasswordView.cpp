/*
 * Runs the change-password popup: show clears the form and subscribes to the answer event, a
 * submit sends the request through ServerManager, and the answer closes the popup or leaves it
 * open. The subscription lasts only while the popup is open, so show has to come before a submit
 * for its answer to be heard.
 */
#include "account/ChangePasswordView.hpp"

#include "account/AccountCommon.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "model/Responce.hpp"
#include "session/ServerManager.hpp"
#include "ui/PopupAnimation.hpp"

namespace ludo::account {

using lobby::ScreenHook;
using lobby::ScreenHooks;
using LudoGame::Constants;
using session::ServerManager;
namespace c = common;

ChangePasswordView* ChangePasswordView::instance = nullptr;

ChangePasswordView::ChangePasswordView() {
    instance = this;
    showHook_ =
        ScreenHooks::provide(ScreenHook::ChangePasswordViewShow, [this](const std::string&) { show(); });
}

ChangePasswordView::~ChangePasswordView() {
    // A newer view may have taken over the pointer, and destroying the old one must not clear it.
    if (instance == this) instance = nullptr;
}

void ChangePasswordView::awake() {
    wire();
}

void ChangePasswordView::wire() {
    // Both awake and show call this; the flag keeps a click from being handled twice.
    if (wired_) return;
    wired_ = true;
    if (submitButton) wiring_.push_back(submitButton->onClick.add([this] { changePasswordSubmit(); }));
    if (closeButton) wiring_.push_back(closeButton->onClick.add([this] { backButton(); }));
}

void ChangePasswordView::show() {
    c::popUpSound();
    gameObject().setActive(true);
    wire();
    // Clears passwords typed earlier, without raising the fields' change events.
    for (engine::InputField* f : {oldPassword, newPassword, retypePassword})
        if (f) f->setTextWithoutNotify("");
    // Showing an open popup again must not add a second handler.
    if (!answer_.active())
        answer_ = ServerManager::PasswordChangeResponseEventer.add(
            [this](const net::PvObject& p) { passwordChangeResponseEvent(p); });
    if (popUp) ui::PopupAnimation::popIn(*popUp);
}

void ChangePasswordView::hide() {
    // Dropped before the closing animation, so an answer arriving meanwhile is not handled.
    answer_.reset();
    if (popUp)
        ui::PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

void ChangePasswordView::backButton() {
    c::buttonSound();
    hide();
}

void ChangePasswordView::onDisable() {
    answer_.reset();
}

void ChangePasswordView::changePasswordSubmit() {
    c::buttonSound();
    const std::string fresh = newPassword ? newPassword->text() : std::string();
    const std::string again = retypePassword ? retypePassword->text() : std::string();
    // Only the two new entries are compared here; a wrong old password shows in the server's
    // answer.
    if (fresh != again) {
        c::showMessage(mismatchText);
        return;
    }
    c::showLoader();
    net::PvObject p;
    p.PutUtfString(Constants::Param::old_password, oldPassword ? oldPassword->text() : std::string());
    p.PutUtfString(Constants::Param::new_password, fresh);
    if (ServerManager::Instance) ServerManager::Instance->changePasswordRequest(std::move(p));
}

void ChangePasswordView::passwordChangeResponseEvent(const net::PvObject& param) {
    auto answer = c::read<Ludo::model::Responce>(param);
    c::hideLoader();
    // A refused or undecodable answer leaves the form open for another try.
    if (answer && answer->status) hide();
    c::showMessage(answer ? answer->message : std::string());
}

} // namespace ludo::account
