/*
 * Sends preset phrases, typed text and emoji to one player and shows or hides the panel they are
 * picked from. show() activates the panel, wires its buttons and stores the addressed seat in pv;
 * the phrase, emoji and send handlers then each end in send(), which builds the request. The
 * phrase and emoji buttons share one handler per kind, so pressed() looks up which button it was.
 * The subscription to chat answers is taken in onEnable() and released in onDisable().
 */
#include "match/ChatEmojiView.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/storage/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "match/BoardView.hpp"
#include "match/PlayerView.hpp"
#include "model/Constants.hpp"
#include "session/ServerManager.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::match {

using LudoGame::Constants;

ChatEmojiView* ChatEmojiView::instance = nullptr;

namespace {

void click() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
}

void setTab(engine::Button* tab, const engine::SpritePtr& look) {
    if (!tab) return;
    if (auto* img = tab->gameObject().getComponent<engine::Image>()) img->sprite = look;
}

} // namespace

ChatEmojiView::ChatEmojiView() {
    instance = this;
}

ChatEmojiView::~ChatEmojiView() {
    // A later view may have taken over the pointer, so destroying an older one must not clear it.
    if (instance == this) instance = nullptr;
}

void ChatEmojiView::awake() {
    wireButtons();
}

void ChatEmojiView::wireButtons() {
    // Both awake() and show() come through here. Without the flag every button would get a second
    // subscription and one press would send its message twice.
    if (wired_) return;
    wired_ = true;
    auto on = [this](engine::Button* b, void (ChatEmojiView::*fn)()) {
        if (b) clicks_.push_back(b->onClick.add([this, fn] { (this->*fn)(); }));
    };
    on(chatButton, &ChatEmojiView::chatButtonClick);
    on(emojiButton, &ChatEmojiView::emojiButtonClick);
    on(sendButton, &ChatEmojiView::sendMessageClick);
    on(closeButton, &ChatEmojiView::backButtonClick);
    for (auto* b : phraseButtons)
        on(b, &ChatEmojiView::fixChatClick);
    for (auto* b : emojiButtons)
        on(b, &ChatEmojiView::emojiClick);
}

void ChatEmojiView::onEnable() {
    // An offline board has no table to chat at; the server's chat answers are not for it.
    if (!BoardView::instance || !BoardView::instance->offlineBoard)
        response_ = session::ServerManager::ChatRequestResponseEventer.add(
            [this](const net::PvObject& p) { ChatRequestResponseEvent(p); });
    // Drops a text left over from the last time the panel was open, without raising the field's
    // change event.
    if (message) message->setTextWithoutNotify("");
}

void ChatEmojiView::onDisable() {
    response_.reset();
}

// pv is set after the activation, so code run by setActive(true), such as onEnable(), still sees
// the previous addressee.
void ChatEmojiView::show(PlayerView& seat) {
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    gameObject().setActive(true);
    wireButtons();
    pv = &seat;
}

void ChatEmojiView::chatButtonClick() {
    click();
    if (chatPopUp) chatPopUp->setActive(true);
    if (emojiPopUp) emojiPopUp->setActive(false);
    setTab(chatButton, selectedSprites[0]);
    setTab(emojiButton, selectedSprites[1]);
}

void ChatEmojiView::emojiButtonClick() {
    click();
    if (emojiPopUp) emojiPopUp->setActive(true);
    if (chatPopUp) chatPopUp->setActive(false);
    setTab(emojiButton, selectedSprites[0]);
    setTab(chatButton, selectedSprites[1]);
}

// The click callbacks carry no argument, so the button is read back from the event system's
// current selection. Callers must handle null, which comes back when there is no engine or nothing
// is selected.
engine::GameObject* ChatEmojiView::pressed() {
    if (!engine::Engine::exists()) return nullptr;
    return engine::Engine::instance().eventSystem().currentSelectedGameObject();
}

void ChatEmojiView::fixChatClick() {
    click();
    engine::GameObject* b = pressed();
    const auto* label = b ? b->getComponentInChildren<engine::Text>(true) : nullptr;
    if (!label) {
        engine::Log::warn("ChatEmojiView: a phrase was pressed but no phrase button is selected");
        return;
    }
    send(ChatType::CHAT, label->text);
}

void ChatEmojiView::emojiClick() {
    click();
    engine::GameObject* b = pressed();
    const auto* img = b ? b->getComponentInChildren<engine::Image>(true) : nullptr;
    if (!img || !img->sprite) {
        engine::Log::warn("ChatEmojiView: an emoji was pressed but no emoji button is selected");
        return;
    }
    // The resource is "Emoji/<name>"; the name alone is the message.
    std::string name = img->sprite->name;
    // "Emoji/smile" has its last slash at 5, so six characters go and "smile" is left. A name
    // without a slash is sent whole.
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    send(ChatType::EMOJI, name);
}

void ChatEmojiView::sendMessageClick() {
    click();
    // The field is not emptied here; that happens the next time the panel is enabled.
    send(ChatType::CHAT, message ? message->text() : std::string());
}

// Without a server manager the message is dropped silently and the panel stays open, since hide()
// waits for an answer. The room name is read from the stored preferences at each send, and a
// missing seat gives an empty addressee.
void ChatEmojiView::send(ChatType type, const std::string& text) {
    auto* hub = session::ServerManager::Instance;
    if (!hub) return;
    net::PvObject param;
    param.PutUtfString(Constants::Param::TO, pv ? pv->userName : std::string());
    param.PutInt(Constants::Param::TYPE, static_cast<std::int32_t>(type));
    param.PutUtfString(Constants::Param::MESSAGE, text);
    param.PutUtfString(Constants::Param::ROOM_NAME,
                       engine::Prefs::instance().getString(Constants::PKeys::ROOM_NAME));
    hub->chatRequest(param);
}

void ChatEmojiView::backButtonClick() {
    click();
    hide();
}

void ChatEmojiView::hide() {
    gameObject().setActive(false);
}

void ChatEmojiView::ChatRequestResponseEvent(const net::PvObject&) {
    hide();
}

} // namespace ludo::match
