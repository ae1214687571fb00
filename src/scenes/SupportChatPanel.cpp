/*
 * Builds the support chat screen and the message row it repeats. The screen is a canvas-sized root
 * with a header, a scroll list and an input bar, whose controls are bound to the SupportChatView
 * as they are made. The view receives buildChatBox as a callback, so it can create rows under the
 * parent it passes in. A new row has empty texts, and its ChatBox holds pointers to the parts to
 * be filled.
 */
#include "scenes/SupportChatPanel.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/HorizontalLayoutGroup.hpp"
#include "lobby/ChatBox.hpp"
#include "lobby/SupportChatView.hpp"
#include "scenes/LoginPanel.hpp"
#include "scenes/SceneKit.hpp"
#include "scenes/ScrollList.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using namespace kit;

GameObject& buildChatBox(GameObject& parent) {
    GameObject& row = child(parent, "ChatBox", 0, 0, 960, 160);
    auto& box = row.addComponent<lobby::ChatBox>();
    auto& layout = row.addComponent<engine::HorizontalLayoutGroup>();
    layout.padding = {10, 10, 0, 0};
    layout.childAlignment = TextAnchor::UpperLeft;
    // The ChatBox gets the layout as well as the bubble, which gives it access to the side the
    // bubble is aligned to; a new row starts at the left.
    box.layout = &layout;
    GameObject& bubble = child(row, "LeftBox", 0, 0, 400, 150);
    box.LeftBox = &decor(bubble, "");
    box.LeftBox->setCornerRadii(20, 20, 20, 20);
    box.MessageText = &text(child(bubble, "MessageText", 0, 20, 340, 100), "", 40,
                            {.alignment = TextAnchor::LowerLeft, .color = kInk});
    box.TimeText = &text(child(bubble, "TimeText", 0, -50, 340, 50), "", 36,
                         {.alignment = TextAnchor::MiddleRight, .color = Color::rgba8(27, 36, 64, 150)});
    return row;
}

lobby::SupportChatView& buildSupportChatPanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("SupportChatView");
    place(root, 0, 0, kCanvasWidth, kCanvasHeight);
    image(root, "", {.color = kNavy});
    auto& view = root.addComponent<lobby::SupportChatView>();

    GameObject& header = child(root, "Header", 0, 850, 1080, 220);
    image(header, "", {.color = Color{0, 0, 0, 0.35f}});
    decor(child(header, "Icon", -330, 0, 90, 90), "Icons/support");
    text(child(header, "Title", 0, 0, 500, 100), "Support", 58, {.bold = true});
    view.closeButton = &roundButton(header, "closeButton", "Icons/close", 430, 0, 144, kRed, 64);

    // The list spans y from -680 to 720, between the header's lower edge at 740 and the input
    // bar's upper edge at -720, so changing one of the three heights means adjusting its
    // neighbour.
    ScrollList list = scrollList(root, "Messages", 0, 20, 1040, 1400, 16);
    view.scrollRect = &list.scroll;
    view.scrollbar = &list.bar;
    view.container = &list.content;
    view.itemPref = [](GameObject& parent) -> GameObject& { return buildChatBox(parent); };

    GameObject& bottom = child(root, "InputBar", 0, -840, 1080, 240);
    image(bottom, "", {.color = Color{0, 0, 0, 0.35f}});
    view.messageIF = &accountField(bottom, "messageIF", "Type a message", 0);
    // The field's own place and size are replaced to leave room for the send button: it now spans
    // x from -490 to 270, and the button, 160 wide at 400, begins at 320.
    view.messageIF->transform().localPosition.x = -110;
    view.messageIF->transform().sizeDelta = {760, 144};
    view.messageIF->setCharacterLimit(500);
    view.sendButton = &roundButton(bottom, "sendButton", "Icons/send", 400, 0, 160, kGreen, 80);

    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
