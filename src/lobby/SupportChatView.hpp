// SupportChatView: the conversation with the operator's support staff over the game server. Each
// opening starts from an empty list that the history answer fills; every message, the player's own
// included, appears when the server pushes it. The bottom banner stays off while it is open.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Routine.hpp"
#include "model/ChatModel.hpp"
#include "net/PvObject.hpp"

namespace ludo::engine {
class Button;
class GameObject;
class InputField;
class ScrollRect;
class Scrollbar;
} // namespace ludo::engine

namespace ludo::lobby {

class ChatBox;

class SupportChatView : public engine::Component {
public:
    static SupportChatView* instance;
    static constexpr const char* connectionLostText = "Connection lost \n Please check your Connection";
    /// The player's own bubbles, and the staff's.
    static constexpr engine::Color ownBubble{100.0f / 255, 240.0f / 255, 100.0f / 255, 1};
    static constexpr engine::Color otherBubble{1, 1, 1, 1};

    SupportChatView();
    ~SupportChatView() override;

    engine::InputField* messageIF = nullptr;
    engine::ScrollRect* scrollRect = nullptr;
    engine::Scrollbar* scrollbar = nullptr;
    engine::GameObject* container = nullptr; ///< the message list, a vertical layout
    engine::Template itemPref;               ///< a row carrying a ChatBox
    engine::Button* sendButton = nullptr;
    engine::Button* closeButton = nullptr;
    std::vector<Ludo::model::ChatModel> chatModels;

    static void show();
    static void hide();
    void send();

    /// Adds one message row (the layout rules of the bubbles).
    ChatBox* addMessage(const Ludo::model::ChatModel& chat);
    /// Characters of UTF-8 text, as the length rules count them.
    static std::size_t characters(const std::string& text);
    /// `createdAt` in the local date-and-time form; as it came when it is no time.
    static std::string timeText(const std::string& createdAt);

protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void wire();
    void onHistory(const net::PvObject& p);
    void onPushed(const net::PvObject& p);
    void scrollToNewest();
    engine::Routine scrollRoutine();

    bool wired_ = false;
    std::vector<engine::Subscription> wiring_;
    std::vector<engine::Subscription> listening_;
    engine::Subscription showHook_;
    engine::RoutineHandle scroll_;
};

} // namespace ludo::lobby
