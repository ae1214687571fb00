/*
 * Shows the support conversation and sends what the player types. Becoming active subscribes to
 * the history and push events and then asks for the history; each message that can be read becomes
 * a row through addMessage(), and a scroll to the newest row follows. send() adds no row itself,
 * so the list changes by way of the two event handlers. Closing drops the subscriptions, the rows
 * and chatModels together. show() and hide() are static and reach the screen through instance.
 */
#include "lobby/SupportChatView.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iomanip>
#include <sstream>

#include <boost/json.hpp>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/LayoutGroup.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "lobby/ChatBox.hpp"
#include "lobby/ScreenHooks.hpp"
#include "model/Application.hpp"
#include "model/RecordCodec.hpp"
#include "net/PvServer.hpp"
#include "services/AdManager.hpp"
#include "session/GameUtil.hpp"
#include "session/ServerManager.hpp"
#include "ui/MessageView.hpp"
#include "ui/SoundManager.hpp"

namespace ludo::lobby {

using session::ServerManager;
namespace json = boost::json;

// Null until a screen object exists; show() then logs and returns, and hide() does nothing.
SupportChatView* SupportChatView::instance = nullptr;

namespace {
constexpr std::size_t kWrapAbove = 35;   ///< longer messages wrap inside the bubble
constexpr std::size_t kShortUpTo = 14;   ///< shorter ones are padded to a minimum width
constexpr float kRowInset = 20;          ///< a row is the container's width less this
constexpr float kBubblePadding = 60;     ///< around the message inside the bubble
constexpr float kTimeHeight = 50;        ///< the time line under the message
constexpr float kCharWidth = 0.52f;      ///< of the font size: an average glyph's advance
constexpr float kMaxBubbleShare = 0.78f; ///< of the row's width
constexpr float kWrapSlack = 1.25f;      ///< wrapped lines are this much longer than the text

// Checks each pointer on the way to the connection, so a lobby without a server manager counts as
// not connected.
bool connected() {
    auto* hub = ServerManager::Instance;
    return hub && hub->pvs && hub->pvs->isConnected();
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

/// A message the server may show: it has an id and a text, and no `status` false.
std::optional<Ludo::model::ChatModel> readChat(const json::value& v) {
    const json::object* o = v.if_object();
    if (!o) return std::nullopt;
    // Only a boolean false rejects the message; a missing `status`, or one of another type, lets
    // it through.
    if (const json::value* s = o->if_contains("status"); s && s->is_bool() && !s->get_bool())
        return std::nullopt;
    const json::value* id = o->if_contains("id");
    const json::value* m = o->if_contains("message");
    // Both members are tested before decoding, with their types: an id sent as a string counts as
    // no id.
    if (!id || !id->is_number() || !m || !m->is_string()) return std::nullopt;
    return Ludo::model::RecordCodec::decode<Ludo::model::ChatModel>(json::serialize(v));
}
} // namespace

SupportChatView::SupportChatView() {
    instance = this;
    // The hook captures no object but goes through show(), which looks at instance again at the
    // time of the call.
    showHook_ = ScreenHooks::provide(ScreenHook::SupportChatViewShow, [](const std::string&) { show(); });
}

SupportChatView::~SupportChatView() {
    // A newer screen may have taken over instance already; its pointer must survive the end of the
    // older one.
    if (instance == this) instance = nullptr;
}

void SupportChatView::show() {
    if (!instance) {
        engine::Log::info("Screen missing: SupportChatView");
        return;
    }
    if (ui::SoundManager::instance) ui::SoundManager::instance->popUpMusic();
    instance->gameObject().setActive(true);
}

void SupportChatView::hide() {
    if (instance) instance->gameObject().setActive(false);
}

void SupportChatView::awake() {
    wire();
}

void SupportChatView::start() {
    chatModels.clear();
}

// Called from both awake() and onEnable(). Without wired_ the send button would get one more
// handler at each opening and send a message several times.
void SupportChatView::wire() {
    if (wired_) return;
    wired_ = true;
    if (sendButton) wiring_.push_back(sendButton->onClick.add([this] { send(); }));
    if (closeButton)
        wiring_.push_back(closeButton->onClick.add([] {
            if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
            hide();
        }));
}

void SupportChatView::onEnable() {
    wire();
    // Both listeners are in place before the history is requested below, so the answer finds them.
    // onDisable() removes them again, which keeps one pair per opening.
    listening_.push_back(
        ServerManager::OnSupportChatFetchRequest.add([this](const net::PvObject& p) { onHistory(p); }));
    listening_.push_back(
        ServerManager::OnSupportChatPushRequest.add([this](const net::PvObject& p) { onPushed(p); }));
    if (auto* ads = services::AdManager::instance) {
        ads->isBottomBanner = false;
        ads->hideBottomBanner();
    }
    if (connected())
        ServerManager::Instance->supportChatFetch();
    else
        engine::Log::info("SupportChatView: not connected; no history");
}

void SupportChatView::onDisable() {
    listening_.clear();
    if (auto* ads = services::AdManager::instance) ads->isBottomBanner = true;
    // Rows and chatModels are emptied together, because addMessage() numbers its rows from the
    // size of chatModels.
    if (container) session::GameUtil::Clear(container->transform());
    chatModels.clear();
}

void SupportChatView::send() {
    if (ui::SoundManager::instance) ui::SoundManager::instance->buttonClickMusic();
    if (!messageIF) return;
    // The text goes out as typed, outer spaces included; only a text of nothing but whitespace is
    // dropped.
    const std::string typed = messageIF->text();
    if (blank(typed)) return;
    if (!connected()) {
        // The text stays typed, so nothing is lost while the connection comes back.
        if (ui::MessageView::instance)
            ui::MessageView::instance->show(connectionLostText);
        else
            engine::Log::info("Message dialog missing: {}", connectionLostText);
        return;
    }
    net::PvObject param;
    param.PutUtfString("message", typed);
    ServerManager::Instance->supportChatSend(std::move(param));
    messageIF->setText("");
}

// Handles the answer to supportChatFetch(). A refusal or a missing list leaves the view as it is;
// a bad entry is skipped alone and the others still appear.
void SupportChatView::onHistory(const net::PvObject& p) {
    const json::value v = p.toJson();
    const json::object* o = v.if_object();
    if (!o) return;
    if (const json::value* s = o->if_contains("status"); s && s->is_bool() && !s->get_bool()) {
        engine::Log::warn("SupportChatView: the history was refused");
        return;
    }
    const json::value* data = o->if_contains("DATA");
    if (!data || !data->is_array()) {
        engine::Log::warn("SupportChatView: the history has no message list");
        return;
    }
    // Rows are appended in the order of the array, so the server's order is the order on screen.
    for (const json::value& item : data->get_array()) {
        if (auto chat = readChat(item))
            addMessage(*chat);
        else
            engine::Log::warn("SupportChatView: a history entry without id or message was dropped");
    }
    // One scroll for the whole batch, after the last row exists.
    scrollToNewest();
}

void SupportChatView::onPushed(const net::PvObject& p) {
    auto chat = readChat(p.toJson());
    if (!chat) {
        engine::Log::warn("SupportChatView: an answer without a message was not shown");
        return;
    }
    addMessage(*chat);
    scrollToNewest();
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives code points: an
// accented letter stored as 0xC3 0xA9 counts once. The cast keeps the mask working where char is
// signed.
std::size_t SupportChatView::characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Tries whitespace between date and time first, then a T. Whatever follows the seconds is not
// read, and a text that fits neither form comes back unchanged.
std::string SupportChatView::timeText(const std::string& createdAt) {
    std::tm tm{};
    std::istringstream in(createdAt);
    in >> std::get_time(&tm, "%Y-%m-%d%n%H:%M:%S");
    if (in.fail()) {
        // A fresh stream, because the first one has failed and may have consumed part of the text.
        std::istringstream iso(createdAt);
        iso >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
        if (iso.fail()) return createdAt;
    }
    // The operator's times are UTC; the player reads them in local time.
    const std::time_t t = timegm(&tm);
    // localtime_r fills this local struct instead of the shared one that localtime returns.
    std::tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%x %X", &local);
    return buf;
}

// Builds a row from the template, writes text and time into it, and works out the bubble's size
// from the number of characters, since no measured text width is used. Returns null when there is
// no container, no template or no ChatBox on the row. The caller does the scrolling.
ChatBox* SupportChatView::addMessage(const Ludo::model::ChatModel& chat) {
    if (!container || !itemPref) return nullptr;
    chatModels.push_back(chat);
    auto* list = container->getComponent<engine::VerticalLayoutGroup>();
    // The list's layout rests while the row is created and sized, and is switched on again once
    // the row has its final height.
    if (list) list->setEnabled(false);
    engine::GameObject& row = engine::Engine::instance().instantiate(itemPref, *container);
    row.setActive(true);
    // Numbered from 1 in this opening, so each message has a path of its own.
    row.setName(row.name() + std::to_string(chatModels.size()));
    row.transform().localPosition = {0, 0, 0};
    const float width = container->transform().sizeDelta.x - kRowInset;
    row.transform().sizeDelta.x = width;
    auto* box = row.getComponent<ChatBox>();
    if (!box) return nullptr;

    std::string message = chat.message;
    // Counted before the padding, so both the padding and the choice to wrap go by the writer's
    // own text.
    const std::size_t length = characters(message);
    engine::Text* text = box->MessageText;
    const float font = text ? static_cast<float>(text->fontSize) : 40.0f;
    const float maxBubble = width * kMaxBubbleShare;
    // 5 characters get 24 spaces and are measured as 29; 14 characters get 6 and are measured as
    // 20. kShortUpTo must stay at 17 or less, or the unsigned subtraction would wrap round to a
    // huge count.
    if (length <= kShortUpTo) message.append(34 - 2 * length, ' ');
    if (text) {
        // Long messages wrap in the bubble; the others stay on one line.
        text->horizontalOverflow =
            length > kWrapAbove ? engine::HorizontalWrapMode::Wrap : engine::HorizontalWrapMode::Overflow;
        text->text = "\n" + message;
    }
    if (box->TimeText) box->TimeText->text = timeText(chat.createdAt);

    // The bubble grows with its text up to most of the row's width, then in lines.
    const float textWidth = static_cast<float>(characters(message)) * font * kCharWidth;
    // With a row 1000 wide and font size 40, 100 characters measure 100 * 40 * 0.52 = 2080. The
    // bubble may be 780 wide, 720 without its padding, so inner is 720, and ceil(2080 * 1.25 /
    // 720) gives 4 wrapped lines.
    const float inner = std::min(textWidth, maxBubble - kBubblePadding);
    // Wrapping at word ends leaves part of each line empty: allow for it.
    const float wrapped = length > kWrapAbove
                              ? std::ceil(textWidth * kWrapSlack / std::max(1.0f, maxBubble - kBubblePadding))
                              : 1.0f;
    const float lines = 1 + std::max(1.0f, wrapped); // the leading line break, then the text
    // In the same example lines is 5, so the height is 5 * 48 + 50 + 30 = 320, and the row below
    // becomes 340 high.
    const float bubbleHeight = lines * font * 1.2f + kTimeHeight + kBubblePadding / 2;
    if (box->LeftBox) {
        auto& bubble = box->LeftBox->transform();
        bubble.sizeDelta = {inner + kBubblePadding, bubbleHeight};
        if (text) text->transform().sizeDelta = {inner, bubbleHeight - kTimeHeight};
        if (text) text->transform().localPosition = {0, kTimeHeight / 2, 0};
        if (box->TimeText) {
            box->TimeText->transform().sizeDelta = {inner, kTimeHeight};
            box->TimeText->transform().localPosition = {0, -bubbleHeight / 2 + kTimeHeight / 2 + 6, 0};
        }
    }
    row.transform().sizeDelta.y = bubbleHeight + 20;
    if (list) list->setEnabled(true);

    // With nobody signed in, each message is drawn as the other side's: on the left, in
    // otherBubble.
    const bool own = LudoGame::Application::user && chat.fromUser.id == LudoGame::Application::user->id;
    if (box->layout)
        box->layout->childAlignment = own ? engine::TextAnchor::UpperRight : engine::TextAnchor::UpperLeft;
    if (box->LeftBox) {
        box->LeftBox->color = own ? ownBubble : otherBubble;
        // Corner order of the image: top-left, top-right, bottom-right, bottom-left; the corner that
        // points at the writer stays square.
        if (own)
            box->LeftBox->setCornerRadii(20, 20, 0, 20);
        else
            box->LeftBox->setCornerRadii(20, 20, 20, 0);
    }
    return box;
}

// A newer request replaces the running scroll, so two routines do not switch the list's layout on
// and off against each other.
void SupportChatView::scrollToNewest() {
    if (!gameObject().activeInHierarchy()) return;
    if (scroll_) stopRoutine(scroll_);
    scroll_ = startRoutine(scrollRoutine());
}

// Switches the layout off and on across frames so that it arranges the new rows afresh, then
// rebuilds the tree before setting the position, since a scroll position is relative to the
// content's height. The pointers are tested again after the waits.
engine::Routine SupportChatView::scrollRoutine() {
    auto* list = container ? container->getComponent<engine::VerticalLayoutGroup>() : nullptr;
    co_await engine::endOfFrame();
    if (list) list->setEnabled(false);
    co_await engine::endOfFrame();
    if (list) list->setEnabled(true);
    co_await engine::endOfFrame();
    if (container) engine::LayoutGroup::rebuildTree(*container);
    if (scrollRect) scrollRect->setVerticalNormalizedPosition(0);
    if (container) engine::LayoutGroup::rebuildTree(*container);
    if (scrollbar) scrollbar->setValue(0);
}

} // namespace ludo::lobby
