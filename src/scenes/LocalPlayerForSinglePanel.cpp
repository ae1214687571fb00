#include "scenes/LocalPlayerForSinglePanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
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
    GameObject& players = child(single, "PlayerToggles", 0, 40, 900, 110);
    auto& group = players.addComponent<ToggleGroup>();
    optionToggle(players, group, "2playerToggle", "2 Players", -290, 0);
    optionToggle(players, group, "3playerToggle", "3 Players", 0, 0);
    optionToggle(players, group, "4playerToggle", "4 Players", 290, 0);
    localizePlayerToggles(players);
    text(child(single, "Hint", 0, -120, 820, 120), "Pass the device on after every turn", 38,
         {.color = Color::rgba8(255, 255, 255, 200)});
    view.selectPlayerToggleGroup = &group;
    view.singleGame = &single;

    // Team play always seats four.
    GameObject& team = child(popUp, "teamUpGame", 0, 100, 900, 500);
    label(team, "TeamsLabel", "Two teams of two", 170);
    text(child(team, "Teams", 0, 0, 820, 200), "Players 1 and 3 against players 2 and 4", 42);
    team.setActive(false);
    view.teamUpGame = &team;

    view.playButton = &labelButton(popUp, "PlayButton", "Ui/button-green", "Play", 0, -420, 460, 130,
                                   lobbyButton("Icons/play"));
    localize(view.playButton->gameObject(), Key::play);
    root.setActive(false);
    return view;
}

} // namespace ludo::scenes
