// The lobby scene ("LobbyScene"): the lobby, the four table selection panels, the private-table
// view, the exit panel, the coin template and the scene's dialogs.
#pragma once

namespace ludo::engine {
class GameObject;
class Scene;
} // namespace ludo::engine

namespace ludo::scenes {

/// Builds the lobby scene's object tree into `scene` and binds the screens' references and buttons.
void buildLobbyScene(engine::Scene& scene);

/// The flying coin of the reward animation, built under `parent`.
engine::GameObject& buildLobbyCoin(engine::GameObject& parent);

} // namespace ludo::scenes
