// ForgatePasswordView: asks the operator's HTTP API to send a password reset to an e-mail address. What
// was typed stays between showings.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
} // namespace ludo::engine

namespace ludo::account {

class ForgatePasswordView : public engine::Component {
public:
    static ForgatePasswordView* instance;

    ForgatePasswordView();
    ~ForgatePasswordView() override;

    // Scene references.
    engine::InputField* email = nullptr;
    engine::GameObject* popUp = nullptr;
    engine::Button* submitButton = nullptr;
    engine::Button* closeButton = nullptr;

    void show();
    void hide();
    void submitEmail();
    /// The API's answer (a Responce as JSON).
    void onAnswer(const std::string& body);

protected:
    void awake() override;

private:
    void wire();
    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    engine::Subscription showHook_;
};

} // namespace ludo::account
