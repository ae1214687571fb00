// SignInUser: what a social sign-in hands back, read by field name from the plug-in's JSON (Google) or
// filled from the Facebook controller's five values. It holds the provider's access token: never log it.
#pragma once

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

namespace ludo::account {

struct SignInUser {
    std::string id;
    bool status = false; ///< true when the sign-in succeeded
    std::string event_name;
    std::string accessToken; ///< secret
    std::string error;       ///< why, when status is false
    std::string email;
    std::string displayName;
    std::string givenName;
    std::string familyName;
    std::string photoUrl;
    std::string expirationTime;
    std::string obfuscatedIdentifier;
    std::vector<std::string> grantedScopes;
};
BOOST_DESCRIBE_STRUCT(SignInUser, (),
                      (id, status, event_name, accessToken, error, email, displayName, givenName, familyName,
                       photoUrl, expirationTime, obfuscatedIdentifier, grantedScopes))

} // namespace ludo::account
