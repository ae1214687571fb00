/*
 * Three lobby hooks end in one open(), where the Form value alone decides which of the three
 * buttons show. Activating the object leads to onEnable(), which restores the time scales and pops
 * the panel in; a dialog that is already up gets the same two steps from open() itself. Cancel and
 * ok leave through close(), while update keeps the dialog on screen. The download address and the
 * version limits live in the shared Application::gameSettingData, which may be absent.
 */
#include "ui/AppSettingView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::ui {

using lobby::ScreenHook;
using lobby::ScreenHooks;
using LudoGame::Application;

AppSettingView* AppSettingView::instance = nullptr;

namespace {

void setShown(engine::Button* b, bool on) {
    if (b) b->gameObject().setActive(on);
}

void buttonSound() {
    if (SoundManager::instance) SoundManager::instance->buttonClickMusic();
}

} // namespace

AppSettingView::AppSettingView() {
    instance = this;
    // The callbacks capture this, so their subscriptions are held in a member and do not outlast
    // the dialog.
    hooks_.push_back(ScreenHooks::provide(ScreenHook::AppSettingViewMinVersion,
                                          [this](const std::string& msg) { showforMinVersion(msg); }));
    hooks_.push_back(
        ScreenHooks::provide(ScreenHook::AppSettingViewMinAndMaxVersion,
                             [this](const std::string& msg) { showforMinVersionAndMaxVersion(msg); }));
    hooks_.push_back(ScreenHooks::provide(ScreenHook::AppSettingViewMaintenance,
                                          [this](const std::string& msg) { maintenance(msg); }));
}

AppSettingView::~AppSettingView() {
    // A newer dialog may already have taken over instance; clearing it without the test would lose
    // that one.
    if (instance == this) instance = nullptr;
}

void AppSettingView::awake() {
    wire();
}

void AppSettingView::wire() {
    // Both awake() and open() come here, and a second pass would connect each handler again, so
    // one tap would run it twice. The flag is set even when a button is null, so the references
    // must be in place before the first call.
    if (wired_) return;
    wired_ = true;
    auto click = [this](engine::Button* b, void (AppSettingView::*op)()) {
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    click(update, &AppSettingView::updateButtonClick);
    click(cancel, &AppSettingView::cancelButtonClick);
    click(ok, &AppSettingView::okButtonClick);
}

void AppSettingView::onEnable() {
    // However it was made visible, a paused game runs again under the dialog and the panel pops in.
    engine::Engine::resetTimeScales();
    if (popUp) PopupAnimation::popIn(*popUp);
}

void AppSettingView::open(Form form, const std::string& msg) {
    if (SoundManager::instance) SoundManager::instance->popUpMusic();
    if (message) message->text = msg;
    // Message and buttons are set before the object is activated, so the panel never pops in with
    // the previous form's content. Form::optional, for example, shows update and cancel and hides
    // ok.
    setShown(update, form != Form::maintenance);
    setShown(cancel, form == Form::optional);
    setShown(ok, form == Form::maintenance);
    if (gameObject().activeSelf()) {
        // Already up (one form after another): the new form pops in as well.
        engine::Engine::resetTimeScales();
        if (popUp) PopupAnimation::popIn(*popUp);
    } else {
        // Activation brings onEnable(), which resets time and starts the pop-in, so neither is
        // repeated here.
        gameObject().setActive(true);
    }
    wire();
}

void AppSettingView::showforMinVersion(const std::string& msg) {
    open(Form::forced, msg);
}

void AppSettingView::showforMinVersionAndMaxVersion(const std::string& msg) {
    open(Form::optional, msg);
}

void AppSettingView::maintenance(const std::string& msg) {
    open(Form::maintenance, msg);
}

void AppSettingView::updateButtonClick() {
    buttonSound();
    std::string address;
    // An absent record and an empty apkUrl both fall through to ShareUrl(); when that is empty
    // too, nothing is opened.
    if (Application::gameSettingData) address = Application::gameSettingData->data.apkUrl;
    if (address.empty()) address = LudoGame::Constants::SiteUrl::ShareUrl();
    if (address.empty()) {
        engine::Log::warn("No download address and no store page in this build's settings");
        return;
    }
    engine::Services::instance().urlOpener->openUrl(address);
}

void AppSettingView::close() {
    if (popUp)
        PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

void AppSettingView::cancelButtonClick() {
    engine::Engine::resetTimeScales();
    buttonSound();
    close();
    if (Application::gameSettingData) {
        // Only the record in memory changes; okButtonClick() leaves these limits alone.
        Application::gameSettingData->data.minVersion = 0;
        Application::gameSettingData->data.maxVersion = 0;
    }
}

void AppSettingView::okButtonClick() {
    engine::Engine::resetTimeScales();
    buttonSound();
    close();
}

} // namespace ludo::ui
