// SignUpView: the lobby's sign-up panel: full name, e-mail and password, registered through the game
// server as they are typed (the operator's answer carries any complaint), and the way back to login.
#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
} // namespace ludo::engine

namespace ludo::account {

class SignUpView : public engine::Component {
public:
    static SignUpView* instance;

    SignUpView();
    ~SignUpView() override;

    // Scene references.
    engine::InputField* userName = nullptr; ///< the full name
    engine::InputField* emailId = nullptr;
    engine::InputField* password = nullptr;
    engine::GameObject* loginPanel = nullptr;
    engine::Button* signUpButton = nullptr;
    engine::Button* logInButton = nullptr;
    engine::Button* closeButton = nullptr;

    void OnSignUpClick();
    void OnLogInClick();
    void close();

protected:
    void awake() override;
    void onEnable() override;
    void start() override;

private:
    void wire();
    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
};

} // namespace ludo::account
