/*
 * Drives the settings dialog: it loads the stored choices into the switches, writes changes back
 * to Prefs and sends the other buttons on to screens, the browser or a web view. The constructor
 * registers the show hook, so the dialog can be opened without a reference to this class. wire()
 * connects the controls once, from awake() or show(), whichever comes first. The switch handlers
 * store 1 or 0 under keys that SoundManager reads again at each request, so effects and vibration
 * need no further call, while music does.
 */
#include "ui/SettingView.hpp"

#include <memory>

#include <curl/curl.h>

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Toggle.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"
#include "wallet/WebViewController.hpp"

namespace ludo::ui {

using engine::Prefs;
using lobby::ScreenHook;
using lobby::ScreenHooks;
using LudoGame::Constants;

SettingView* SettingView::instance = nullptr;

namespace {

// Standard URL escaping (RFC 3986's unreserved characters kept); a "+" some escapers write for a
// space would reach mail programs as a plus sign, so it becomes "%20".
std::string escape(std::string_view text) {
    // The empty case must return here: curl takes a length of 0 as a request to measure the text
    // with strlen, and a string_view need not be null-terminated.
    if (text.empty()) return {};
    std::unique_ptr<char, decltype(&curl_free)> out(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!out) return {};
    std::string s(out.get());
    for (std::size_t at = s.find('+'); at != std::string::npos; at = s.find('+', at + 3))
        s.replace(at, 1, "%20");
    return s;
}

void store(const char* key, bool on) {
    Prefs::instance().setInt(key, on ? 1 : 0);
}

void openInBrowser(const std::string& address) {
    if (address.empty()) {
        engine::Log::warn("No address to open");
        return;
    }
    engine::Services::instance().urlOpener->openUrl(address);
}

} // namespace

SettingView::SettingView() {
    instance = this;
    showHook_ = ScreenHooks::provide(ScreenHook::SettingViewShow, [this](const std::string&) { show(); });
}

SettingView::~SettingView() {
    // A newer screen may have taken over the pointer by now; clearing it unconditionally would
    // lose that one.
    if (instance == this) instance = nullptr;
}

void SettingView::awake() {
    wire();
}

void SettingView::wire() {
    if (wired_) return;
    // The flag is set even when some references are null and get skipped, so they all have to be
    // in place before the first call. Without it, show() would connect the handlers again and one
    // click would run its handler several times.
    wired_ = true;
    auto click = [this](engine::Button* b, void (SettingView::*op)()) {
        if (b) wiring_.push_back(b->onClick.add([this, op] { (this->*op)(); }));
    };
    auto change = [this](engine::Toggle* t, void (SettingView::*op)()) {
        if (t) wiring_.push_back(t->onValueChanged.add([this, op](bool) { (this->*op)(); }));
    };
    click(closeBtn, &SettingView::closeButton);
    click(languageButton, &SettingView::languageClick);
    click(kycButton, &SettingView::kycOpen);
    click(withdrawalButton, &SettingView::withdrawalOpen);
    click(supportChatButton, &SettingView::supportChatOpen);
    click(privacyButton, &SettingView::privacyPolicy);
    click(moreGamesButton, &SettingView::moreGames);
    click(supportEmailButton, &SettingView::supportEmail);
    change(Audio, &SettingView::audioClick);
    change(music, &SettingView::musicClick);
    change(vibrate, &SettingView::vibrateClick);
}

void SettingView::start() {
    // The switches show the stored choices; changing them here is no click, so nothing is stored
    // or played.
    Prefs& prefs = Prefs::instance();
    // Each switch is only moved away from its default, so the layout has to build music and audio
    // on and vibration off. A missing MUSIC key reads as 1 and leaves the switch alone; a stored 0
    // turns it off.
    if (music && prefs.getInt(Constants::PKeys::MUSIC, 1) == 0) music->setIsOnWithoutNotify(false);
    if (Audio && prefs.getInt(Constants::PKeys::AUDIO, 1) == 0) Audio->setIsOnWithoutNotify(false);
    if (vibrate && prefs.getInt(Constants::PKeys::VIBRATE, 0) == 1) vibrate->setIsOnWithoutNotify(true);
    // Without a ServerManager the game counts as not cash, and both entries are hidden.
    const bool cash = session::ServerManager::Instance && session::ServerManager::Instance->isCashGame();
    if (!cash) {
        if (kycEntry) kycEntry->setActive(false);
        if (withdrawalEntry) withdrawalEntry->setActive(false);
    }
}

void SettingView::buttonSound() {
    if (SoundManager::instance) SoundManager::instance->buttonClickMusic();
}

bool SettingView::signedIn() {
    return LudoGame::Application::user.has_value();
}

void SettingView::show() {
    engine::Engine::resetTimeScales();
    if (SoundManager::instance) SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    wire();
    PopupAnimation::growIn(background, shadeAlpha, popUp, fadeSeconds);
}

void SettingView::hide() {
    engine::Engine::resetTimeScales();
    PopupAnimation::shrinkAway(popUp, gameObject(), fadeSeconds, background);
}

void SettingView::closeButton() {
    buttonSound();
    hide();
}

void SettingView::audioClick() {
    // The click sounds before the new choice is stored, so it follows the old one: switching
    // effects off is still heard, switching them on is silent.
    buttonSound();
    if (Audio) store(Constants::PKeys::AUDIO, Audio->isOn());
}

void SettingView::musicClick() {
    buttonSound();
    // Stored first, because backgroundMusic() reads the key to decide between starting and
    // stopping.
    if (music) store(Constants::PKeys::MUSIC, music->isOn());
    if (SoundManager::instance) SoundManager::instance->backgroundMusic();
}

void SettingView::vibrateClick() {
    buttonSound();
    if (vibrate) store(Constants::PKeys::VIBRATE, vibrate->isOn());
}

void SettingView::languageClick() {
    buttonSound();
    ScreenHooks::run(ScreenHook::LanguageViewShow);
    gameObject().setActive(false);
}

void SettingView::privacyPolicy() {
    buttonSound();
    openInBrowser(Constants::SiteUrl::PRIVACY());
}

void SettingView::moreGames() {
    buttonSound();
    const std::string& site = Constants::SiteUrl::BASE_URL_FOR_LUDO_QUILL();
    if (site.empty()) {
        engine::Log::warn("No site address to show");
        return;
    }
    if (wallet::WebViewController::instance)
        wallet::WebViewController::instance->load(site);
    else {
        engine::WebViewRequest request;
        request.url = site;
        engine::Services::instance().webView->open(request);
    }
}

void SettingView::anotherGames() {
    moreGames();
}

void SettingView::kycOpen() {
    if (signedIn()) {
        buttonSound();
        ScreenHooks::run(ScreenHook::KycViewShow, kycTab);
    } else {
        // A signed-out player gets the login panel without the button sound; the settings close
        // either way.
        ScreenHooks::run(ScreenHook::LogInPanelShow);
    }
    hide();
}

void SettingView::withdrawalOpen() {
    if (signedIn()) {
        buttonSound();
        ScreenHooks::run(ScreenHook::WithdrawViewShow);
    } else {
        ScreenHooks::run(ScreenHook::LogInPanelShow);
    }
    hide();
}

void SettingView::supportChatOpen() {
    if (signedIn()) {
        buttonSound();
        ScreenHooks::run(ScreenHook::SupportChatViewShow);
    } else {
        ScreenHooks::run(ScreenHook::LogInPanelShow);
    }
    hide();
}

std::string SettingView::mailtoAddress(std::string_view address, std::string_view subject,
                                       std::string_view body) {
    // The address goes in as given and only subject and body are escaped: address X, subject "Hi
    // there" and an empty body give "mailto:X?subject=Hi%20there&body=".
    return "mailto:" + std::string(address) + "?subject=" + escape(subject) + "&body=" + escape(body);
}

void SettingView::supportEmail() {
    buttonSound();
    const auto* hub = session::ServerManager::Instance;
    // A missing hub and a hub without an address both end as an empty string, so the one check
    // below covers them.
    const std::string address = hub ? hub->supportEmail() : std::string();
    if (address.empty()) {
        engine::Log::warn("No support e-mail address in this build's settings");
        return;
    }
    openInBrowser(mailtoAddress(address, "", ""));
}

} // namespace ludo::ui
