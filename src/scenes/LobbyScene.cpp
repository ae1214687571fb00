#include "scenes/LobbyScene.hpp"

#include "scenes/MatchPrefabs.hpp"

#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Scene.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/ui/ToggleGroup.hpp"
#include "lobby/LobbyView.hpp"
#include "lobby/PrivateTablePlayerShareView.hpp"
#include "lobby/PrivateTableShareView.hpp"
#include "lobby/SelectionColor.hpp"
#include "offline/LocalPlayerForSingleView.hpp"
#include "scenes/AppSettingPanel.hpp"
#include "scenes/DialogPrefabs.hpp"
#include "scenes/SettingPanel.hpp"
#include "scenes/LanguagePanel.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAnchor;
using engine::Toggle;
using engine::ToggleGroup;
using lobby::LobbyView;
using lobby::PrivateTablePlayerShareView;
using lobby::PrivateTableShareView;
using lobby::SelectionColor;

namespace {

const Color kNavy = Color::rgba8(34, 49, 92);
const Color kGold = Color::rgba8(255, 200, 61);
const Color kInk = Color::rgba8(27, 36, 64);

using Key = ui::TextLocalization::Key;
/// Puts the text of `key` on the first text at or under `o` (a button's label, a tile's title).
void localize(GameObject& o, Key key) {
    ui::TextLocalization::attach(o, key);
}

GameObject& place(GameObject& o, float x, float y, float width, float height) {
    o.transform().localPosition = {x, y, 0};
    o.transform().sizeDelta = {width, height};
    return o;
}

GameObject& child(GameObject& parent, const char* name, float x, float y, float width, float height) {
    return place(parent.createChild(name), x, y, width, height);
}

Image& image(GameObject& o, const std::string& sprite, Color color = Color::white()) {
    auto& img =
        o.addComponent<Image>(sprite.empty() ? nullptr : engine::Resources::instance().sprite(sprite));
    img.color = color;
    return img;
}

/// A picture that only decorates: taps pass through it to the control beneath.
Image& decor(GameObject& o, const std::string& sprite, Color color = Color::white()) {
    Image& img = image(o, sprite, color);
    img.raycastTarget = false;
    return img;
}

Text& text(GameObject& o, std::string initial, int size, TextAnchor alignment = TextAnchor::MiddleCenter,
           Color color = Color::white()) {
    auto& t = o.addComponent<Text>(std::move(initial));
    t.fontSize = size;
    t.alignment = alignment;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

Image& shade(GameObject& o, float alpha) {
    place(o, 0, 0, 1080, 1920);
    auto& img = o.addComponent<Image>();
    img.color = Color{0, 0, 0, alpha};
    return img;
}

/// A wide button with a label (and an icon left of it when given).
Button& labelButton(GameObject& parent, const char* name, const char* sprite, const char* label, float x,
                    float y, float width = 400, float height = 120, const char* icon = nullptr) {
    GameObject& o = child(parent, name, x, y, width, height);
    image(o, sprite);
    auto& b = o.addComponent<Button>();
    const float shift = icon ? 34 : 0;
    if (icon) decor(child(o, "Icon", -width / 2 + 60, 2, 64, 64), icon);
    text(child(o, "Text", shift, 4, width - 40 - shift * 2, height - 20), label, 46).fontStyle =
        engine::FontStyle::Bold;
    return b;
}

/// A round button with a white glyph.
Button& roundButton(GameObject& parent, const char* name, const char* icon, float x, float y,
                    float size = 120, Color tint = Color::rgba8(42, 134, 232)) {
    GameObject& o = child(parent, name, x, y, size, size);
    image(o, "Ui/button-round", tint);
    auto& b = o.addComponent<Button>();
    decor(child(o, "Icon", 0, 0, size * 0.55f, size * 0.55f), icon);
    return b;
}

/// A round icon button with a caption under it (the lobby's bottom bar).
Button& captionButton(GameObject& parent, const char* name, const char* icon, const char* caption, float x,
                      float y, Color tint) {
    Button& b = roundButton(parent, name, icon, x, y, 140, tint);
    text(child(b.gameObject(), "Caption", 0, -105, 210, 54), caption, 32);
    return b;
}

/// One of the lobby's four big play tiles.
Button& playTile(GameObject& parent, const char* name, const char* sprite, const char* icon,
                 const char* title, const char* subtitle, float x, float y) {
    GameObject& o = child(parent, name, x, y, 460, 400);
    image(o, sprite).setCornerRadii(36, 36, 36, 36);
    auto& b = o.addComponent<Button>();
    decor(child(o, "Icon", 0, 70, 170, 170), icon);
    text(child(o, "Title", 0, -70, 430, 70), title, 50).fontStyle = engine::FontStyle::Bold;
    text(child(o, "Subtitle", 0, -135, 430, 50), subtitle, 30, TextAnchor::MiddleCenter,
         Color{1, 1, 1, 0.85f});
    return b;
}

/// An option toggle: its look is the tab sprite, its check mark the selected tab; the name is what
/// the panels store.
Toggle& optionToggle(GameObject& parent, ToggleGroup& group, const char* name, const char* label, float x,
                     float y, float width = 280) {
    GameObject& o = child(parent, name, x, y, width, 100);
    image(o, "Ui/tab-off");
    auto& t = o.addComponent<Toggle>();
    auto& mark = decor(child(o, "Checkmark", 0, 0, width, 100), "Ui/tab-on");
    t.setGraphic(&mark);
    text(child(o, "Label", 0, 2, width - 20, 80), label, 40, TextAnchor::MiddleCenter).fontStyle =
        engine::FontStyle::Bold;
    t.setGroup(&group);
    return t;
}

/// A colour toggle: the piece over a light disc, a gold ring while chosen.
Toggle& colourToggle(GameObject& parent, ToggleGroup& group, const char* name, const char* colour, float x,
                     float y) {
    GameObject& o = child(parent, name, x, y, 170, 170);
    image(o, "Ui/button-round", Color::rgba8(255, 255, 255, 60));
    auto& t = o.addComponent<Toggle>();
    auto& ring = decor(child(o, "Checkmark", 0, 0, 190, 190), "Pins/glow", kGold);
    t.setGraphic(&ring);
    decor(child(o, "Pin", 0, 8, 120, 120), std::string("Pins/") + colour);
    t.setGroup(&group);
    return t;
}

Text& label(GameObject& parent, const char* name, const char* initial, float y, int size = 40) {
    return text(child(parent, name, 0, y, 860, 60), initial, size, TextAnchor::MiddleCenter, kGold);
}

/// The player-count toggles say their count in the current language.
void localizePlayerToggles(GameObject& toggles) {
    const std::pair<const char*, Key> counts[] = {{"2playerToggle", Key::two_players},
                                                  {"3playerToggle", Key::three_players},
                                                  {"4playerToggle", Key::four_players}};
    for (const auto& [name, key] : counts)
        if (GameObject* t = toggles.find(name)) localize(*t, key);
}

// --- the lobby ----------------------------------------------------------------------------------------

void buildLobby(GameObject& canvas, LobbyView& lobby) {
    GameObject& root = lobby.gameObject();

    // Top bar: picture, name with the connection light, balance, log out and settings.
    GameObject& bar = child(root, "TopBar", 0, 850, 1080, 220);
    image(bar, "", Color{0, 0, 0, 0.35f});
    GameObject& picture = child(bar, "profilImage", -420, 0, 160, 160);
    lobby.profilImage = &image(picture, LobbyView::defaultPicture);
    lobby.profilImage->setCornerRadii(80, 80, 80, 80);
    Button& profile = picture.addComponent<Button>();
    lobby.fullName = &text(child(bar, "fullName", -40, 40, 460, 70), "Guest", 48, TextAnchor::MiddleLeft);
    lobby.fullName->fontStyle = engine::FontStyle::Bold;
    lobby.onlineindigator = &decor(child(bar, "onlineindigator", -312, 40, 36, 36), LobbyView::lightRed);
    GameObject& balance = child(bar, "Balance", -90, -40, 340, 76);
    image(balance, "", Color{0, 0, 0, 0.4f}).setCornerRadii(38, 38, 38, 38);
    lobby.chipsImage = &decor(child(balance, "chipsImage", -130, 0, 70, 70), "Ui/coin");
    lobby.chips = &text(child(balance, "chips", 10, 2, 190, 64), "0", 44, TextAnchor::MiddleLeft, kGold);
    Button& addCash = roundButton(balance, "AddCash", "Icons/add", 150, 0, 64, Color::rgba8(45, 176, 79));
    lobby.logOutButton =
        &roundButton(bar, "logOutButton", "Icons/logout", 420, 0, 110, Color::rgba8(232, 65, 60));
    Button& settings = roundButton(bar, "Settings", "Icons/settings", 290, 0, 110);

    // Logo and title.
    decor(child(root, "Logo", 0, 480, 440, 440), "Ui/logo");
    text(child(root, "Title", 0, 225, 900, 110), "LUDO", 96, TextAnchor::MiddleCenter, kGold).fontStyle =
        engine::FontStyle::Bold;

    // The four ways to play.
    Button& online = playTile(root, "PlayOnline", "Ui/button-green", "Icons/online", "Play Online",
                              "Online Multiplayer", -240, -30);
    Button& friends = playTile(root, "PlayWithFriends", "Ui/button-orange", "Icons/private-table",
                               "Play with Friends", "Enter private code", 240, -30);
    Button& computer = playTile(root, "PlayWithComputer", "Ui/button-blue", "Icons/computer", "Vs Computer",
                                "Practise offline", -240, -460);
    Button& local = playTile(root, "PassAndPlay", "Ui/button-gold", "Icons/pass-and-play", "Pass & Play",
                             "Friends on one device", 240, -460);
    localize(*online.gameObject().find("Title"), Key::online_multiplayer);
    localize(*online.gameObject().find("Subtitle"), Key::Online_Multiplayer);
    localize(*friends.gameObject().find("Title"), Key::play_with_friend);
    localize(*friends.gameObject().find("Subtitle"), Key::enter_private_code);
    localize(*computer.gameObject().find("Title"), Key::vs_computer);
    localize(*local.gameObject().find("Title"), Key::local_multiplayer);

    // Bottom bar.
    GameObject& bottom = child(root, "BottomBar", 0, -820, 1080, 280);
    image(bottom, "", Color{0, 0, 0, 0.35f});
    Button& bonus = captionButton(bottom, "DailyBonus", "Icons/gift", "Daily Bonus", -380, 20,
                                  Color::rgba8(255, 140, 40));
    Button& leaderboard = captionButton(bottom, "LeaderBoard", "Icons/leaderboard", "Ranks", -127, 20,
                                        Color::rgba8(42, 134, 232));
    Button& store =
        captionButton(bottom, "Store", "Icons/store", "Store", 127, 20, Color::rgba8(45, 176, 79));
    Button& exit = captionButton(bottom, "Exit", "Icons/back", "Exit", 380, 20, Color::rgba8(232, 65, 60));
    localize(bonus.gameObject(), Key::daily_bonus);
    localize(store.gameObject(), Key::store);
    localize(exit.gameObject(), Key::exit_game);

    LobbyView* v = &lobby;
    lobby.clicks.bind(&profile, [v] { v->profileClick(); });
    lobby.clicks.bind(&addCash, [v] { v->purchaseCoinClick(); });
    lobby.clicks.bind(lobby.logOutButton, [v] { v->logOutClick(); });
    lobby.clicks.bind(&settings, [v] { v->settingClick(); });
    lobby.clicks.bind(&online, [v] { v->playOnlineClick(); });
    lobby.clicks.bind(&friends, [v] { v->playWithFriendClick(); });
    lobby.clicks.bind(&computer, [v] { v->playWithComputerClick(); });
    lobby.clicks.bind(&local, [v] { v->playNpassClick(); });
    lobby.clicks.bind(&bonus, [v] { v->dailyBonusClick(); });
    lobby.clicks.bind(&leaderboard, [v] { v->leaderBoardClick(); });
    lobby.clicks.bind(&store, [v] { v->purchaseCoinClick(); });
    lobby.clicks.bind(&exit, [v] { v->backButtonClick(); });
    lobby.logOutButton->gameObject().setActive(false);
    lobby.coinPrefeb = [](GameObject& parent) -> GameObject& { return buildLobbyCoin(parent); };
    (void)canvas;
}

void buildExitPanel(GameObject& canvas, LobbyView& lobby) {
    GameObject& root = canvas.createChild("exitPanel");
    shade(root, 0.6f);
    GameObject& panel = child(root, "popUp", 0, 0, 900, 600);
    image(panel, "Ui/panel");
    text(child(panel, "Title", 0, 200, 700, 90), "Exit", 56, TextAnchor::MiddleCenter, kGold).fontStyle =
        engine::FontStyle::Bold;
    text(child(panel, "Message", 0, 40, 780, 180), "Do you want to exit the game?", 46);
    Button& yes = labelButton(panel, "Yes", "Ui/button-green", "Yes", -200, -190, 340, 120);
    Button& no = labelButton(panel, "No", "Ui/button-red", "No", 200, -190, 340, 120);
    Button& close = roundButton(panel, "Close", "Icons/close", 410, 260, 110, Color::rgba8(232, 65, 60));
    localize(*panel.find("Title"), Key::exit_game);
    localize(yes.gameObject(), Key::yes);
    localize(no.gameObject(), Key::no);
    LobbyView* v = &lobby;
    lobby.clicks.bind(&yes, [v] { v->yesButtonClick(); });
    lobby.clicks.bind(&no, [v] { v->noButtonClick(); });
    lobby.clicks.bind(&close, [v] { v->closeButtonClick(); });
    lobby.exitPanel = &root;
    root.setActive(false);
}

// --- the selection panels -----------------------------------------------------------------------------

struct PanelSpec {
    const char* name;
    const char* title;
    bool players = false;      ///< the player-count toggles
    bool threePlayers = false; ///< with a three-player choice
    bool teams = false;        ///< single or team-up
    bool stake = false;        ///< entry amount with plus and minus
    bool prize = false;
    bool privateTabs = false;
};

/// The entry amount row: minus, amount, plus.
void stakeRow(GameObject& parent, SelectionColor& panel, float y, bool prize) {
    GameObject& row = child(parent, "EntryRow", 0, y, 860, 260);
    localize(label(row, "EntryLabel", "Entry", 95, 40).gameObject(), Key::entry);
    GameObject& box = child(row, "EntryBox", 0, 10, 440, 110);
    image(box, "Ui/input");
    decor(child(box, "Coin", -170, 0, 70, 70), "Ui/coin");
    panel.EntryAmountText =
        &text(child(box, "EntryAmountText", 20, 2, 300, 90), "0", 56, TextAnchor::MiddleCenter, kInk);
    panel.EntryAmountText->fontStyle = engine::FontStyle::Bold;
    panel.minusButton =
        &roundButton(row, "minusButton", "Icons/back", -330, 10, 110, Color::rgba8(232, 65, 60));
    panel.addButton = &roundButton(row, "addButton", "Icons/add", 330, 10, 110, Color::rgba8(45, 176, 79));
    if (prize) {
        localize(text(child(row, "WinLabel", -120, -95, 240, 60), "Prize", 40, TextAnchor::MiddleRight, kGold)
                     .gameObject(),
                 Key::win_amount);
        decor(child(row, "WinCoin", 40, -95, 56, 56), "Ui/coins");
        panel.WinAmountText =
            &text(child(row, "WinAmountText", 170, -95, 200, 60), "0", 46, TextAnchor::MiddleLeft);
        panel.WinAmountText->fontStyle = engine::FontStyle::Bold;
    }
    SelectionColor* p = &panel;
    panel.clicks.bind(panel.minusButton, [p] { p->minus(); });
    panel.clicks.bind(panel.addButton, [p] { p->add(); });
}

SelectionColor& buildSelectionPanel(GameObject& canvas, const PanelSpec& spec) {
    GameObject& root = canvas.createChild(spec.name);
    Image& background = shade(root, 0.0f);
    auto& panel = root.addComponent<SelectionColor>();
    panel.background = &background;
    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1500);
    image(popUp, "Ui/panel");
    popUp.transform().setLocalScale(0.0f);
    panel.popUp = &popUp;
    GameObject& header = child(popUp, "Header", 0, 690, 900, 140);
    image(header, "Ui/header");
    text(child(header, "Title", 0, 4, 760, 100), spec.title, 56).fontStyle = engine::FontStyle::Bold;
    Button& close = roundButton(popUp, "Close", "Icons/close", 450, 700, 110, Color::rgba8(232, 65, 60));
    // The scene marks every panel for the mode set-up.
    panel.check = &text(child(popUp, "check", 0, 0, 10, 10), "", 10);
    panel.check->gameObject().setActive(false);

    float y = 520;
    localize(label(popUp, "ColourLabel", "Choose your colour", y).gameObject(), Key::select_your_color);
    GameObject& colours = child(popUp, "ColourToggles", 0, y - 130, 900, 190);
    auto& colourGroup = colours.addComponent<ToggleGroup>();
    panel.selectPinColorToggleGroup = &colourGroup;
    static constexpr std::array<std::array<const char*, 2>, 4> pins{{{"BluePinToggle", "blue"},
                                                                     {"RedPinToggle", "red"},
                                                                     {"GreenPinToggle", "green"},
                                                                     {"YellowPinToggle", "yellow"}}};
    for (int i = 0; i < 4; ++i)
        panel.pinToggleButtons.push_back(
            &colourToggle(colours, colourGroup, pins[i][0], pins[i][1], -315 + 210.0f * i, 0));
    y -= 330;

    if (spec.players) {
        localize(label(popUp, "PlayersLabel", "Players", y).gameObject(), Key::select_players);
        GameObject& players = child(popUp, "PlayerToggles", 0, y - 100, 900, 110);
        auto& group = players.addComponent<ToggleGroup>();
        panel.selectPinPlayerToggleGroup = &group;
        if (spec.threePlayers) {
            optionToggle(players, group, "2playerToggle", "2 Players", -290, 0);
            optionToggle(players, group, "3playerToggle", "3 Players", 0, 0);
            optionToggle(players, group, "4playerToggle", "4 Players", 290, 0);
        } else {
            optionToggle(players, group, "2playerToggle", "2 Players", -160, 0, 300);
            optionToggle(players, group, "4playerToggle", "4 Players", 160, 0, 300);
        }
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
        stakeRow(popUp, panel, y - 120, spec.prize);
        Button& play =
            labelButton(popUp, "PlayButton", "Ui/button-green", "Play", 0, -600, 460, 130, "Icons/play");
        localize(play.gameObject(), Key::play);
        panel.clicks.bind(&play, [p] { p->OnPlayButtonClick(); });
    }
    if (spec.privateTabs) {
        GameObject& tabs = child(popUp, "Tabs", 0, y - 40, 900, 110);
        Button& createTab = labelButton(tabs, "CreateTab", "Ui/tab-on", "Create", -160, 0, 300, 100);
        Button& joinTab = labelButton(tabs, "JoinTab", "Ui/tab-off", "Join", 160, 0, 300, 100);
        localize(createTab.gameObject(), Key::create);
        localize(joinTab.gameObject(), Key::join);
        for (Button* b : {&createTab, &joinTab})
            b->gameObject().find("Text")->getComponent<Text>()->color = Color::white();
        panel.privateTableButton = {&createTab, &joinTab};
        panel.selectedSprites = {engine::Resources::instance().sprite("Ui/tab-on"),
                                 engine::Resources::instance().sprite("Ui/tab-off")};
        GameObject& create = child(popUp, "createPrivateTablePanel", 0, y - 420, 900, 640);
        stakeRow(create, panel, 130, false);
        Button& createButton = labelButton(create, "CreateButton", "Ui/button-green", "Create Table", 0, -190,
                                           500, 130, "Icons/private-table");
        localize(createButton.gameObject(), Key::create_room);
        GameObject& join = child(popUp, "joinPrivateTablePanel", 0, y - 420, 900, 640);
        localize(label(join, "CodeLabel", "Enter the table code", 200).gameObject(), Key::enter_room_code);
        GameObject& field = child(join, "privateJoinRoomCode", 0, 80, 600, 110);
        image(field, "Ui/input");
        auto& input = field.addComponent<engine::InputField>();
        input.setCharacterLimit(12);
        Text& typed = text(child(field, "Text", 0, 0, 540, 90), "", 50, TextAnchor::MiddleCenter, kInk);
        Text& hint = text(child(field, "Placeholder", 0, 0, 540, 90), "Code", 46, TextAnchor::MiddleCenter,
                          Color::rgba8(27, 36, 64, 110));
        input.setTextComponent(&typed);
        input.setPlaceholder(&hint);
        localize(hint.gameObject(), Key::room_code);
        panel.privateJoinRoomCode = &input;
        Button& joinButton = labelButton(join, "JoinButton", "Ui/button-green", "Join Table", 0, -190, 500,
                                         130, "Icons/friends");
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
        const bool computer = !spec.teams;
        Button& go = labelButton(popUp, computer ? "PlayButton" : "NextButton", "Ui/button-green",
                                 computer ? "Play" : "Next", 0, -600, 460, 130, "Icons/play");
        localize(go.gameObject(), computer ? Key::play : Key::next);
        if (computer)
            panel.clicks.bind(&go, [p] { p->withComputerPlayerButtonClick(); });
        else
            panel.clicks.bind(&go, [p] { p->nextButtonClick(); });
    }
    root.setActive(false);
    return panel;
}

// --- the pass-and-play set-up ------------------------------------------------------------------------

void buildLocalPlayerForSingleView(GameObject& canvas) {
    GameObject& root = canvas.createChild("LocalPlayerForSingleView");
    shade(root, 0.6f);
    auto& view = root.addComponent<offline::LocalPlayerForSingleView>();
    GameObject& popUp = child(root, "popUp", 0, 0, 980, 1100);
    image(popUp, "Ui/panel");
    view.popUp = &popUp;
    GameObject& header = child(popUp, "Header", 0, 490, 900, 140);
    image(header, "Ui/header");
    localize(text(child(header, "Title", 0, 4, 760, 100), "Pass & Play", 56).gameObject(),
             Key::local_multiplayer);
    header.find("Title")->getComponent<Text>()->fontStyle = engine::FontStyle::Bold;
    view.closeButton = &roundButton(popUp, "Close", "Icons/close", 450, 500, 110, Color::rgba8(232, 65, 60));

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
         TextAnchor::MiddleCenter, Color::rgba8(255, 255, 255, 200));
    view.selectPlayerToggleGroup = &group;
    view.singleGame = &single;

    // Team play always seats four.
    GameObject& team = child(popUp, "teamUpGame", 0, 100, 900, 500);
    label(team, "TeamsLabel", "Two teams of two", 170);
    text(child(team, "Teams", 0, 0, 820, 200), "Players 1 and 3 against players 2 and 4", 42,
         TextAnchor::MiddleCenter);
    team.setActive(false);
    view.teamUpGame = &team;

    view.playButton =
        &labelButton(popUp, "PlayButton", "Ui/button-green", "Play", 0, -420, 460, 130, "Icons/play");
    localize(view.playButton->gameObject(), Key::play);
    root.setActive(false);
}

// --- the private-table view ---------------------------------------------------------------------------

void buildPrivateTableView(GameObject& canvas) {
    GameObject& root = canvas.createChild("PrivateTableShareView");
    image(place(root, 0, 0, 1080, 1920), "", kNavy);
    auto& view = root.addComponent<PrivateTableShareView>();
    GameObject& header = child(root, "Header", 0, 850, 1080, 200);
    image(header, "", Color{0, 0, 0, 0.35f});
    text(child(header, "Title", 0, 0, 700, 100), "Private Table", 60, TextAnchor::MiddleCenter, kGold)
        .fontStyle = engine::FontStyle::Bold;
    Button& back = roundButton(header, "Back", "Icons/back", -440, 0, 110);

    GameObject& codeBox = child(root, "CodeBox", 0, 560, 900, 300);
    image(codeBox, "Ui/panel");
    text(child(codeBox, "CodeLabel", 0, 90, 800, 60), "Share this code with your friends", 38);
    view.createRoomCode =
        &text(child(codeBox, "createRoomCode", 0, -10, 700, 110), "", 84, TextAnchor::MiddleCenter, kGold);
    view.createRoomCode->fontStyle = engine::FontStyle::Bold;
    GameObject& entryRow = child(codeBox, "EntryRow", 0, -100, 600, 60);
    localize(text(child(entryRow, "EntryLabel", -110, 0, 200, 60), "Entry", 38, TextAnchor::MiddleRight)
                 .gameObject(),
             Key::entry);
    decor(child(entryRow, "Coin", 30, 0, 50, 50), "Ui/coin");
    view.entryAmount =
        &text(child(entryRow, "entryAmount", 165, 0, 200, 60), "0", 42, TextAnchor::MiddleLeft, kGold);

    // The player at the centre, the three others around.
    GameObject& self = child(root, "Self", 0, 170, 300, 360);
    view.userImage = &image(child(self, "userImage", 0, 40, 240, 240), LobbyView::defaultPicture);
    view.userImage->setCornerRadii(120, 120, 120, 120);
    view.fullName = &text(child(self, "fullName", 0, -130, 420, 70), "", 44);
    const float slotX[] = {-330, 0, 330};
    for (int i = 0; i < 3; ++i) {
        GameObject& slot = child(root, ("Slot" + std::to_string(i + 1)).c_str(), slotX[i], -300, 300, 420);
        image(slot, "Ui/panel");
        auto& s = slot.addComponent<PrivateTablePlayerShareView>();
        decor(child(slot, "Waiting", 0, 60, 200, 200), "Avtar/Ellipse 23");
        s.playerImage = &image(child(slot, "playerImage", 0, 60, 200, 200), LobbyView::defaultPicture);
        s.playerImage->setCornerRadii(100, 100, 100, 100);
        s.fullName = &text(child(slot, "fullName", 0, -80, 280, 60), "", 36);
        s.shareButton = &labelButton(slot, "shareButton", "Ui/button-blue", "Invite", 0, -160, 240, 90);
        s.playerImage->gameObject().setActive(false);
        view.privateTablePlayerShareView.push_back(&s);
    }
    view.startPrivateGame =
        &labelButton(root, "startPrivateGame", "Ui/button-green", "Start", 0, -700, 480, 140, "Icons/play");
    localize(view.startPrivateGame->gameObject(), Key::start);

    GameObject& exit = root.createChild("privatRoomExitPanel");
    shade(exit, 0.6f);
    GameObject& panel = child(exit, "popUp", 0, 0, 900, 600);
    image(panel, "Ui/panel");
    text(child(panel, "Message", 0, 60, 780, 220), "Do you want to leave this table?", 46);
    Button& yes = labelButton(panel, "Yes", "Ui/button-green", "Yes", -200, -190, 340, 120);
    Button& no = labelButton(panel, "No", "Ui/button-red", "No", 200, -190, 340, 120);
    Button& close = roundButton(panel, "Close", "Icons/close", 410, 260, 110, Color::rgba8(232, 65, 60));
    localize(yes.gameObject(), Key::yes);
    localize(no.gameObject(), Key::no);
    exit.setActive(false);
    view.privatRoomExitPanel = &exit;

    PrivateTableShareView* v = &view;
    view.clicks.bind(&back, [v] { v->backButtonClick(); });
    view.clicks.bind(view.startPrivateGame, [v] { v->startGamePrivate(); });
    view.clicks.bind(&yes, [v] { v->yesButtonClick(); });
    view.clicks.bind(&no, [v] { v->noButtonClick(); });
    view.clicks.bind(&close, [v] { v->exitCloseButton(); });
    root.setActive(false);
}

} // namespace

GameObject& buildLobbyCoin(GameObject& parent) {
    GameObject& coin = child(parent, "Coin", 0, -120, 90, 90);
    decor(coin, "Ui/coin");
    return coin;
}

void buildLobbyScene(engine::Scene& scene) {
    ensureRunObjects(scene);
    GameObject& canvas = place(scene.createRoot("LobbyCanvas"), 0, 0, 1080, 1920);
    image(canvas, "", kNavy);
    decor(child(canvas, "Rays", 0, 380, 1400, 1400), "Ui/rays", Color{1, 1, 1, 0.35f});

    GameObject& lobbyObject = place(canvas.createChild("LobbyView"), 0, 0, 1080, 1920);
    auto& lobby = lobbyObject.addComponent<LobbyView>();
    buildLobby(canvas, lobby);

    lobby.selectColorAndPlayerPanel = &buildSelectionPanel(
        canvas, {"selectColorAndPlayerPanel", "Play Online", true, false, false, true, true, false});
    lobby.PrivateTablePlayerSeclectPanel =
        &buildSelectionPanel(canvas, {"PrivateTablePlayerSeclectPanel", "Play with Friends", false, false,
                                      false, false, false, true});
    lobby.withComputerPlayerSeclectPanel = &buildSelectionPanel(
        canvas, {"withComputerPlayerSeclectPanel", "Vs Computer", true, true, false, false, false, false});
    lobby.localPlayerSeclectPanel = &buildSelectionPanel(
        canvas, {"localPlayerSeclectPanel", "Pass & Play", false, false, true, false, false, false});
    buildPrivateTableView(canvas);
    buildLocalPlayerForSingleView(canvas);
    buildExitPanel(canvas, lobby);
    buildSettingPanel(canvas, SettingPanelPlace::lobby);
    buildAppSettingPanel(canvas);
    localize(*lobby.selectColorAndPlayerPanel->popUp->find("Header/Title"), Key::online_multiplayer);
    localize(*lobby.PrivateTablePlayerSeclectPanel->popUp->find("Header/Title"), Key::play_with_friend);
    localize(*lobby.withComputerPlayerSeclectPanel->popUp->find("Header/Title"), Key::vs_computer);
    localize(*lobby.localPlayerSeclectPanel->popUp->find("Header/Title"), Key::local_multiplayer);
    buildLanguagePanel(canvas);

    buildRequirePlayerNotFoundView(canvas);
    buildInformationView(canvas);
    buildMessageView(canvas);
    buildLoaderView(canvas);
}

} // namespace ludo::scenes
