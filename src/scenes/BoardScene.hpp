// The board scene content shared by the online table and both offline boards: the 15 x 15 board with
// its 76 square anchors, 16 yard anchors, 15 drawing layers and 16 pieces; the colour boxes and corner
// images; the four seat places; and the scene's dialogs.
#pragma once

namespace ludo::engine {
class GameObject;
class Scene;
} // namespace ludo::engine

namespace ludo::match {
class BoardView;
}

namespace ludo::scenes {

/// One square of the board, in canvas units.
inline constexpr float boardSquare = 72.0f;

/// Builds "Board", "LocalPlayerBoard" or "withComputerPlayerBoard".
void buildBoardScene(engine::Scene& scene);

/// The board itself (the object carrying BoardView) and the seat places under `canvas`.
match::BoardView& buildBoard(engine::GameObject& canvas);

} // namespace ludo::scenes
