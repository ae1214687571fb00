// The support chat as scene content, bound to SupportChatView: the message list, the bubble template,
// the text box and the send button.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::lobby {
class SupportChatView;
}

namespace ludo::scenes {

/// The support chat ("SupportChatView"), hidden, as the next child of `canvas`.
lobby::SupportChatView& buildSupportChatPanel(engine::GameObject& canvas);

/// One message row (a ChatBox), built under `parent` (the template of the list).
engine::GameObject& buildChatBox(engine::GameObject& parent);

} // namespace ludo::scenes
