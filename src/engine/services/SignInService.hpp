// SignInService: the native sign-in plug-ins (Google, Facebook).
//
// A result holds the provider's access token, a credential: it never reaches the log.
#pragma once

#include <functional>
#include <string>

namespace ludo::engine {

enum class SignInProvider { Google, Facebook };

struct SignInResult {
    bool ok = false;
    bool cancelled = false; ///< the player backed out; `ok` is false
    std::string error;      ///< the reason when neither ok nor cancelled
    std::string id;
    std::string displayName;
    std::string email;
    std::string photoUrl;
    std::string accessToken;
    std::string raw; ///< the plug-in's answer as it came (a JSON text for Google), when there is one
};

class SignInService {
public:
    using Callback = std::function<void(const SignInResult&)>;

    virtual ~SignInService() = default;
    /// Starts the provider's sign-in; `done` runs once on the main thread with the outcome.
    virtual void signIn(SignInProvider provider, Callback done) = 0;
    virtual void signOut(SignInProvider provider) = 0;
};

} // namespace ludo::engine
