/*
 * Builds the chat panel: two tabs over two pages that share one area, one with ready phrases and
 * one with emojis, and a line for typed text below them. The tabs, pages, buttons and input are
 * handed to the ChatEmojiView on the root, which is returned hidden. The start state has to agree
 * across the parts: the chat tab has the "on" sprite and its page is active, while the emoji tab
 * has the "off" sprite and its page is inactive. The typing line starts hidden too.
 */
#include "scenes/ChatPanel.hpp"

#include <string>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "match/ChatEmojiView.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

match::ChatEmojiView& buildChatPanel(GameObject& canvas) {
    GameObject& root = child(canvas, "ChatEmojiView", 0, 0, 1080, 1920);
    shade(root, 0.5f);
    auto& view = root.addComponent<match::ChatEmojiView>();
    // Centred at -420 and 980 high, the panel spans -910 to 70, so it keeps mostly to the lower
    // half of the 1920-high root.
    GameObject& panel = child(root, "popUp", 0, -420, 1040, 980);
    decor(panel, "Ui/panel");
    // Index 0 is the selected tab's sprite and index 1 the unselected one; the order matters to
    // whoever indexes this list.
    view.selectedSprites = {engine::Resources::instance().sprite("Ui/tab-on"),
                            engine::Resources::instance().sprite("Ui/tab-off")};
    view.chatButton =
        &labelButton(panel, "chatButton", "Ui/tab-on", "Chat", -160, 400, 300, 100, matchButton());
    view.emojiButton =
        &labelButton(panel, "emojiButton", "Ui/tab-off", "Emoji", 160, 400, 300, 100, matchButton());
    ui::TextLocalization::attach(view.chatButton->gameObject(), ui::TextLocalization::Key::chat);
    ui::TextLocalization::attach(view.emojiButton->gameObject(), ui::TextLocalization::Key::emoji);
    view.closeButton = &iconButton(panel, "Close", "Icons/close", 450, 420, 100, kRed);

    GameObject& chat = child(panel, "chatPopUp", 0, 20, 1000, 620);
    // The phrases go out as shown, in the sender's language.
    using Key = ui::TextLocalization::Key;
    // Each entry pairs the label the button is built with and the key attached to that button. The
    // loop below runs to a fixed 8, so a new phrase needs a new count and also more room: a fifth
    // row would be centred at -370, outside the 620-high page.
    const std::pair<const char*, Key> phrases[] = {{"Hello!", Key::hello},
                                                   {"Good luck!", Key::all_the_best},
                                                   {"I am going to win!", Key::i_am_going_to_win},
                                                   {"You can't beat me!", Key::you_can_not_beat_me},
                                                   {"Don't cut my piece!", Key::do_not_kill_my_token},
                                                   {"Why did you hit me?", Key::why_you_hit_me},
                                                   {"Today is my day!", Key::today_is_my_day},
                                                   {"Thank you!", Key::thank_you}};
    for (int i = 0; i < 8; ++i) {
        const float x = i % 2 == 0 ? -240.0f : 240.0f;
        // i / 2 is divided as integers before the cast, so both buttons of a pair share a row. For
        // i = 5, x is 240 and y is 230 - 150 * 2 = -70.
        const float y = 230.0f - 150.0f * static_cast<float>(i / 2);
        Button& b = labelButton(chat, "Phrase" + std::to_string(i), "Ui/button-blue", phrases[i].first, x, y,
                                440, 120, matchButton(42));
        ui::TextLocalization::attach(b.gameObject(), phrases[i].second);
        view.phraseButtons.push_back(&b);
    }
    view.chatPopUp = &chat;

    GameObject& emojis = child(panel, "emojiPopUp", 0, 20, 1000, 620);
    const char* names[] = {"smile",  "laugh", "wink", "cool", "love",  "kiss",
                           "tongue", "wow",   "sad",  "cry",  "angry", "sleepy"};
    for (int i = 0; i < 12; ++i) {
        const float x = -360.0f + 240.0f * static_cast<float>(i % 4);
        // Four columns by three rows, again by integer division: i = 6 ("tongue") gives column 2
        // and row 1, so x = 120 and y = 10.
        const float y = 210.0f - 200.0f * static_cast<float>(i / 4);
        GameObject& o = child(emojis, std::string("Emoji_") + names[i], x, y, 160, 160);
        // The button's own image is the emoji: its sprite name is the message.
        image(o, std::string("Emoji/") + names[i]);
        view.emojiButtons.push_back(&o.addComponent<Button>());
    }
    emojis.setActive(false);
    view.emojiPopUp = &emojis;

    GameObject& write = child(panel, "writeChatPanel", 0, -390, 1000, 130);
    // The field covers x from -470 to 290 and the send button starts at 345, so widening the field
    // by more than 55 on the right makes them overlap.
    GameObject& field = child(write, "message", -90, 0, 760, 110);
    image(field, "Ui/input");
    auto& input = field.addComponent<engine::InputField>();
    input.setCharacterLimit(80);
    input.setTextComponent(&text(child(field, "Text", 0, 0, 720, 90), "", 40,
                                 {.alignment = TextAnchor::MiddleLeft, .color = kInk}));
    input.setPlaceholder(
        &text(child(field, "Placeholder", 0, 0, 720, 90), "Type a message", 38,
              {.alignment = TextAnchor::MiddleLeft, .color = Color::rgba8(27, 36, 64, 110)}));
    view.message = &input;
    view.sendButton = &iconButton(write, "sendButton", "Icons/send", 400, 0, 110, kGreen);
    write.setActive(false);
    view.writeChatPanel = &write;
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
