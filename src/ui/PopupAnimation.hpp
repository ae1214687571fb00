// PopupAnimation: the opening and closing scale animations shared by every pop-up panel.
//
// Pop-in: 0.8, then 1.2, then 1, each over 0.125 s, from whatever scale the panel has. Pop-out: 1, then
// 0, each over 0.125 s, then the dialog's object is hidden. Starting either one stops the other on the
// same panel, so a dialog reopened while it closes is not hidden afterwards.
#pragma once

#include <functional>

#include "engine/tween/Sequence.hpp"

namespace ludo::engine {
class GameObject;
class Image;
} // namespace ludo::engine

namespace ludo::ui {

class PopupAnimation {
public:
    static constexpr double stepSeconds = 0.125;

    /// Runs the pop-in on `popUp`; `done` (optional) runs when it has settled at scale 1.
    static engine::Sequence popIn(engine::GameObject& popUp, std::function<void()> done = nullptr);
    /// Runs the pop-out on `popUp` and hides `dialog` at its end (when it still exists); then `done`.
    static engine::Sequence popOut(engine::GameObject& popUp, engine::GameObject& dialog,
                                   std::function<void()> done = nullptr);
    /// The panels' plain close: `popUp` shrinks to nothing over `seconds`, then `dialog` is hidden
    /// (when it still exists); without a `popUp`, `dialog` is hidden at once. A `shade` (the dimming
    /// picture behind a panel) fades to clear over the same time.
    static void shrinkAway(engine::GameObject* popUp, engine::GameObject& dialog, double seconds,
                           engine::Image* shade = nullptr);

    /// The shaded panels' open: the shade fades in from clear to `alpha` while `popUp` grows back to
    /// full size, both over `seconds`; either may be missing.
    static void growIn(engine::Image* shade, float alpha, engine::GameObject* popUp, double seconds);
};

} // namespace ludo::ui
