// The lobby's login panel as scene content, bound to LogInView: e-mail and password, the login button,
// the forgotten-password entry, Google and Facebook, and the way to the sign-up panel.
#pragma once

#include <string_view>

#include "engine/ui/InputField.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::account {
class LogInView;
}

namespace ludo::lobby {
class LobbyView;
}

namespace ludo::scenes {

/// The login panel, hidden, as the last child of `canvas`; it becomes the lobby's login panel.
account::LogInView& buildLoginPanel(engine::GameObject& canvas, lobby::LobbyView& lobby);

/// One labelled text box of the account dialogs ("Text" shows what is typed, "Placeholder" the hint).
engine::InputField& accountField(engine::GameObject& parent, std::string_view name, const char* hint, float y,
                                 engine::ContentType type = engine::ContentType::Standard);

} // namespace ludo::scenes
