/*
 * Drives a screen of three panels, one shown at a time. The constructor registers a hook so other
 * code can open the screen by tab name, and subscribes to the tab event that all tab bars share.
 * show() turns a visitor without a user over to the login panel; otherwise it activates the screen
 * and opens the named tab, and TabView_OnTabClickEvent() then switches the panels. The static
 * instance links the static show() to the live view.
 */
#include "wallet/KycView.hpp"

#include "account/AccountCommon.hpp"
#include "account/VerificationPanel.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "ui/PopupAnimation.hpp"
#include "ui/Tab.hpp"
#include "ui/TabView.hpp"
#include "wallet/BankPanel.hpp"
#include "wallet/PancardPanel.hpp"

namespace ludo::wallet {

using lobby::ScreenHook;
using lobby::ScreenHooks;
namespace c = account::common;

KycView* KycView::instance = nullptr;

KycView::KycView() {
    instance = this;
    showHook_ = ScreenHooks::provide(ScreenHook::KycViewShow, [](const std::string& tab) { show(tab); });
    // Subscribed from the start: the first tab is chosen while the screen opens.
    tabClicks_ = ui::TabView::OnTabClickEvent.add([this](ui::Tab* tab) { TabView_OnTabClickEvent(tab); });
}

KycView::~KycView() {
    if (instance == this) instance = nullptr;
}

void KycView::awake() {
    wire();
}

void KycView::wire() {
    // Both awake() and show() call this, so the flag keeps the close button from getting a second
    // listener.
    if (wired_) return;
    wired_ = true;
    if (closeButton)
        wiring_.push_back(closeButton->onClick.add([this] {
            c::buttonSound();
            hide();
        }));
}

void KycView::show(const std::string& tabName) {
    KycView* view = instance;
    // Tested before the null check on the view, so the login panel opens even when no view exists.
    if (!LudoGame::Application::user) {
        ScreenHooks::run(ScreenHook::LogInPanelShow);
        if (view) view->gameObject().setActive(false);
        return;
    }
    if (!view) return;
    c::popUpSound();
    view->gameObject().setActive(true);
    view->wire();
    if (view->tabView) view->tabView->tabOpenByName(tabName);
}

void KycView::hide() {
    gameObject().setActive(false);
}

void KycView::TabView_OnTabClickEvent(ui::Tab* tab) {
    // Every tab bar reports on the one event; only this screen's own tabs choose its panels.
    if (tab && tabView && tab->gameObject().parent() != tabView->tabParent) return;
    // A null tab counts only while the screen is visible; its name is then empty.
    if (!tab && !gameObject().activeInHierarchy()) return;
    const std::string name = tab ? tab->name() : std::string();
    const bool bank = name == "Bank";
    const bool verification = name == "Verification";
    // The fallback: a name other than the two above, the empty one included, selects the PAN card
    // panel.
    const bool pan = !bank && !verification;
    // Hidden first, so a panel that stays is not hidden and shown again (which would reload it).
    if (pancardPanel && !pan) pancardPanel->gameObject().setActive(false);
    if (bankPanel && !bank) bankPanel->gameObject().setActive(false);
    if (verificationPanel && !verification) verificationPanel->gameObject().setActive(false);
    if (pancardPanel && pan) pancardPanel->gameObject().setActive(true);
    if (bankPanel && bank) bankPanel->gameObject().setActive(true);
    if (verificationPanel && verification) verificationPanel->gameObject().setActive(true);
}

} // namespace ludo::wallet
