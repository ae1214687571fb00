// The forgotten-password dialog as scene content, bound to ForgatePasswordView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::account {
class ForgatePasswordView;
}

namespace ludo::scenes {

/// The forgotten-password dialog, hidden, as the last child of `canvas`.
account::ForgatePasswordView& buildForgotPasswordPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
