// WithdrawalView: asks the operator to pay money out, lists the recent requests and cancels a
// pending one. Every check beyond the minimum is the operator's; its message is shown for each answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "wallet/WithdrawModel.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
} // namespace ludo::engine

namespace ludo::wallet {

class WithdrawListAdapter;

class WithdrawalView : public engine::Component {
public:
    static WithdrawalView* instance;
    static constexpr double minimumAmount = 200;
    static constexpr const char* enterAmount = "Please enter amount!";
    static constexpr const char* enterMinimum = "Please enter minimum \u20b9200!";
    static constexpr const char* cancelQuestion = "Do you want to cancel this request?";

    WithdrawalView();
    ~WithdrawalView() override;

    // Scene references.
    engine::GameObject* popUp = nullptr;
    engine::InputField* amountIF = nullptr;
    WithdrawListAdapter* withdrawListAdapter = nullptr;
    engine::Button* requestButton = nullptr;
    engine::Button* closeButton = nullptr;

    static void show();
    void hide();
    void getWithdrawRequest();
    void withdrawRequest();
    /// A row's cancel button: asks first, then cancels request `model.id`.
    void cancelRequest(int index, const Ludo::model::WithdrawModel& model);

    /// A decimal amount: digits with at most one point and two decimals, blanks around it allowed.
    static std::optional<double> parseAmount(std::string_view text);

protected:
    void awake() override;
    void start() override;
    void onEnable() override;

private:
    void wire();
    void onList(const std::string& body);
    template <class Done>
    void post(const std::string& url, std::vector<std::pair<std::string, std::string>> form, Done done);

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription itemClick_;
    engine::Subscription showHook_;
};

} // namespace ludo::wallet
