// FBController: the Facebook login of the lobby, served by the platform's SignInService. The lobby's
// login panel creates one when the lobby starts; it signs in with the read permissions "public_profile"
// and "email", reads the profile (id, names, e-mail) and hands five values to the success callback.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ludo::account {

class FBController {
public:
    using SuccessDelegate = std::function<void(const std::string& FacebookID, const std::string& Username,
                                               const std::string& Email, const std::string& ProfilePic,
                                               const std::string& accessToken)>;
    using FailureDelegate = std::function<void()>;

    static constexpr const char* readPermissions = "public_profile,email";
    static constexpr const char* graphMe = "/me?fields=id,first_name,last_name,email";
    static constexpr const char* pictureSuffix = "/picture?type=large&return_ssl_resources=1";

    SuccessDelegate FBSuccessDelegate;
    FailureDelegate FBFailureDelegate;
    /// Told when the player backs out (nothing is shown then).
    std::function<void()> FBCancelDelegate;
    std::map<std::string, std::string> userData; ///< "User_ID", "User_FullName", "User_Email", "User_Pic"

    void init();
    void InitCallback(bool initialised);
    /// The time scale follows whether the game is shown (0 while Facebook's screens cover it).
    static void OnHideGame(bool isGameShown);
    void StartFacebookLogin(SuccessDelegate success, FailureDelegate failure);
    void FBLogout();
    void Facebooklogout();
    static std::string getDataValueForKey(const std::map<std::string, std::string>& dict,
                                          const std::string& key);
    void facebookInviteOnClick() {}

    bool initialised() const { return initialised_; }

private:
    bool initialised_ = false;
    /// Expires with the controller, so an answer after it is gone is dropped.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace ludo::account
