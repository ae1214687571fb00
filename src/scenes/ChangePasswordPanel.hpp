// The change-password dialog as scene content, bound to ChangePasswordView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::account {
class ChangePasswordView;
}

namespace ludo::scenes {

/// The change-password dialog, hidden, as the last child of `canvas`.
account::ChangePasswordView& buildChangePasswordPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
