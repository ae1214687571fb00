// FcmService: the push-messaging service of the run. Keeps the device's push token for the lobby,
// subscribes to the "joingame" and "promotion" topics and turns a message that names a table into an
// offer: a visible message shows the notification dialog (and a system notification while the player
// looks elsewhere), a data-only one opens the table selection with that table at once. Lives for
// the whole run.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Event.hpp"
#include "engine/core/KeptSingleton.hpp"
#include "engine/core/Routine.hpp"

namespace ludo::engine {
struct PushMessage;
}

namespace ludo::services {

class FcmService : public engine::KeptSingleton<FcmService> {
public:
    /// Becomes `instance` and keeps its object across scene loads; a second one removes itself.
    FcmService();
    ~FcmService() override;

    std::string players; ///< of the last offered table
    std::string gameId;

    /// A message's table, when its "players" is 2, 3 or 4 and its "id" a whole number from 1 to
    /// 2147483647 in decimal digits; anything else is no table.
    struct Offer {
        std::string players;
        int id = 0;
    };
    static std::optional<Offer> offerOf(const engine::PushMessage& message);

    /// Opens the online table selection with `players` and table `gameId` chosen (from the lobby).
    engine::Routine openScreen(std::string players, int gameId);

    void onTokenReceived(const std::string& token);
    void onMessageReceived(const engine::PushMessage& message);

protected:
    void awake() override;
    void start() override;

private:
    engine::Subscription token_;
    engine::Subscription message_;
};

} // namespace ludo::services
