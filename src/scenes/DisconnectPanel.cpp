/*
 * Builds the full-screen disconnect notice and binds its message and button to the DisconnectView
 * on the root, which is returned hidden. The panel, icon, message and button are all direct
 * children of the root, so moving the panel does not move the others.
 */
#include "scenes/DisconnectPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "match/DisconnectView.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::GameObject;
using namespace kit;

match::DisconnectView& buildDisconnectPanel(GameObject& canvas) {
    GameObject& root = child(canvas, "DisconnectView", 0, 0, 1080, 1920);
    shade(root, 0.75f);
    auto& view = root.addComponent<match::DisconnectView>();
    decor(child(root, "Panel", 0, 0, 900, 620), "Ui/panel");
    decor(child(root, "Icon", 0, 190, 120, 120), "Ui/light-red");
    // Starts empty, so the text has to be set through view.message before the notice is shown.
    view.message = &text(child(root, "message", 0, 20, 800, 220), "", 46);
    view.button = &labelButton(root, "button", "Ui/button-blue", "Lobby", 0, -200, 400, 120, matchButton());
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
