// The lobby's free-coins button as scene content, bound to rewardVideoOnLobbyView: the button, its
// caption and the clock badge of the cool-down.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class rewardVideoOnLobbyView;
}

namespace ludo::scenes {

/// The widget ("rewardVideoOnLobbyView"), hidden until a player signs in, as the next child of `lobby`.
lobby::rewardVideoOnLobbyView& buildRewardVideoWidget(engine::GameObject& lobby);

} // namespace ludo::scenes
