// The pass-and-play set-up as scene content: how many sit at the device, or two teams of two, bound to
// LocalPlayerForSingleView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::offline {
class LocalPlayerForSingleView;
}

namespace ludo::scenes {

/// The set-up ("LocalPlayerForSingleView"), hidden, as the next child of `canvas`.
offline::LocalPlayerForSingleView& buildLocalPlayerForSinglePanel(engine::GameObject& canvas);

} // namespace ludo::scenes
