// DevIdentityProvider: a stand-in for Google's and Facebook's sign-in on the API's HTTPS port, so the
// client's real desktop flow (OAuth 2.0 authorization code with PKCE and a loopback redirect) runs
// end to end without the real providers. Anyone may sign in as anyone here: it is for development
// only, and `--no-dev-idp` turns it off.
//
//   GET  /dev-idp/<p>/authorize   p = google | facebook; a page with one form per development person
//                                 and a free-form one, each posting to /dev-idp/<p>/approve
//   POST /dev-idp/<p>/approve     302 to redirect_uri?code=...&state=... (or error=access_denied)
//   POST /dev-idp/<p>/token       authorization code + PKCE verifier -> access token (JSON)
//   GET  /dev-idp/google/userinfo Bearer token -> {sub, name, email, picture}
//   GET  /dev-idp/graph/me        ?fields=...&access_token=... -> {id, name, email, picture:{data:{url}}}
//
// Codes and tokens are kept in the database, so the game server checks a social sign-in's access
// token against the same table (verify()).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/Database.hpp"

namespace httplib {
class Server;
}

namespace ludo::server {

class DevIdentityProvider {
public:
    static constexpr int kCodeSeconds = 60;
    static constexpr int kTokenSeconds = 3600;

    explicit DevIdentityProvider(Database& db) : db_(db) {}

    void routes(httplib::Server& s);

    /// base64url(SHA-256(verifier)) without padding: the S256 code challenge.
    static std::string challengeOf(std::string_view verifier);
    /// Whether `uri` is a loopback redirect the provider may send a browser to
    /// (http://127.0.0.1:PORT/... or http://[::1]:PORT/...).
    static bool loopbackRedirect(std::string_view uri);
    /// The person `accessToken` was issued to by the provider of `socialType` ("GOOGLE", "FACEBOOK"),
    /// when the token is live and that person's id is `socialId`; otherwise none.
    static std::optional<ProviderIdentity> verify(Database& db, std::string_view socialType,
                                                  std::string_view socialId, const std::string& accessToken);

private:
    Database& db_;
};

} // namespace ludo::server
