// The players-not-found dialog as scene content, bound to RequirePlayerNotFoundView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::scenes {

/// The dialog, hidden, as the next child of `canvas` (also shown in the lobby when a private table's
/// code expires).
void buildRequirePlayerNotFoundView(engine::GameObject& canvas);

} // namespace ludo::scenes
