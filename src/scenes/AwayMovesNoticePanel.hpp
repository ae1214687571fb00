// The notice of the computer's moves for a player who was away, as scene content.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class AwayMovesNotice;
}

namespace ludo::scenes {

/// "AwayMovesNotice", hidden, as the next child of `canvas`: a banner over the top of the board.
match::AwayMovesNotice& buildAwayMovesNotice(engine::GameObject& canvas);

} // namespace ludo::scenes
