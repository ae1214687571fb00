/*
 * Funnels the three callbacks into answer(), which lets only the first one through to deliver().
 */
#include "account/LoginResponse.hpp"

#include "account/SGoogleLogin.hpp"
#include "engine/core/GameObject.hpp"

namespace ludo::account {

void LoginResponse::LoginCallback(const std::string& json) {
    answer(json);
}

void LoginResponse::LogoutCallback(const std::string& json) {
    answer(json);
}

void LoginResponse::IOSCallback(const std::string& json) {
    answer(json);
}

void LoginResponse::answer(const std::string& json) {
    if (answered_) return; // a receiver serves exactly one call
    // Set before deliver(), so a call made from inside it is ignored too.
    answered_ = true;
    if (owner) owner->deliver(json);
    gameObject().destroy();
}

} // namespace ludo::account
