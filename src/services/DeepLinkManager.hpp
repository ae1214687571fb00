// DeepLinkManager: links that open the game, the one it was started with and those that come while
// it runs. A link whose query carries "ac" (an access token in the operator's form) signs the player
// in: the token goes to the protected store, where the hub's next login by token finds it, and the
// hub logs in with it at once when it is connected and nobody is signed in. While a player is signed
// in, a link for another account asks before switching. Lives for the whole run; one instance.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.hpp"
#include "engine/core/KeptSingleton.hpp"

namespace ludo::services {

class DeepLinkManager : public engine::KeptSingleton<DeepLinkManager> {
public:
    static constexpr const char* switchTitle = "Switch account";
    static constexpr const char* switchText =
        "This link signs in another account.\nSign out and continue with that account?";

    /// Becomes `instance` and keeps its object across scene loads; a second one removes itself.
    DeepLinkManager();
    ~DeepLinkManager() override;

    /// The last link, "[none]" before any; secret query values are masked.
    std::string deeplinkURL = "[none]";

    void onDeepLinkActivated(const std::string& url);

    /// The first value of `name` in the link's query (split at "&", names and values
    /// percent-decoded, "+" kept as it is); none when the link has no such parameter.
    static std::optional<std::string> queryValue(std::string_view url, std::string_view name);
    /// Whether `token` has the form of the operator's access tokens: 64 lower-case hexadecimal digits.
    static bool accessTokenForm(std::string_view token);

protected:
    void awake() override;
    void start() override;

private:
    void signInWith(const std::string& token);

    engine::Subscription links_;
};

} // namespace ludo::services
