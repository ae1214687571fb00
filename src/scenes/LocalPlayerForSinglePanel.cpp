/*
 * Builds the pass-and-play set-up below a canvas and hands pointers to its working parts to a
 * LocalPlayerForSingleView on the panel's root. The pop-up holds two bodies at one and the same
 * place, the choice of player count and the team text, with four name boxes and the play button
 * below them. No click is bound here; the builder lays out, fills the view's pointers, hides the
 * root and returns the view.
 */
#include "scenes/LocalPlayerForSinglePanel.hpp"

#include "engine/core/GameObject.hpp"
#include <string>

#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "offline/LocalPlayerForSingleView.hpp"
#include "scenes/LobbyControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Color;
using engine::GameObject;
using engine::ToggleGroup;
using Key = ui::TextLocalization::Key;
using namespace kit;

offline::LocalPlayerForSingleView& buildLocalPlayerForSinglePanel(GameObject& canvas) {
    GameObject& root = canvas.createChild("LocalPlayerForSingleView");
    shade(root, 0.6f);
    auto& view = root.addComponent<offline::LocalPlayerForSingleView>();
    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1100);
    image(popUp, "Ui/panel");
    view.popUp = &popUp;
    GameObject& header = child(popUp, "Header", 0, 490, 900, 140);
    image(header, "Ui/header");
    localize(text(child(header, "Title", 0, 4, 760, 100), "Pass & Play", 56, {.bold = true}).gameObject(),
             Key::local_multiplayer);
    view.closeButton = &roundButton(popUp, "Close", "Icons/close", 450, 500, 110, kRed);

    // Each for themselves: how many sit at the device.
    GameObject& single = child(popUp, "singleGame", 0, 100, 900, 500);
    label(single, "PlayersLabel", "How many players?", 170);
    // The one ToggleGroup is passed to all three toggles, so they form a single choice, and the
    // view later reads that choice through the group.
    GameObject& players = child(single, "PlayerToggles", 0, 40, 900, 110);
    auto& group = players.addComponent<ToggleGroup>();
    optionToggle(players, group, "2playerToggle", "2 Players", -290, 0);
    optionToggle(players, group, "3playerToggle", "3 Players", 0, 0);
    optionToggle(players, group, "4playerToggle", "4 Players", 290, 0);
    // Only the parent row is passed, so the toggles have to exist under it before this call.
    localizePlayerToggles(players);
    // The offset reaches below the 500-high body on purpose of layout: 100 - 340 puts the hint at
    // -240 in the pop-up, so it spans -270 to -210, just under the lower name boxes, which end at
    // -188.
    text(child(single, "Hint", 0, -340, 820, 60), "Pass the device on after every turn", 38,
         {.color = Color::rgba8(255, 255, 255, 200)});
    view.selectPlayerToggleGroup = &group;
    view.singleGame = &single;

    // Team play always seats four.
    GameObject& team = child(popUp, "teamUpGame", 0, 100, 900, 500);
    label(team, "TeamsLabel", "Two teams of two", 170);
    text(child(team, "Teams", 0, 60, 820, 120), "Players 1 and 3 against players 2 and 4", 42);
    team.setActive(false);
    view.teamUpGame = &team;

    // The players' names, typed or left as "Player 1" to "Player 4" (the numbers of the team text).
    GameObject& names = child(popUp, "Names", 0, -60, 900, 280);
    for (int i = 0; i < 4; ++i) {
        // Two columns by two rows: i = 0 gives (-222, 70), 1 gives (222, 70), 2 gives (-222, -70)
        // and 3 gives (222, -70). Players 1 and 3 thus stand in the left column and 2 and 4 in the
        // right, the same pairs as the team text. Boxes 420 wide leave a gap of 24.
        const float x = i % 2 == 0 ? -222.0f : 222.0f;
        const float y = i < 2 ? 70.0f : -70.0f;
        GameObject& field = child(names, "Name" + std::to_string(i + 1), x, y, 420, 116);
        image(field, "Ui/input");
        auto& input = field.addComponent<engine::InputField>();
        input.setCharacterLimit(offline::LocalPlayerForSingleView::nameLimit);
        // Typed text and hint fill the same rectangle, the hint in a fainter ink; the input field
        // is told below which is which.
        engine::Text& typed = text(child(field, "Text", 0, 0, 380, 90), "", 42,
                                   {.alignment = engine::TextAnchor::MiddleLeft, .color = kInk});
        engine::Text& hint =
            text(child(field, "Placeholder", 0, 0, 380, 90), "Player " + std::to_string(i + 1), 42,
                 {.alignment = engine::TextAnchor::MiddleLeft, .color = Color::rgba8(27, 36, 64, 120)});
        input.setTextComponent(&typed);
        input.setPlaceholder(&hint);
        // The index is the player number less one: nameFields[0] is the box hinted "Player 1".
        view.nameFields[static_cast<std::size_t>(i)] = &input;
    }

    view.playButton = &labelButton(popUp, "PlayButton", "Ui/button-green", "Play", 0, -420, 460, 130,
                                   lobbyButton("Icons/play"));
    localize(view.playButton->gameObject(), Key::play);
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
