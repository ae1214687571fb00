/*
 * Builds the private-table screen: the code with its copy button, the entry amount, the player,
 * three seats to fill and the start button, with a leave question on top. The
 * PrivateTableShareView holds pointers to what changes, and each seat has a small view of its own,
 * listed in the main one. The clicks are bound at the end, when all buttons exist, and lead to the
 * view's methods.
 */
#include "scenes/PrivateTablePanel.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTablePlayerShareView.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "scenes/LobbyControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using lobby::LobbyView;
using lobby::PrivateTablePlayerShareView;
using lobby::PrivateTableShareView;
using Key = ui::TextLocalization::Key;
using namespace kit;

// Back, yes, no and close stay local references and are not stored in the view, so this function
// is the place where their clicks must be bound.
PrivateTableShareView& buildPrivateTablePanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("PrivateTableShareView");
    image(place(root, 0, 0, 1080, 1920), "", {.color = kNavy});
    auto& view = root.addComponent<PrivateTableShareView>();
    GameObject& header = child(root, "Header", 0, 850, 1080, 200);
    image(header, "", {.color = Color{0, 0, 0, 0.35f}});
    text(child(header, "Title", 0, 0, 700, 100), "Private Table", 60, {.color = kGold, .bold = true});
    Button& back = roundButton(header, "Back", "Icons/back", -440, 0, 110);

    GameObject& codeBox = child(root, "CodeBox", 0, 560, 900, 300);
    image(codeBox, "Ui/panel");
    text(child(codeBox, "CodeLabel", 0, 90, 800, 60), "Share this code with your friends", 38);
    view.createRoomCode =
        &text(child(codeBox, "createRoomCode", -60, -10, 560, 110), "", 84, {.color = kGold, .bold = true});
    view.copyCodeButton =
        &labelButton(codeBox, "copyCodeButton", "Ui/button-blue", "Copy", 300, -10, 200, 100, lobbyButton());
    GameObject& entryRow = child(codeBox, "EntryRow", 0, -100, 600, 60);
    localize(text(child(entryRow, "EntryLabel", -110, 0, 200, 60), "Entry", 38,
                  {.alignment = TextAnchor::MiddleRight})
                 .gameObject(),
             Key::entry);
    decor(child(entryRow, "Coin", 30, 0, 50, 50), "Ui/coin");
    // Shows "0" until the view writes the table's entry through this pointer.
    view.entryAmount = &text(child(entryRow, "entryAmount", 165, 0, 200, 60), "0", 42,
                             {.alignment = TextAnchor::MiddleLeft, .color = kGold});

    // The player at the centre, the three others around.
    GameObject& self = child(root, "Self", 0, 170, 300, 360);
    view.userImage = &image(child(self, "userImage", 0, 40, 240, 240), LobbyView::defaultPicture);
    // A radius of half the side, 120 of 240, turns the square picture into a circle; change both
    // together. The seats below do the same with 100 of 200.
    view.userImage->setCornerRadii(120, 120, 120, 120);
    view.fullName = &text(child(self, "fullName", 0, -130, 420, 70), "", 44);
    // Seats 300 wide at steps of 330 leave gaps of 30, and the row spans -480 to 480 on the
    // 1080-wide screen.
    const float slotX[] = {-330, 0, 330};
    for (int i = 0; i < 3; ++i) {
        GameObject& slot = child(root, "Slot" + std::to_string(i + 1), slotX[i], -300, 300, 420);
        image(slot, "Ui/panel");
        auto& s = slot.addComponent<PrivateTablePlayerShareView>();
        // Lies at the same place and size as playerImage and is made first, so it shows while the
        // seat is empty and is covered once playerImage is switched on.
        decor(child(slot, "Waiting", 0, 60, 200, 200), "Avtar/Ellipse 23");
        s.playerImage = &image(child(slot, "playerImage", 0, 60, 200, 200), LobbyView::defaultPicture);
        s.playerImage->setCornerRadii(100, 100, 100, 100);
        s.fullName = &text(child(slot, "fullName", 0, -80, 280, 60), "", 36);
        s.shareButton =
            &labelButton(slot, "shareButton", "Ui/button-blue", "Invite", 0, -160, 240, 90, lobbyButton());
        // Only the picture is hidden, not the seat: the waiting picture and the invite button stay
        // visible.
        s.playerImage->gameObject().setActive(false);
        // The order of the list is the order on screen from left to right, so entry 0 is "Slot1"
        // at x = -330.
        view.privateTablePlayerShareView.push_back(&s);
    }
    view.startPrivateGame = &labelButton(root, "startPrivateGame", "Ui/button-green", "Start", 0, -700, 480,
                                         140, lobbyButton("Icons/play"));
    localize(view.startPrivateGame->gameObject(), Key::start);

    // Created last among the root's children, so its shade lies over the whole table screen. As a
    // child of the root it also disappears together with the screen.
    GameObject& exit = root.createChild("privatRoomExitPanel");
    shade(exit, 0.6f);
    GameObject& panel = child(exit, "popUp", 0, 0, 900, 600);
    image(panel, "Ui/panel");
    text(child(panel, "Message", 0, 60, 780, 220), "Do you want to leave this table?", 46);
    Button& yes = labelButton(panel, "Yes", "Ui/button-green", "Yes", -200, -190, 340, 120, lobbyButton());
    Button& no = labelButton(panel, "No", "Ui/button-red", "No", 200, -190, 340, 120, lobbyButton());
    Button& close = roundButton(panel, "Close", "Icons/close", 410, 260, 110, kRed);
    localize(yes.gameObject(), Key::yes);
    localize(no.gameObject(), Key::no);
    exit.setActive(false);
    view.privatRoomExitPanel = &exit;

    // The handlers capture this plain pointer, so none of them may run once the view is gone. The
    // bindings are kept in the view's own clicks member.
    PrivateTableShareView* v = &view;
    view.clicks.bind(&back, [v] { v->backButtonClick(); });
    view.clicks.bind(view.startPrivateGame, [v] { v->startGamePrivate(); });
    view.clicks.bind(view.copyCodeButton, [v] { v->copyCodeClick(); });
    view.clicks.bind(&yes, [v] { v->yesButtonClick(); });
    view.clicks.bind(&no, [v] { v->noButtonClick(); });
    view.clicks.bind(&close, [v] { v->exitCloseButton(); });
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
