// The lost-connection overlay of an online table as scene content, bound to DisconnectView.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class DisconnectView;
}

namespace ludo::scenes {

/// The overlay ("DisconnectView"), hidden, as the next child of `canvas`.
match::DisconnectView& buildDisconnectPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
