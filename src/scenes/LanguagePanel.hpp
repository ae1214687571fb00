// The language screen as scene content: a pop-up with one toggle per language (each named in its
// own script), a back button and a continue button, bound to LanguageView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::ui {
class LanguageView;
}

namespace ludo::scenes {

/// The language screen, hidden, as the last child of `canvas`.
ui::LanguageView& buildLanguagePanel(engine::GameObject& canvas);

} // namespace ludo::scenes
