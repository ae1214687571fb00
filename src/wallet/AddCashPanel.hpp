// AddCashPanel: the amounts a player can add; each opens the operator's payment page for it in the
// in-app web view. The panel stays open behind the page.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
} // namespace ludo::engine

namespace ludo::wallet {

class AddCashPanel : public engine::Component {
public:
    static AddCashPanel* instance;

    AddCashPanel();
    ~AddCashPanel() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::Button* closeBtn = nullptr;
    /// The amount buttons and what each adds.
    std::vector<std::pair<engine::Button*, double>> amountButtons;

    void show();
    void hide();
    void closeButton();
    void addCash(double amount);

    /// The payment page's address for `amount`: the API base, "payment/cashfree/" and the amount
    /// as a plain decimal (100, 99.5).
    static std::string addCashUrl(const std::string& baseUrl, double amount);

protected:
    void awake() override;

private:
    void wire();
    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription showHook_;
};

} // namespace ludo::wallet
