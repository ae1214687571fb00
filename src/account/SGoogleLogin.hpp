// SGoogleLogin: the bridge to the Google sign-in plug-in (the platform's SignInService). Each login or
// logout makes its own receiver object "GoogleLogin", which the plug-in answers once; the answer is
// read as a SignInUser and handed to the callback of that call.
#pragma once

#include <functional>
#include <string>

#include "account/SignInUser.hpp"
#include "engine/core/Tracked.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::account {

class LoginResponse;

class SGoogleLogin {
public:
    using Callback = std::function<void(const SignInUser&)>;
    static constexpr const char* receiverName = "GoogleLogin";

    static SGoogleLogin& getInstance();

    void login(Callback callback);
    void logout(Callback callback);
    /// Asks the plug-in to sign in, answering the receiver named `receiverName`.
    void Login(const std::string& receiver);
    void Logout(const std::string& receiver);

    /// The receiver's answer: parsed and handed to the stored callback (never logged: it holds the
    /// access token).
    void deliver(const std::string& json);

    /// The receiver of the latest call (none once it has answered).
    engine::GameObject* loginReceiver() const;

    /// The sign-in record as the plug-in's JSON.
    static std::string toJson(const SignInUser& user);

private:
    SGoogleLogin() = default;
    void makeReceiver();

    Callback callback_;
    engine::Weak<engine::GameObject> loginReceiver_;
    engine::Weak<LoginResponse> loginRes_;
    bool googleLoginView_ = false; ///< the plug-in has been asked to sign in this run
};

} // namespace ludo::account
