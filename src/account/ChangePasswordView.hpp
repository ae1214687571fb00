// ChangePasswordView: changes the signed-in player's password through the game server. The fields are
// emptied, and the answer handler subscribed, each time the dialog opens; it hears only the answers
// that come while it is shown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
} // namespace ludo::engine

namespace ludo::account {

class ChangePasswordView : public engine::Component {
public:
    static ChangePasswordView* instance;
    static constexpr const char* mismatchText = "Your passwords do not match.";

    ChangePasswordView();
    ~ChangePasswordView() override;

    // Scene references.
    engine::InputField* oldPassword = nullptr;
    engine::InputField* newPassword = nullptr;
    engine::InputField* retypePassword = nullptr;
    engine::GameObject* popUp = nullptr;
    engine::Button* submitButton = nullptr;
    engine::Button* closeButton = nullptr;

    void show();
    void hide();
    void backButton();
    void changePasswordSubmit();
    void passwordChangeResponseEvent(const net::PvObject& param);

    /// Whether the answer handler is subscribed now.
    bool listening() const { return answer_.active(); }

protected:
    void awake() override;
    void onDisable() override;

private:
    void wire();
    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription answer_;
    engine::Subscription showHook_;
};

} // namespace ludo::account
