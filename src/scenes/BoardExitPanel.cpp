/*
 * Builds the hidden question shown before leaving the table: a full-canvas shade with a panel
 * holding the text, two answers and a close button. The view receives just the icon, while the
 * buttons and the panel itself go to the board, which has to exist before this is called.
 */
#include "scenes/BoardExitPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "match/BoardView.hpp"
#include "match/ExitGameView.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::GameObject;
using namespace kit;

void buildBoardExitPanel(GameObject& canvas, match::BoardView& board) {
    GameObject& root = child(canvas, "exitPanel", 0, 0, 1080, 1920);
    shade(root, 0.6f);
    auto& view = root.addComponent<match::ExitGameView>();
    GameObject& panel = child(root, "popUp", 0, 0, 900, 620);
    decor(panel, "Ui/panel");
    GameObject& icon = child(panel, "icon", 0, 190, 140, 140);
    decor(icon, "Icons/logout", kGold);
    view.icon = &icon;
    text(child(panel, "Text", 0, 20, 800, 160), "Do you want to leave the table?", 48);
    // Centres at -190 and 190 with a width of 320 leave a gap of 60 between the two answers.
    board.yesButton =
        &labelButton(panel, "yesButton", "Ui/button-green", "Yes", -190, -200, 320, 110, matchButton());
    board.noButton =
        &labelButton(panel, "noButton", "Ui/button-red", "No", 190, -200, 320, 110, matchButton());
    // Needs the button pointers assigned above, as it reaches the objects through them.
    ui::TextLocalization::attach(board.yesButton->gameObject(), ui::TextLocalization::Key::yes);
    ui::TextLocalization::attach(board.noButton->gameObject(), ui::TextLocalization::Key::no);
    board.exitCloseButtonRef = &iconButton(panel, "Close", "Icons/close", 400, 260, 100, kRed);
    root.setActive(false);
    board.exitPanel = &root;
}

} // namespace ludo::scenes
