// The end-of-game screens as scene content, the same layout for both: the art, the title and a row per
// player, bound to CongratulationView (with its sparkles) and LoseView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class CongratulationView;
class LoseView;
} // namespace ludo::match

namespace ludo::scenes {

/// The winner's screen ("CongratulationView"), hidden, as the next child of `canvas`.
match::CongratulationView& buildCongratulationPanel(engine::GameObject& canvas);
/// The others' screen ("LoseView"), hidden, as the next child of `canvas`.
match::LoseView& buildLosePanel(engine::GameObject& canvas);

} // namespace ludo::scenes
