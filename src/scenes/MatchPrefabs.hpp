// The match's scene content over the board: the top bar, the waiting displays and the place marks, then
// the match's panels, each from its own builder (chat, leave the table, results, players not found,
// disconnect). Builders lay out and bind; behaviour is in the views.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class BoardView;
}

namespace ludo::scenes {

/// Everything else of the match over `canvas`, bound to `board`; call after buildSeats. An offline
/// board (`board.offlineBoard`) gets no disconnect overlay.
void buildMatchPanels(engine::GameObject& canvas, match::BoardView& board);
} // namespace ludo::scenes
