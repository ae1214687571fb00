/*
 * Offers fixed amounts to add and opens the payment page for the one pressed. Another screen opens
 * the panel through the AddCashPanelShow hook, which the constructor registers and which leads to
 * show(). Each amount button leads to addCash(), which builds the address and passes it to the web
 * view.
 */
#include "wallet/AddCashPanel.hpp"

#include <charconv>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Constants.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/SoundManager.hpp"
#include "wallet/WebViewController.hpp"

namespace ludo::wallet {

using lobby::ScreenHook;
using lobby::ScreenHooks;
using LudoGame::Constants;

AddCashPanel* AddCashPanel::instance = nullptr;

AddCashPanel::AddCashPanel() {
    instance = this;
    showHook_ = ScreenHooks::provide(ScreenHook::AddCashPanelShow, [this](const std::string&) { show(); });
}

AddCashPanel::~AddCashPanel() {
    // Clears the pointer only if it is still this panel's, so a newer panel that took it over
    // stays reachable.
    if (instance == this) instance = nullptr;
}

void AddCashPanel::awake() {
    wire();
}

void AddCashPanel::wire() {
    // Both awake() and show() call this; the flag keeps a button from being subscribed twice,
    // which would run its action twice per press.
    if (wired_) return;
    wired_ = true;
    if (closeBtn) wiring_.push_back(closeBtn->onClick.add([this] { closeButton(); }));
    // The amount is copied into the handler, so later changes to amountButtons do not reach
    // buttons already wired.
    for (auto& [button, amount] : amountButtons)
        if (button) wiring_.push_back(button->onClick.add([this, a = amount] { addCash(a); }));
}

std::string AddCashPanel::addCashUrl(const std::string& baseUrl, double amount) {
    // The shortest form that reads back as the same number: 100, 99.5, 250.25.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, amount);
    // No slash is added after baseUrl, so it must end in one: "payment/cashfree/99.5" is appended
    // for 99.5. A failed conversion gives "0".
    const std::string number = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    return baseUrl + "payment/cashfree/" + number;
}

void AddCashPanel::show() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    wire();
    if (popUp) ui::PopupAnimation::popIn(*popUp);
}

void AddCashPanel::hide() {
    // With a popUp, the panel's object is handed to the closing animation; without one it is
    // switched off at once.
    if (popUp)
        ui::PopupAnimation::popOut(*popUp, gameObject());
    else
        gameObject().setActive(false);
}

void AddCashPanel::closeButton() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    hide();
}

void AddCashPanel::addCash(double amount) {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (!WebViewController::instance) {
        engine::Log::warn("Add cash: no web page host in this scene");
        return;
    }
    WebViewController::instance->load(addCashUrl(Constants::SiteUrl::BASE_URL(), amount));
}

} // namespace ludo::wallet
