// The board's chat panel as scene content: the phrase and emoji pages and the line to write,
// bound to ChatEmojiView; addressed to the seat whose gift button opened it.
#pragma once

namespace ludo::engine {
class GameObject;
}

namespace ludo::match {
class ChatEmojiView;
}

namespace ludo::scenes {

/// The chat panel ("ChatEmojiView"), hidden, as the next child of `canvas`.
match::ChatEmojiView& buildChatPanel(engine::GameObject& canvas);

} // namespace ludo::scenes
