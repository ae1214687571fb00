/*
 * Builds a shaded dialog with one message and a button labelled "Lobby", and binds both to a
 * RequirePlayerNotFoundView.
 */
#include "scenes/PlayerNotFoundPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "match/RequirePlayerNotFoundView.hpp"
#include "scenes/MatchControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::GameObject;
using namespace kit;

void buildRequirePlayerNotFoundView(GameObject& canvas) {
    GameObject& root = child(canvas, "RequirePlayerNotFoundView", 0, 0, 1080, 1920);
    shade(root, 0.6f);
    auto& view = root.addComponent<match::RequirePlayerNotFoundView>();
    decor(child(root, "Panel", 0, 0, 900, 620), "Ui/panel");
    // Left empty here, so the same dialog can serve the match and an expired private table with
    // different words.
    view.message = &text(child(root, "message", 0, 60, 800, 300), "", 46);
    view.backButton =
        &labelButton(root, "backButton", "Ui/button-green", "Lobby", 0, -200, 400, 120, matchButton());
    root.setActive(false);
}

} // namespace ludo::scenes
