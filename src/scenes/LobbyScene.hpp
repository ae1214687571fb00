// The lobby scene ("LobbyScene"): the lobby, the four table selection panels, the private-table
// view, the pass-and-play set-up, the exit panel, the settings, update and language screens and the
// scene's dialogs, each built by its own panel builder.
#pragma once

namespace ludo::engine {
class Scene;
}

namespace ludo::scenes {

/// Builds the lobby scene's object tree into `scene` and binds the screens' references and buttons.
void buildLobbyScene(engine::Scene& scene);

} // namespace ludo::scenes
