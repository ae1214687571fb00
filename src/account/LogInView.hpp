// LogInView: the lobby's login panel. Login by e-mail and password, the way to the sign-up panel and
// to the forgotten-password dialog, and sign-in with Google or Facebook, which always registers through
// the game server.
//
// A social result waits as the pending social sign-in until the server's registration answer: it is
// sent at once when connected, and again on each (re)connection until that answer comes. Only one
// social sign-in is pending at a time; a second press meanwhile does nothing.
//
// The lobby handles the outcome of every login and sign-up (it closes both panels on success).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/FBController.hpp"
#include "account/SignInUser.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
} // namespace ludo::engine

namespace ludo::account {

class LogInView : public engine::Component {
public:
    /// The live login panel of the lobby scene, or null.
    static LogInView* instance;
    static constexpr double stepSeconds = 0.125;
    static constexpr const char* facebookFailedText = "Facebook login failed";

    LogInView();
    ~LogInView() override;

    // Scene references.
    engine::GameObject* signUpPanel = nullptr;
    engine::InputField* userName = nullptr;
    engine::InputField* password = nullptr;
    engine::Button* logInButton = nullptr;
    engine::Button* signUpButton = nullptr;
    engine::Button* forgatePasswordButton = nullptr;
    engine::Button* googleButton = nullptr;
    engine::Button* facebookButton = nullptr;
    engine::Button* closeButton = nullptr;

    std::optional<SignInUser> googleUser;
    std::optional<SignInUser> facebookUser;

    // Buttons.
    void OnLogInClick();
    void OnSignUpClick();
    void forgatePassword();
    void googleLogin();
    void faceBookLogIn();
    void close();

    // Hub events.
    void OnSignUp(const net::PvObject& param);
    void OnForgatePasswordEvent(const net::PvObject& param);
    void OnConnection(const net::PvObject& param);
    void OnConnectionForFb(const net::PvObject& param);

    /// Whether a social sign-in is under way (the provider's answer or the server's is awaited).
    bool socialPending() const;
    /// The lobby's Facebook controller (made when the lobby starts).
    FBController* fBController() const { return fBController_.get(); }

    /// The "_register" parameters of a social sign-in, in the order they go out (without the keys the
    /// hub adds).
    static net::PvObject socialParams(const SignInUser& user, const char* socialType);
    /// "deviceId", "refferId", "agentId": the tail every sign-up carries.
    static void putDeviceAndCodes(net::PvObject& p);
    /// Scale 0, then 1.2, then 1, each step after the previous one.
    static void animateIn(engine::GameObject& panel);

protected:
    void awake() override;
    void onEnable() override;
    void start() override;

private:
    void wire();
    void onFacebookUser(const std::string& id, const std::string& name, const std::string& email,
                        const std::string& picture, const std::string& accessToken);
    void sendGoogle();
    void sendFacebook();

    bool wired_ = false;
    bool providerWaiting_ = false; ///< the provider has not answered yet
    std::unique_ptr<FBController> fBController_;
    std::vector<engine::Subscription> wiring_;
    std::vector<engine::Subscription> hooks_;
    std::vector<engine::Subscription> hub_;
    engine::Subscription onConnection_;
    engine::Subscription onConnectionForFb_;
};

} // namespace ludo::account
