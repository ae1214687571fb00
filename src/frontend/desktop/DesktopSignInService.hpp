// DesktopSignInService: Google and Facebook sign-in in the system browser, the way a native program
// does it: the OAuth 2.0 authorization-code flow with PKCE (S256) and a loopback redirect to a
// listener on 127.0.0.1 with a port the system picks.
//
// Nothing here waits. The listener and the token and profile requests (a libcurl multi handle) move
// on in poll(), which a kept engine object calls every frame while a sign-in is under way; tests may
// call it themselves. The browser gets a short page saying the player may go back to the game.
// Google's profile comes from its user-info endpoint; Facebook's from the Graph request
// "me?fields=id,first_name,last_name,email" with the provider's own access token.
//
// A provider whose client id or endpoints are not set is unavailable: its sign-in fails with a message
// that says so. Access tokens, codes and the PKCE verifier never reach the log.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/SignInService.hpp"
#include "engine/services/UrlOpener.hpp"

namespace ludo::frontend::desktop {

struct SignInProviderSettings {
    std::string clientId;
    std::string authorizeUrl;
    std::string tokenUrl;
    /// Google: the user-info endpoint. Facebook: the Graph service's address, ending with "/".
    std::string profileUrl;

    bool complete() const {
        return !clientId.empty() && !authorizeUrl.empty() && !tokenUrl.empty() && !profileUrl.empty();
    }
};

struct DesktopSignInSettings {
    SignInProviderSettings google;
    SignInProviderSettings facebook;
    std::string caFile; ///< an extra certificate authority for the token and profile requests; may be empty
    std::chrono::milliseconds timeout = std::chrono::minutes(5); ///< from the browser opening to the profile
};

class DesktopSignInService final : public engine::SignInService {
public:
    /// `opener` null: the process-wide services' opener at the time of the sign-in.
    explicit DesktopSignInService(DesktopSignInSettings settings, engine::UrlOpener* opener = nullptr);
    ~DesktopSignInService() override;
    DesktopSignInService(const DesktopSignInService&) = delete;
    DesktopSignInService& operator=(const DesktopSignInService&) = delete;

    /// One sign-in at a time: a second one while one is under way fails at once (in the next poll).
    void signIn(engine::SignInProvider provider, Callback done) override;
    /// Ends a sign-in of that provider that is under way (reported as cancelled). No session is kept.
    void signOut(engine::SignInProvider provider) override;

    /// Moves the sign-in on without waiting; runs the callback when it ends.
    void poll();
    bool busy() const;
    /// The port of the loopback listener while a sign-in waits for the browser; 0 otherwise.
    int redirectPort() const;

    /// The S256 code challenge of a PKCE verifier: base64url of its SHA-256, without padding.
    static std::string codeChallenge(std::string_view verifier);
    /// `bytes` random bytes in base64url without padding (verifiers, states).
    static std::string randomToken(std::size_t bytes);

private:
    struct Flow;
    class Pump;
    struct PumpHandle;
    void fail(Callback done, engine::SignInResult result);
    void finish(engine::SignInResult result);
    void startPump();
    void stopPump();

    DesktopSignInSettings settings_;
    engine::UrlOpener* opener_;
    std::unique_ptr<Flow> flow_;
    std::vector<std::pair<Callback, engine::SignInResult>> deferred_; ///< outcomes known at once
    std::unique_ptr<PumpHandle> pump_;
};

} // namespace ludo::frontend::desktop
