// ChatEmojiView: the in-match chat and emoji panel, opened from a seat's gift button with that seat's
// player as the addressee. Preset phrases, emoji and (at private tables) typed text go out as
// "ChatRequest"; the panel closes when any chat answer comes back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/resources/Sprite.hpp"
#include "model/ChatData.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class Image;
class InputField;
} // namespace ludo::engine

namespace ludo::match {

class PlayerView;

class ChatEmojiView : public engine::Component {
public:
    using ChatType = Ludo::model::ChatData::ChatType;

    static ChatEmojiView* instance;

    ChatEmojiView();
    ~ChatEmojiView() override;

    // Scene references.
    engine::Button* chatButton = nullptr;
    engine::Button* emojiButton = nullptr;
    engine::GameObject* chatPopUp = nullptr;
    engine::GameObject* emojiPopUp = nullptr;
    std::array<engine::SpritePtr, 2> selectedSprites{}; ///< 0: the active tab's look, 1: the other's
    engine::GameObject* writeChatPanel = nullptr;       ///< typing area, private tables only
    engine::InputField* message = nullptr;
    engine::Button* sendButton = nullptr;
    engine::Button* closeButton = nullptr;
    std::vector<engine::Button*> phraseButtons; ///< each sends the text of its label
    std::vector<engine::Button*> emojiButtons;  ///< each sends the sprite name of its image
    /// The addressee: the seat whose gift button opened the panel.
    PlayerView* pv = nullptr;

    void show(PlayerView& seat);
    void chatButtonClick();
    void emojiButtonClick();
    /// A preset phrase button (the one just pressed).
    void fixChatClick();
    /// An emoji button (the one just pressed).
    void emojiClick();
    void sendMessageClick();
    void backButtonClick();
    void hide();
    void ChatRequestResponseEvent(const net::PvObject& param);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void send(ChatType type, const std::string& text);
    void wireButtons();
    static engine::GameObject* pressed();

    engine::Subscription response_;
    std::vector<engine::Subscription> clicks_;
    bool wired_ = false;
};

} // namespace ludo::match
