// The lobby itself as scene content: the top bar, the four play tiles and the bottom bar, bound to
// LobbyView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class LobbyView;
}

namespace ludo::scenes {

/// The lobby ("LobbyView") as the next child of `canvas`.
lobby::LobbyView& buildLobbyPanel(engine::GameObject& canvas);

/// The flying coin of the reward animation, built under `parent`.
engine::GameObject& buildLobbyCoin(engine::GameObject& parent);

} // namespace ludo::scenes
