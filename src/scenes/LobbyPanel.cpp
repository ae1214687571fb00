/*
 * Builds the main lobby screen: a top bar, the logo, four play tiles and a bottom bar. Widgets
 * whose content changes later are stored in LobbyView's fields, while the plain buttons stay local
 * and are known only through their click bindings. The work runs in three steps: build, attach
 * localization keys to what was built, then bind the buttons to LobbyView's handlers. Unlike the
 * pop-ups, the root is left active.
 */
#include "scenes/LobbyPanel.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/ui/Button.hpp"
#include "lobby/LobbyView.hpp"
#include "scenes/SceneKit.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using lobby::LobbyView;
using Key = ui::TextLocalization::Key;
using namespace kit;

namespace {

/// A round icon button with a caption under it (the bottom bar).
Button& captionButton(GameObject& parent, const char* name, const char* icon, const char* caption, float x,
                      float y, Color tint) {
    // The caption is a child of the button and moves with it. The button reaches 70 below its
    // centre and the caption starts at -78, just under it.
    Button& b = roundButton(parent, name, icon, x, y, 140, tint);
    text(child(b.gameObject(), "Caption", 0, -105, 250, 54), caption, 36);
    return b;
}

/// One of the four big play tiles.
Button& playTile(GameObject& parent, const char* name, const char* sprite, const char* icon,
                 const char* title, const char* subtitle, float x, float y) {
    // The tile is its own button: the component sits on the object with the coloured image, and
    // the icon, band and words are children laid over it.
    GameObject& o = child(parent, name, x, y, 460, 400);
    image(o, sprite).setCornerRadii(36, 36, 36, 36);
    auto& b = o.addComponent<Button>();
    decor(child(o, "Icon", 0, 70, 170, 170), icon);
    // A dark band under the words: white text on the bright tile colours (gold most of all) is hard to
    // read; on the band it keeps a contrast of at least 4.5:1.
    decor(child(o, "TextBand", 0, -100, 452, 150), "", Color::rgba8(18, 26, 51, 150))
        .setCornerRadii(0, 0, 30, 30);
    // One line that shrinks to the tile: some languages' titles are longer than the tile is wide.
    auto& t = text(child(o, "Title", 0, -70, 430, 70), title, 50, {.bold = true});
    t.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    // The size may drop from 50 to 36 and no lower, so the title stays readable beside the
    // subtitle's fixed 36.
    t.bestFit = true;
    t.bestFitMaxSize = 50;
    t.bestFitMinSize = 36;
    // Title and subtitle together cover -160 to -35, inside the band's -175 to -25. Moving either
    // one means checking that it still lies on the band.
    text(child(o, "Subtitle", 0, -135, 440, 50), subtitle, 36, {.color = Color{1, 1, 1, 0.92f}});
    return b;
}

} // namespace

LobbyView& buildLobbyPanel(GameObject& canvas) {
    GameObject& root = place(canvas.createChild("LobbyView"), 0, 0, 1080, 1920);
    auto& lobby = root.addComponent<LobbyView>();

    // Top bar: picture, name with the connection light, balance, log out and settings.
    GameObject& bar = child(root, "TopBar", 0, 850, 1080, 220);
    // At 850 and 220 high the bar covers 740 to 960, which is the top edge of the 1920 high
    // screen.
    image(bar, "", {.color = Color{0, 0, 0, 0.35f}});
    GameObject& picture = child(bar, "profilImage", -420, 0, 160, 160);
    lobby.profilImage = &image(picture, LobbyView::defaultPicture);
    // Half of the 160 wide picture, which makes it a circle.
    lobby.profilImage->setCornerRadii(80, 80, 80, 80);
    Button& profile = picture.addComponent<Button>();
    // "Guest" here and "0" for the chips below are only starting values; LobbyView holds both
    // texts and can replace them.
    lobby.fullName = &text(child(bar, "fullName", -40, 40, 460, 70), "Guest", 48,
                           {.alignment = TextAnchor::MiddleLeft, .bold = true});
    // The light starts as lightRed, so the lobby does not claim a connection before LobbyView
    // changes the sprite.
    lobby.onlineindigator = &decor(child(bar, "onlineindigator", -312, 40, 36, 36), LobbyView::lightRed);
    GameObject& balance = child(bar, "Balance", -90, -40, 340, 76);
    image(balance, "", {.color = Color{0, 0, 0, 0.4f}}).setCornerRadii(38, 38, 38, 38);
    lobby.chipsImage = &decor(child(balance, "chipsImage", -130, 0, 70, 70), "Ui/coin");
    lobby.chips = &text(child(balance, "chips", 10, 2, 190, 64), "0", 44,
                        {.alignment = TextAnchor::MiddleLeft, .color = kGold});
    Button& addCash = roundButton(balance, "AddCash", "Icons/add", 150, 0, 64, kGreen);
    lobby.logOutButton = &roundButton(bar, "logOutButton", "Icons/logout", 420, 0, 110, kRed);
    Button& settings = roundButton(bar, "Settings", "Icons/settings", 290, 0, 110);

    // Logo and title.
    decor(child(root, "Logo", 0, 480, 440, 440), "Ui/logo");
    text(child(root, "Title", 0, 225, 900, 110), "LUDO", 96, {.color = kGold, .bold = true});

    // The four ways to play.
    Button& online = playTile(root, "PlayOnline", "Ui/button-green", "Icons/online", "Play Online",
                              "Online Multiplayer", -240, -30);
    // Tiles of 460 by 400 at x -240 and 240 leave 20 between the columns and 70 at the screen's
    // sides. The lower row ends at -660, 20 above the bottom bar.
    Button& friends = playTile(root, "PlayWithFriends", "Ui/button-orange", "Icons/private-table",
                               "Play with Friends", "Enter private code", 240, -30);
    Button& computer = playTile(root, "PlayWithComputer", "Ui/button-blue", "Icons/computer", "Vs Computer",
                                "Practise offline", -240, -460);
    Button& local = playTile(root, "PassAndPlay", "Ui/button-gold", "Icons/pass-and-play", "Pass & Play",
                             "Friends on one device", 240, -460);
    // find looks up the children playTile named "Title" and "Subtitle", and the result is
    // dereferenced unchecked, so renaming them there breaks these lines.
    localize(*online.gameObject().find("Title"), Key::online_multiplayer);
    // This key differs from the one above only in its capital letters; the two are separate
    // entries, one for the title and one for the subtitle.
    localize(*online.gameObject().find("Subtitle"), Key::Online_Multiplayer);
    localize(*friends.gameObject().find("Title"), Key::play_with_friend);
    localize(*friends.gameObject().find("Subtitle"), Key::enter_private_code);
    localize(*computer.gameObject().find("Title"), Key::vs_computer);
    localize(*local.gameObject().find("Title"), Key::local_multiplayer);

    // Bottom bar.
    GameObject& bottom = child(root, "BottomBar", 0, -820, 1080, 280);
    // At -820 and 280 high the bar covers -960 to -680, down to the screen's lower edge.
    image(bottom, "", {.color = Color{0, 0, 0, 0.35f}});
    Button& bonus = captionButton(bottom, "DailyBonus", "Icons/gift", "Daily Bonus", -380, 20,
                                  Color::rgba8(255, 140, 40));
    Button& leaderboard = captionButton(bottom, "LeaderBoard", "Icons/leaderboard", "Ranks", -127, 20, kBlue);
    Button& store = captionButton(bottom, "Store", "Icons/store", "Store", 127, 20, kGreen);
    Button& exit = captionButton(bottom, "Exit", "Icons/back", "Exit", 380, 20, kRed);
    localize(bonus.gameObject(), Key::daily_bonus);
    localize(store.gameObject(), Key::store);
    localize(exit.gameObject(), Key::exit_game);

    // The handlers capture a copy of this pointer, so the LobbyView must outlive the bindings. It
    // must also stay at the same address.
    LobbyView* v = &lobby;
    lobby.clicks.bind(&profile, [v] { v->profileClick(); });
    // The plus beside the balance and the Store button in the bottom bar lead to the same handler.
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
    // Exit goes through the back-button handler, so both ways of leaving behave alike.
    lobby.clicks.bind(&exit, [v] { v->backButtonClick(); });
    // Log out starts hidden, and the stored pointer lets LobbyView show it when needed.
    lobby.logOutButton->gameObject().setActive(false);
    // LobbyView gets a factory, not a coin, so it can make as many as its animation needs, under a
    // parent it chooses.
    lobby.coinPrefeb = [](GameObject& parent) -> GameObject& { return buildLobbyCoin(parent); };
    return lobby;
}

// The coin starts 120 below its parent's centre; moving it from there is left to the caller.
GameObject& buildLobbyCoin(GameObject& parent) {
    GameObject& coin = child(parent, "Coin", 0, -120, 90, 90);
    decor(coin, "Ui/coin");
    return coin;
}

} // namespace ludo::scenes
