// The lobby scene ("LobbyScene"): the lobby and every menu screen.
#pragma once

namespace ludo::engine {
class Scene;
}

namespace ludo::scenes {

/// Builds the lobby scene's object tree into `scene`. Empty until the lobby screens exist, so that
/// start-up has somewhere to go.
void buildLobbyScene(engine::Scene& scene);

} // namespace ludo::scenes
