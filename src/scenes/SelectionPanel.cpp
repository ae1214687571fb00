/*
 * Assembles one table-selection dialog from a spec, storing its controls in SelectionColor and
 * binding their clicks to that component's handlers. A height y runs down the panel: each optional
 * section is placed relative to it and the player and mode sections lower it for what follows, so
 * the order of the blocks is the order on screen. The stake and private-table sections bring their
 * own action buttons; a panel with neither gets a single Play or Next button. The click closures
 * hold a plain pointer to the panel component, which must outlive them.
 */
#include "scenes/SelectionPanel.hpp"

#include <array>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "lobby/SelectionColor.hpp"
#include "scenes/LobbyControls.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAnchor;
using engine::Toggle;
using engine::ToggleGroup;
using lobby::SelectionColor;
using Key = ui::TextLocalization::Key;
using namespace kit;

namespace {

/// A colour toggle: the piece over a light disc, a gold ring while chosen.
Toggle& colourToggle(GameObject& parent, ToggleGroup& group, const char* name, const char* colour, float x,
                     float y) {
    GameObject& o = child(parent, name, x, y, 170, 170);
    // The disc keeps taps on and so gives the toggle its hit area; the glow and the pin are decor
    // and let taps through to it.
    image(o, "Ui/button-round", {.color = Color::rgba8(255, 255, 255, 60)});
    auto& t = o.addComponent<Toggle>();
    // As the toggle's graphic, the glow shows only while the colour is chosen. At 190 units over a
    // 170-unit disc it reaches 10 units past the edge on each side, and it is created before the
    // pin so that the piece lies on top.
    t.setGraphic(&decor(child(o, "Checkmark", 0, 0, 190, 190), "Pins/glow", kGold));
    decor(child(o, "Pin", 0, 8, 120, 120), std::string("Pins/") + colour);
    t.setGroup(&group);
    return t;
}

/// The entry amount row: minus, amount, plus.
void stakeRow(GameObject& parent, SelectionColor& panel, float y, bool prize) {
    // Overwrites the panel's EntryAmountText, minusButton and addButton, so one panel can have
    // only one such row: a spec should ask for stake or privateTabs, not both. Without prize,
    // WinAmountText is not assigned here, and code that uses it must allow for that.
    GameObject& row = child(parent, "EntryRow", 0, y, 860, 260);
    localize(label(row, "EntryLabel", "Entry", 95, 40).gameObject(), Key::entry);
    GameObject& box = child(row, "EntryBox", 0, 10, 440, 110);
    image(box, "Ui/input");
    decor(child(box, "Coin", -170, 0, 70, 70), "Ui/coin");
    panel.EntryAmountText =
        &text(child(box, "EntryAmountText", 20, 2, 300, 90), "0", 56, {.color = kInk, .bold = true});
    panel.minusButton = &roundButton(row, "minusButton", "Icons/back", -330, 10, 110, kRed);
    panel.addButton = &roundButton(row, "addButton", "Icons/add", 330, 10, 110, kGreen);
    if (prize) {
        // The three parts read as one line: the right-aligned label ends at x = -120 + 120 = 0,
        // the coin spans 12 to 68, and the left-aligned amount starts at 170 - 100 = 70.
        localize(text(child(row, "WinLabel", -120, -95, 240, 60), "Prize", 40,
                      {.alignment = TextAnchor::MiddleRight, .color = kGold})
                     .gameObject(),
                 Key::win_amount);
        decor(child(row, "WinCoin", 40, -95, 56, 56), "Ui/coins");
        panel.WinAmountText = &text(child(row, "WinAmountText", 170, -95, 200, 60), "0", 46,
                                    {.alignment = TextAnchor::MiddleLeft, .bold = true});
    }
    // The closures copy this pointer, so they depend on the panel component and not on anything
    // local to this call. The buttons must already exist when they are bound.
    SelectionColor* p = &panel;
    panel.clicks.bind(panel.minusButton, [p] { p->minus(); });
    panel.clicks.bind(panel.addButton, [p] { p->add(); });
}

} // namespace

// The name, title and titleKey have no defaults and are used on every call, so name and title must
// not be null. With all flags left false the result is the colour choice and a Play button for a
// match against the computer.
SelectionColor& buildSelectionPanel(GameObject& canvas, const SelectionPanelSpec& spec) {
    GameObject& root = canvas.createChild(spec.name);
    // At alpha 0 the shade is invisible, yet it still catches taps over the whole canvas once the
    // root is active. The panel keeps a pointer to it so that its darkness can be changed later.
    Image& background = shade(root, 0.0f);
    auto& panel = root.addComponent<SelectionColor>();
    panel.background = &background;
    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1500);
    image(popUp, "Ui/panel");
    // Activating the root alone does not show the dialog: the pop-up must also be scaled up from
    // zero.
    popUp.transform().setLocalScale(0.0f);
    panel.popUp = &popUp;
    GameObject& header = child(popUp, "Header", 0, 690, 900, 140);
    image(header, "Ui/header");
    // The text is created first because localize works on a text that already exists at or under
    // the object it is given.
    localize(text(child(header, "Title", 0, 4, 760, 100), spec.title, 56, {.bold = true}).gameObject(),
             spec.titleKey);
    Button& close = roundButton(popUp, "Close", "Icons/close", 450, 700, 110, kRed);
    // The scene marks every panel for the mode set-up.
    panel.check = &text(child(popUp, "check", 0, 0, 10, 10), "", 36);
    panel.check->gameObject().setActive(false);

    // The height for the next section's label: 520 for colours, 190 after them, then 250 lower
    // after each of players and mode, so -60 and -310 when both are present. A section left out
    // does not lower it, so the following ones move up.
    float y = 520;
    localize(label(popUp, "ColourLabel", "Choose your colour", y).gameObject(), Key::select_your_color);
    GameObject& colours = child(popUp, "ColourToggles", 0, y - 130, 900, 190);
    auto& colourGroup = colours.addComponent<ToggleGroup>();
    panel.selectPinColorToggleGroup = &colourGroup;
    static constexpr std::array<std::array<const char*, 2>, 4> pins{{{"BluePinToggle", "blue"},
                                                                     {"RedPinToggle", "red"},
                                                                     {"GreenPinToggle", "green"},
                                                                     {"YellowPinToggle", "yellow"}}};
    // The centres fall at x = -315, -105, 105 and 315, leaving 40 units between the 170-unit
    // toggles. The order of pins also fixes the indices in pinToggleButtons: blue 0, red 1, green
    // 2, yellow 3.
    for (int i = 0; i < 4; ++i)
        panel.pinToggleButtons.push_back(
            &colourToggle(colours, colourGroup, pins[i][0], pins[i][1], -315 + 210.0f * i, 0));
    y -= 330;

    if (spec.players) {
        localize(label(popUp, "PlayersLabel", "Players", y).gameObject(), Key::select_players);
        GameObject& players = child(popUp, "PlayerToggles", 0, y - 100, 900, 110);
        auto& group = players.addComponent<ToggleGroup>();
        panel.selectPinPlayerToggleGroup = &group;
        // The three-player choice counts only inside this block; without players the flag has no
        // effect and selectPinPlayerToggleGroup is not assigned here.
        if (spec.threePlayers) {
            optionToggle(players, group, "2playerToggle", "2 Players", -290, 0);
            optionToggle(players, group, "3playerToggle", "3 Players", 0, 0);
            optionToggle(players, group, "4playerToggle", "4 Players", 290, 0);
        } else {
            optionToggle(players, group, "2playerToggle", "2 Players", -160, 0, 300);
            optionToggle(players, group, "4playerToggle", "4 Players", 160, 0, 300);
        }
        // Given only the parent, so the toggles have to be in place before this call.
        localizePlayerToggles(players);
        y -= 250;
    }
    if (spec.teams) {
        label(popUp, "ModeLabel", "Mode", y);
        GameObject& teams = child(popUp, "SingleOrTeamToggles", 0, y - 100, 900, 110);
        auto& group = teams.addComponent<ToggleGroup>();
        panel.selectSingleOrTeamupToggleGroup = &group;
        localize(optionToggle(teams, group, "singlePlayerToggle", "Single", -160, 0, 300).gameObject(),
                 Key::single);
        localize(optionToggle(teams, group, "TeamUpplayerToggle", "Team Up", 160, 0, 300).gameObject(),
                 Key::team_up);
        y -= 250;
    }

    SelectionColor* p = &panel;
    panel.clicks.bind(&close, [p] { p->backButtonClick(); });
    if (spec.stake) {
        // With players but no mode section y is -60, so the row is centred at -180 and spans -310
        // to -50. The Play button does not follow y: it stays at -600, with its top edge at -535.
        stakeRow(popUp, panel, y - 120, spec.prize);
        Button& play = labelButton(popUp, "PlayButton", "Ui/button-green", "Play", 0, -600, 460, 130,
                                   lobbyButton("Icons/play"));
        localize(play.gameObject(), Key::play);
        panel.clicks.bind(&play, [p] { p->OnPlayButtonClick(); });
    }
    if (spec.privateTabs) {
        // With only the colour section above, y is 190: the tabs are centred at 150 and end at 95,
        // and the 640-unit pages below, centred at -230, begin at 90.
        GameObject& tabs = child(popUp, "Tabs", 0, y - 40, 900, 110);
        Button& createTab =
            labelButton(tabs, "CreateTab", "Ui/tab-on", "Create", -160, 0, 300, 100, lobbyButton());
        Button& joinTab = labelButton(tabs, "JoinTab", "Ui/tab-off", "Join", 160, 0, 300, 100, lobbyButton());
        localize(createTab.gameObject(), Key::create);
        localize(joinTab.gameObject(), Key::join);
        // This lookup relies on labelButton naming its label object "Text"; renaming it there
        // would break this line.
        for (Button* b : {&createTab, &joinTab})
            b->gameObject().find("Text")->getComponent<Text>()->color = Color::white();
        // In both lists order carries meaning: the buttons are create then join, the sprites
        // selected then unselected. The tabs' first sprites agree with this and with the create
        // page being the one left visible below.
        panel.privateTableButton = {&createTab, &joinTab};
        panel.selectedSprites = {engine::Resources::instance().sprite("Ui/tab-on"),
                                 engine::Resources::instance().sprite("Ui/tab-off")};
        GameObject& create = child(popUp, "createPrivateTablePanel", 0, y - 420, 900, 640);
        stakeRow(create, panel, 130, false);
        Button& createButton = labelButton(create, "CreateButton", "Ui/button-green", "Create Table", 0, -190,
                                           500, 130, lobbyButton("Icons/private-table"));
        localize(createButton.gameObject(), Key::create_room);
        GameObject& join = child(popUp, "joinPrivateTablePanel", 0, y - 420, 900, 640);
        localize(label(join, "CodeLabel", "Enter the table code", 200).gameObject(), Key::enter_room_code);
        GameObject& field = child(join, "privateJoinRoomCode", 0, 80, 600, 110);
        image(field, "Ui/input");
        auto& input = field.addComponent<engine::InputField>();
        input.setCharacterLimit(12);
        // Typed text and placeholder share one rectangle, so the code appears where the hint
        // stood. Neither catches taps, which leaves the field's own image to receive them.
        Text& typed = text(child(field, "Text", 0, 0, 540, 90), "", 50, {.color = kInk});
        Text& hint = text(child(field, "Placeholder", 0, 0, 540, 90), "Code", 46,
                          {.color = Color::rgba8(27, 36, 64, 110)});
        input.setTextComponent(&typed);
        input.setPlaceholder(&hint);
        localize(hint.gameObject(), Key::room_code);
        panel.privateJoinRoomCode = &input;
        Button& joinButton = labelButton(join, "JoinButton", "Ui/button-green", "Join Table", 0, -190, 500,
                                         130, lobbyButton("Icons/friends"));
        localize(joinButton.gameObject(), Key::join_room);
        join.setActive(false);
        panel.createPrivateTablePanel = &create;
        panel.joinPrivateTablePanel = &join;
        panel.clicks.bind(&createTab, [p] { p->createButtonPrivateTableClick(); });
        panel.clicks.bind(&joinTab, [p] { p->joinButtonPrivateTableClick(); });
        panel.clicks.bind(&createButton, [p] { p->playWithFriendPlayButtonClick(); });
        panel.clicks.bind(&joinButton, [p] { p->privateJoinRoomClick(); });
    }
    if (!spec.stake && !spec.privateTabs) {
        // With no stake and no tabs, the teams flag alone picks the action: false starts a
        // computer match, true goes on through nextButtonClick. Name, caption, text key and
        // handler all have to follow this same choice.
        const bool computer = !spec.teams;
        Button& go = labelButton(popUp, computer ? "PlayButton" : "NextButton", "Ui/button-green",
                                 computer ? "Play" : "Next", 0, -600, 460, 130, lobbyButton("Icons/play"));
        localize(go.gameObject(), computer ? Key::play : Key::next);
        if (computer)
            panel.clicks.bind(&go, [p] { p->withComputerPlayerButtonClick(); });
        else
            panel.clicks.bind(&go, [p] { p->nextButtonClick(); });
    }
    root.setActive(false);
    return panel;
}

} // namespace ludo::scenes
