/*
 * Signs the player in and out of Facebook through the platform's sign-in service and sorts its
 * result into success, failure or cancel. StartFacebookLogin() stores the callbacks; the answer
 * later fills userData on success and calls the matching one. init() is separate from this: a
 * login checks for the service itself.
 */
#include "account/FBController.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/Services.hpp"

namespace ludo::account {

using engine::Log;

void FBController::init() {
    if (initialised_) {
        Log::info("Facebook: app activated");
        return;
    }
    // Initialisation amounts to having a sign-in service. Without one initialised_ stays false, so
    // a later init() tries again.
    InitCallback(engine::Services::instance().signIn != nullptr);
}

void FBController::InitCallback(bool initialised) {
    if (!initialised) {
        // A later login still goes to the service as usual.
        Log::info("Failed to Initialize the Facebook SDK");
        return;
    }
    initialised_ = true;
    Log::info("Facebook: app activated");
    // Every run starts signed out of Facebook.
    engine::Services::instance().signIn->signOut(engine::SignInProvider::Facebook);
}

void FBController::OnHideGame(bool isGameShown) {
    if (!engine::Engine::exists()) return;
    engine::Engine::instance().time().timeScale = isGameShown ? 1 : 0;
}

// The answer reads the callbacks from the members when it arrives, so a second call made before
// then also redirects the first answer to the new callbacks. FBCancelDelegate is not a parameter
// and has to be set beforehand.
void FBController::StartFacebookLogin(SuccessDelegate success, FailureDelegate failure) {
    FBSuccessDelegate = std::move(success);
    FBFailureDelegate = std::move(failure);
    auto& service = engine::Services::instance().signIn;
    if (!service) {
        Log::warn("Facebook login: no sign-in service in this build");
        if (FBFailureDelegate) FBFailureDelegate();
        return;
    }
    Log::info("Facebook login with {}", readPermissions);
    // The service signs in and reads the profile (the Graph "/me" request) in one step; its result is
    // that request's answer.
    std::weak_ptr<int> alive = life_;
    service->signIn(engine::SignInProvider::Facebook, [this, alive](const engine::SignInResult& r) {
        // Has to come before any use of a member, since the controller may already be destroyed.
        if (alive.expired()) return;
        // Tested before ok, so that backing out is not reported as a failure.
        if (r.cancelled) {
            Log::info("User cancelled login");
            if (FBCancelDelegate) FBCancelDelegate();
            return;
        }
        if (!r.ok) {
            Log::info("Facebook Graph request failed");
            if (FBFailureDelegate) FBFailureDelegate();
            return;
        }
        userData.clear();
        userData["User_ID"] = r.id;
        userData["User_FullName"] = r.displayName;
        userData["User_Email"] = r.email;
        // A picture counts only with an id: an empty id and a photoUrl of "x" give an empty
        // User_Pic.
        userData["User_Pic"] = r.id.empty() ? std::string() : r.photoUrl;
        if (FBSuccessDelegate)
            FBSuccessDelegate(getDataValueForKey(userData, "User_ID"),
                              getDataValueForKey(userData, "User_FullName"),
                              getDataValueForKey(userData, "User_Email"),
                              getDataValueForKey(userData, "User_Pic"), r.accessToken);
    });
}

void FBController::FBLogout() {
    if (auto& service = engine::Services::instance().signIn)
        service->signOut(engine::SignInProvider::Facebook);
}

void FBController::Facebooklogout() {
    FBLogout();
}

// An absent key gives an empty string, the same as an empty value.
std::string FBController::getDataValueForKey(const std::map<std::string, std::string>& dict,
                                             const std::string& key) {
    auto it = dict.find(key);
    return it == dict.end() ? std::string() : it->second;
}

} // namespace ludo::account
