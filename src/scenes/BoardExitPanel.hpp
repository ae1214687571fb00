// The board's leave-the-table question as scene content, bound to ExitGameView and the board.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class BoardView;
}

namespace ludo::scenes {

/// The exit panel ("exitPanel"), hidden, as the next child of `canvas`; handed to `board`.
void buildBoardExitPanel(engine::GameObject& canvas, match::BoardView& board);

} // namespace ludo::scenes
