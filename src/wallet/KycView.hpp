// KycView: the KYC screen with its tabs "Pancard", "Bank" and "Verification". Reached from the
// settings screen in the cash-game edition, only by a signed-in player.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
} // namespace ludo::engine

namespace ludo::ui {
class Tab;
class TabView;
} // namespace ludo::ui

namespace ludo::account {
class VerificationPanel;
}

namespace ludo::wallet {

class BankPanel;
class PancardPanel;

class KycView : public engine::Component {
public:
    /// The review state of a submission, as the operator sends it.
    enum class Status { Pending = 0, Decline = 1, Approved = 2 };

    static KycView* instance;

    KycView();
    ~KycView() override;

    // Scene references.
    ui::TabView* tabView = nullptr;
    PancardPanel* pancardPanel = nullptr;
    BankPanel* bankPanel = nullptr;
    account::VerificationPanel* verificationPanel = nullptr;
    engine::Button* closeButton = nullptr;

    /// Shows the screen on the tab named `tabName` for a signed-in player; otherwise the login panel.
    static void show(const std::string& tabName);
    void hide();
    void TabView_OnTabClickEvent(ui::Tab* tab);

protected:
    void awake() override;

private:
    void wire();

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription tabClicks_;
    engine::Subscription showHook_;
};

} // namespace ludo::wallet
