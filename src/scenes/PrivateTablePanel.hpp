// The private table as scene content: the table code to share, the player and the three seats to fill,
// the start button and the leave-the-table question, bound to PrivateTableShareView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class PrivateTableShareView;
}

namespace ludo::scenes {

/// The private-table view ("PrivateTableShareView"), hidden, as the next child of `canvas`.
lobby::PrivateTableShareView& buildPrivateTablePanel(engine::GameObject& canvas);

} // namespace ludo::scenes
