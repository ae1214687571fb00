// The lobby's sign-up panel as scene content, bound to SignUpView: full name, e-mail and password, the
// sign-up button and the way back to the login panel.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::account {
class LogInView;
class SignUpView;
} // namespace ludo::account

namespace ludo::lobby {
class LobbyView;
}

namespace ludo::scenes {

/// The sign-up panel, hidden, as the last child of `canvas`; it becomes the lobby's sign-up panel and
/// is linked both ways with the login panel.
account::SignUpView& buildSignUpPanel(engine::GameObject& canvas, account::LogInView& logIn,
                                      lobby::LobbyView& lobby);

} // namespace ludo::scenes
