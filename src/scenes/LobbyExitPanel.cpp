/*
 * Builds the lobby's exit question and wires its three buttons to LobbyView's handlers. It has no
 * view component of its own: the lobby holds the panel pointer and the click bindings.
 */
#include "scenes/LobbyExitPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "lobby/LobbyView.hpp"
#include "scenes/LobbyControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::GameObject;
using Key = ui::TextLocalization::Key;
using namespace kit;

void buildLobbyExitPanel(GameObject& canvas, lobby::LobbyView& lobby) {
    GameObject& root = canvas.createChild("exitPanel");
    shade(root, 0.6f);
    GameObject& panel = child(root, "popUp", 0, 0, 900, 600);
    image(panel, "Ui/panel");
    text(child(panel, "Title", 0, 200, 700, 90), "Exit", 56, {.color = kGold, .bold = true});
    text(child(panel, "Message", 0, 40, 780, 180), "Do you want to exit the game?", 46);
    Button& yes = labelButton(panel, "Yes", "Ui/button-green", "Yes", -200, -190, 340, 120, lobbyButton());
    Button& no = labelButton(panel, "No", "Ui/button-red", "No", 200, -190, 340, 120, lobbyButton());
    Button& close = roundButton(panel, "Close", "Icons/close", 410, 260, 110, kRed);
    // The title is looked up by name and dereferenced at once, so this string must match the child
    // built above.
    localize(*panel.find("Title"), Key::exit_game);
    localize(yes.gameObject(), Key::yes);
    localize(no.gameObject(), Key::no);
    // The handlers copy this pointer, so the LobbyView has to live as long as the buttons can be
    // clicked.
    lobby::LobbyView* v = &lobby;
    lobby.clicks.bind(&yes, [v] { v->yesButtonClick(); });
    lobby.clicks.bind(&no, [v] { v->noButtonClick(); });
    lobby.clicks.bind(&close, [v] { v->closeButtonClick(); });
    lobby.exitPanel = &root;
    root.setActive(false);
}

} // namespace ludo::scenes
