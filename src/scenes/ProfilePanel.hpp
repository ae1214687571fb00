// The profile screen as scene content, bound to ProfileView: the picture with its upload button, the
// name, the four amounts, the avatars, save and the way to the change-password dialog.
#pragma once

#include <string_view>

#include "engine/ui/InputField.hpp"

namespace ludo::engine {
class GameObject;
}

namespace ludo::account {
class ProfileView;
}

namespace ludo::scenes {

/// The profile screen, hidden, as the last child of `canvas`.
account::ProfileView& buildProfilePanel(engine::GameObject& canvas);

/// A text box of the profile and KYC forms, tall enough to be pressed ("Text", "Placeholder").
engine::InputField& formField(engine::GameObject& parent, std::string_view name, const char* hint, float x,
                              float y, float width, engine::ContentType type = engine::ContentType::Standard);

} // namespace ludo::scenes
