/*
 * Runs the forgotten-password dialog from opening to answer. The show hook opens it, submitEmail()
 * posts the typed address over HTTP, and onAnswer() decodes the reply, shows its message and
 * closes the dialog only on a good status. The shared loader is raised before the post and lowered
 * when the reply arrives, whether or not the dialog still exists.
 */
#include "account/ForgatePasswordView.hpp"

#include "account/AccountCommon.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/tween/Tweens.hpp"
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

ForgatePasswordView* ForgatePasswordView::instance = nullptr;

ForgatePasswordView::ForgatePasswordView() {
    instance = this;
    showHook_ =
        ScreenHooks::provide(ScreenHook::ForgatePasswordViewShow, [this](const std::string&) { show(); });
}

ForgatePasswordView::~ForgatePasswordView() {
    // A dialog built before this one is destroyed has already taken instance, and must keep it.
    if (instance == this) instance = nullptr;
}

void ForgatePasswordView::awake() {
    wire();
}

void ForgatePasswordView::wire() {
    // Both awake() and show() call this; without the guard each click would submit twice.
    if (wired_) return;
    wired_ = true;
    if (submitButton) wiring_.push_back(submitButton->onClick.add([this] { submitEmail(); }));
    if (closeButton) wiring_.push_back(closeButton->onClick.add([this] { hide(); }));
}

void ForgatePasswordView::show() {
    c::popUpSound();
    gameObject().setActive(true);
    wire();
    if (popUp) ui::PopupAnimation::popIn(*popUp);
}

void ForgatePasswordView::hide() {
    c::buttonSound();
    if (popUp)
        ui::PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

void ForgatePasswordView::submitEmail() {
    c::buttonSound();
    c::showLoader();
    auto* hub = ServerManager::Instance;
    if (!hub) {
        engine::Log::warn("Forgot password: no session hub");
        return;
    }
    engine::Weak<ForgatePasswordView> self(this);
    hub->wsPost(
        Constants::SiteUrl::FORGATE_PASSWORD_URL(), {{"email", email ? email->text() : std::string()}},
        [self](const std::string& body) {
            // The dialog may be gone by now, but the loader is shared and still has to go.
            if (auto* view = self.get())
                view->onAnswer(body);
            else
                c::hideLoader();
        },
        nullptr);
}

void ForgatePasswordView::onAnswer(const std::string& body) {
    auto answer = Ludo::model::RecordCodec::decode<Ludo::model::Responce>(body);
    c::hideLoader();
    // An undecodable reply or a false status leaves the dialog open, so the address can be
    // corrected and sent again.
    if (answer && answer->status) {
        // At once, without the closing animation.
        if (popUp) {
            // A pop-in still running would go on writing the scale after it is set to 0.
            engine::Tweens::kill(popUp->transform());
            popUp->transform().setLocalScale(0.0f);
        }
        gameObject().setActive(false);
    }
    c::showMessage(answer ? answer->message : std::string());
}

} // namespace ludo::account
