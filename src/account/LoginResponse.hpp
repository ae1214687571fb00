// LoginResponse: the receiver object of one Google sign-in call. The plug-in answers it once; it hands
// the answer to SGoogleLogin and then removes its own object, so every call has a fresh receiver.
#pragma once

#include <string>

#include "engine/core/Component.hpp"

namespace ludo::account {

class SGoogleLogin;

class LoginResponse : public engine::Component {
public:
    SGoogleLogin* owner = nullptr;

    void LoginCallback(const std::string& json);
    void LogoutCallback(const std::string& json);
    void IOSCallback(const std::string& json);

private:
    void answer(const std::string& json);
    bool answered_ = false;
};

} // namespace ludo::account
