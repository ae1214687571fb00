// Process-wide state of the run: who is signed in, the operator's settings, the game server in use.
// Empty at start and never persisted; everything runs on the main thread.
#pragma once

#include <optional>

#include "model/App.hpp"
#include "model/GameSettingData.hpp"
#include "model/User.hpp"

namespace LudoGame {

class Application {
public:
    /// The signed-in account; none while signed out.
    static inline std::optional<Ludo::model::User> user;
    /// The operator's game settings (versions, maintenance text, app address), once fetched.
    static inline std::optional<Ludo::model::GameSettingData> gameSettingData;
    /// The game server in use (the settings' entry named "Ludo").
    static inline std::optional<Ludo::model::App> server;

    /// Back to the state at start.
    static void clear() {
        user.reset();
        gameSettingData.reset();
        server.reset();
    }
};

} // namespace LudoGame
