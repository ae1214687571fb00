// The dice check of the result screens as scene content: a small mark on each result screen and the
// panel it opens, bound to DiceProofView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class DiceProofView;
}

namespace ludo::scenes {

/// The "Dice verified" mark ("DiceProofMark", hidden) in a result screen's pop-up.
void addDiceProofMark(engine::GameObject& resultPopUp);
/// The panel ("DiceProofPanel", hidden) as the next child of `canvas`, bound to the marks already on
/// the canvas's result screens.
match::DiceProofView& buildDiceProofPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
