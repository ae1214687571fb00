// The online match's scene content: the four seats on the board's seat places, the top bar, the
// waiting displays, the place marks, the leave-the-table panel, the result and disconnect screens, the
// players-not-found dialog and the chat panel. Builders lay out and bind; behaviour is in the views.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class BoardView;
}

namespace ludo::scenes {

/// Seats on the board's four seat places (their views handed to the board).
void buildSeats(match::BoardView& board);
/// Everything else of the match over `canvas`, bound to `board`; call after buildSeats. An offline
/// board (`board.offlineBoard`) gets no disconnect overlay.
void buildMatchPanels(engine::GameObject& canvas, match::BoardView& board);
/// The players-not-found dialog (also shown in the lobby when a private table's code expires).
void buildRequirePlayerNotFoundView(engine::GameObject& canvas);

} // namespace ludo::scenes
