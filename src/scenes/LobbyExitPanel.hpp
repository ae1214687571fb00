// The lobby's leave-the-game question as scene content, bound to LobbyView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class LobbyView;
}

namespace ludo::scenes {

/// The exit panel ("exitPanel"), hidden, as the next child of `canvas`; handed to `lobby`.
void buildLobbyExitPanel(engine::GameObject& canvas, lobby::LobbyView& lobby);

} // namespace ludo::scenes
