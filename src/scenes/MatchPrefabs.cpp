#include "scenes/MatchPrefabs.hpp"

#include <array>
#include <string>
#include <vector>

#include "engine/Button.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/InputField.hpp"
#include "engine/Math.hpp"
#include "engine/Resources.hpp"
#include "engine/Text.hpp"
#include "match/BoardView.hpp"
#include "match/ChatEmojiView.hpp"
#include "match/CongratulationView.hpp"
#include "match/DisconnectView.hpp"
#include "match/ExitGameView.hpp"
#include "match/LoseView.hpp"
#include "match/PlayerView.hpp"
#include "match/RequirePlayerNotFoundView.hpp"
#include "scenes/SceneKit.hpp"
#include "ui/TextLocalization.hpp"

namespace ludo::scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::TextAnchor;
using match::BoardView;
using match::PlayerView;
using namespace kit;

namespace {

/// The match's wide buttons: the label a little wider than the kit's.
ButtonOptions matchButton(int fontSize = 44) {
    return {.fontSize = fontSize, .labelInset = 20};
}

/// The match's round buttons carry a slightly larger glyph.
Button& iconButton(GameObject& parent, const char* name, const char* icon, float x, float y, float side,
                   Color tint = kBlue) {
    return roundButton(parent, name, icon, x, y, side, tint, side * 0.58f);
}

/// One result row: picture, name and result text.
void resultRow(GameObject& panel, int i, float y, std::vector<GameObject*>& rows, std::vector<Image*>& images,
               std::vector<Text*>& names, std::vector<Text*>& chips) {
    GameObject& row = child(panel, "Row" + std::to_string(i), 0, y, 860, 150);
    decor(row, "Ui/panel-light", Color::rgba8(255, 255, 255, 235));
    images.push_back(&decor(child(row, "playersImage", -330, 0, 120, 120), "Avtar/default-user"));
    names.push_back(&text(child(row, "playersName", -40, 0, 420, 80), "", 44,
                          {.alignment = TextAnchor::MiddleLeft, .color = kInk}));
    chips.push_back(&text(child(row, "playersChips", 300, 0, 220, 80), "", 46,
                          {.alignment = TextAnchor::MiddleRight, .color = kGreen}));
    chips.back()->fontStyle = engine::FontStyle::Bold;
    row.setActive(false);
    rows.push_back(&row);
}

template <class View>
View& resultScreen(GameObject& canvas, const char* name, const char* title, const char* art) {
    GameObject& root = child(canvas, name, 0, 0, 1080, 1920);
    shade(root, 0.7f);
    auto& view = root.addComponent<View>();
    GameObject& panel = child(root, "popUp", 0, 0, 980, 1340);
    decor(panel, "Ui/panel");
    decor(child(panel, "Art", 0, 560, 200, 200), art);
    text(child(panel, "Title", 0, 410, 900, 100), title, 64).fontStyle = engine::FontStyle::Bold;
    float y = 240;
    for (int i = 0; i < 4; ++i, y -= 170)
        resultRow(panel, i, y, view.noOfPlayersWinPanel, view.playersImage, view.playersName,
                  view.playersChips);
    view.backButton =
        &labelButton(panel, "BackButton", "Ui/button-green", "Lobby", 0, -540, 460, 130, matchButton());
    root.setActive(false);
    return view;
}

} // namespace

void buildSeats(BoardView& board) {
    const std::array<const char*, 6> faces{"Dice/1", "Dice/2", "Dice/3", "Dice/4", "Dice/5", "Dice/6"};
    for (int i = 0; i < 4; ++i) {
        GameObject& place = *board.playerViews[static_cast<std::size_t>(i)].place;
        auto& seat = place.addComponent<PlayerView>();
        board.playerViews[static_cast<std::size_t>(i)].view = &seat;
        // Seats 1 and 2 sit above the board: their bubbles open upwards, the others' downwards.
        const bool top = i == 1 || i == 2;

        decor(child(place, "RingTrack", -150, 0, 196, 196), "Ui/ring-track");
        GameObject& ring = child(place, "timeFinishImage", -150, 0, 196, 196);
        seat.timeFinishImage = &decor(ring, "Ui/ring");
        seat.timeFinishImage->fillMethod = engine::FillMethod::Radial360;
        seat.timeFinishImage->fillOrigin = engine::FillOrigin::Top;
        seat.timeFinishImage->setFillAmount(0);
        seat.PlayerImage = &decor(child(place, "PlayerImage", -150, 0, 140, 140), "Avtar/default-user");
        seat.PlayerImage->setCornerRadii(70, 70, 70, 70);
        GameObject& local = child(place, "localPlayerImage", -150, 0, 140, 140);
        seat.localPlayerImage = &decor(local, "Players/red");
        local.setActive(false);
        GameObject& searching = child(place, "searchingImages", -150, 0, 110, 110);
        decor(searching, "Ui/searching");
        searching.setActive(false);
        seat.searchingImages = &searching;
        // Under the picture on every seat: above the top seats sits the top bar.
        seat.playerName = &text(child(place, "playerName", -150, -126, 300, 48), "", 34);
        seat.playerName->fontStyle = engine::FontStyle::Bold;

        GameObject& dice = child(place, "diseSpriteHolderr", 45, 0, 150, 150);
        image(dice, "Ui/panel-light", {.color = Color::rgba8(255, 255, 255, 40)});
        seat.diseSpriteHolderr = &dice.addComponent<Button>();
        // Only the user's own dice takes taps.
        seat.diseSpriteHolderr->setInteractable(false);
        GameObject& face = child(dice, "numbreDiceHolder", 0, 0, 120, 120);
        seat.numbreDiceHolder = &decor(face, "Dice/1");
        face.setActive(false);
        GameObject& rolling = child(dice, "rollingDiceAnim", 0, 0, 120, 120);
        decor(rolling, "Dice/roll");
        rolling.setActive(false);
        seat.rollingDiceAnim = &rolling;
        for (std::size_t f = 0; f < faces.size(); ++f)
            seat.numberDiceImages[f] = engine::Resources::instance().sprite(faces[f]);

        for (int k = 0; k < 3; ++k)
            seat.skipTrunImage.push_back(
                &decor(child(place, "skipTrunImage" + std::to_string(k), 160, 55 - 55.0f * k, 42, 42),
                       "Ui/dot", Color::rgba8(48, 118, 12)));

        seat.gift =
            &iconButton(place, "gift", "Icons/chat", 222, top ? -80 : 80, 72, Color::rgba8(255, 198, 26));

        GameObject& bubble =
            child(place, "chatTextShowImage", top ? 100.0f : 40.0f, top ? -150 : 150, 300, 140);
        decor(bubble, "Ui/bubble");
        seat.chatText = &text(child(bubble, "chatText", 0, 10, 280, 100), "", 32, {.color = kInk});
        bubble.setActive(false);
        seat.chatTextShowImage = &bubble;

        GameObject& emoji = child(place, "emojiImage", 0, 0, 120, 120);
        seat.emojiImage = &decor(emoji, "");
        emoji.setActive(false);

        GameObject& holder = child(place, "winnerImageHolder", 0, 0, 200, 200);
        seat.winnerImageHolder = &decor(holder, "", Color{0, 0, 0, 0});
        holder.setActive(false);
        GameObject& left = child(place, "RunImageHolder", 0, 0, 200, 200);
        seat.RunImageHolder = &decor(left, "", Color{0, 0, 0, 0});
        decor(child(left, "Mark", 0, 0, 170, 170), "Ui/left");
        text(child(left, "Label", 0, -110, 200, 50), "Left", 36).fontStyle = engine::FontStyle::Bold;
        left.setActive(false);
    }
    board.diseSpriteHolder = board.playerViews[0].view->diseSpriteHolderr;
}

void buildMatchPanels(GameObject& canvas, BoardView& board) {
    // Top bar: leave, table picture, information, settings.
    GameObject& bar = child(canvas, "TopBar", 0, 880, 1080, 140);
    board.backButton = &iconButton(bar, "backButton", "Icons/back", -460, 0, 110, kRed);
    board.GameImage = &decor(child(bar, "GameImage", 0, 0, 120, 120), "Ui/logo-mark");
    board.infoButton = &iconButton(bar, "infoButton", "Icons/info", 340, 0, 110);
    board.settingButton = &iconButton(bar, "settingButton", "Icons/settings", 460, 0, 110);

    // Waiting displays over the board's centre.
    GameObject& wait = child(canvas, "waitForPlayerAndInitialiseMessage", 0, 0, 920, 200);
    decor(wait, "Ui/panel");
    board.waitForPlayerAndInitialiseText = &text(child(wait, "Text", 0, 0, 860, 160), "", 50);
    wait.setActive(false);
    board.waitForPlayerAndInitialiseMessage = &wait;
    GameObject& timer = child(canvas, "gameWatingtimerImage", 0, 0, 300, 300);
    board.gameWatingtimerImage = &decor(timer, "Ui/button-round", kNavy);
    board.gameWatingTimer = &text(child(timer, "gameWatingTimer", 0, 0, 260, 200), "", 140, {.color = kGold});
    board.gameWatingTimer->fontStyle = engine::FontStyle::Bold;
    timer.setActive(false);

    GameObject& marks = child(canvas, "WinnerMarks", 0, 0, 0, 0);
    GameObject& first = child(marks, "winner1Image", 0, 0, 170, 170);
    board.winner1Image = &decor(first, "Ui/place-1");
    first.setActive(false);
    GameObject& second = child(marks, "winner2Image", 0, 0, 170, 170);
    board.winner2Image = &decor(second, "Ui/place-2");
    second.setActive(false);

    // Chat panel, addressed to the seat whose gift button opened it.
    {
        GameObject& root = child(canvas, "ChatEmojiView", 0, 0, 1080, 1920);
        shade(root, 0.5f);
        auto& view = root.addComponent<match::ChatEmojiView>();
        GameObject& panel = child(root, "popUp", 0, -420, 1040, 980);
        decor(panel, "Ui/panel");
        view.selectedSprites = {engine::Resources::instance().sprite("Ui/tab-on"),
                                engine::Resources::instance().sprite("Ui/tab-off")};
        view.chatButton =
            &labelButton(panel, "chatButton", "Ui/tab-on", "Chat", -160, 400, 300, 100, matchButton());
        view.emojiButton =
            &labelButton(panel, "emojiButton", "Ui/tab-off", "Emoji", 160, 400, 300, 100, matchButton());
        ui::TextLocalization::attach(view.chatButton->gameObject(), ui::TextLocalization::Key::chat);
        ui::TextLocalization::attach(view.emojiButton->gameObject(), ui::TextLocalization::Key::emoji);
        view.closeButton = &iconButton(panel, "Close", "Icons/close", 450, 420, 100, kRed);

        GameObject& chat = child(panel, "chatPopUp", 0, 20, 1000, 620);
        // The phrases go out as shown, in the sender's language.
        using Key = ui::TextLocalization::Key;
        const std::pair<const char*, Key> phrases[] = {{"Hello!", Key::hello},
                                                       {"Good luck!", Key::all_the_best},
                                                       {"I am going to win!", Key::i_am_going_to_win},
                                                       {"You can't beat me!", Key::you_can_not_beat_me},
                                                       {"Don't cut my piece!", Key::do_not_kill_my_token},
                                                       {"Why did you hit me?", Key::why_you_hit_me},
                                                       {"Today is my day!", Key::today_is_my_day},
                                                       {"Thank you!", Key::thank_you}};
        for (int i = 0; i < 8; ++i) {
            const float x = i % 2 == 0 ? -240.0f : 240.0f;
            const float y = 230.0f - 150.0f * static_cast<float>(i / 2);
            Button& b = labelButton(chat, "Phrase" + std::to_string(i), "Ui/button-blue", phrases[i].first, x,
                                    y, 440, 120, matchButton(42));
            ui::TextLocalization::attach(b.gameObject(), phrases[i].second);
            view.phraseButtons.push_back(&b);
        }
        view.chatPopUp = &chat;

        GameObject& emojis = child(panel, "emojiPopUp", 0, 20, 1000, 620);
        const char* names[] = {"smile",  "laugh", "wink", "cool", "love",  "kiss",
                               "tongue", "wow",   "sad",  "cry",  "angry", "sleepy"};
        for (int i = 0; i < 12; ++i) {
            const float x = -360.0f + 240.0f * static_cast<float>(i % 4);
            const float y = 210.0f - 200.0f * static_cast<float>(i / 4);
            GameObject& o = child(emojis, std::string("Emoji_") + names[i], x, y, 160, 160);
            // The button's own image is the emoji: its sprite name is the message.
            image(o, std::string("Emoji/") + names[i]);
            view.emojiButtons.push_back(&o.addComponent<Button>());
        }
        emojis.setActive(false);
        view.emojiPopUp = &emojis;

        GameObject& write = child(panel, "writeChatPanel", 0, -390, 1000, 130);
        GameObject& field = child(write, "message", -90, 0, 760, 110);
        image(field, "Ui/input");
        auto& input = field.addComponent<engine::InputField>();
        input.setCharacterLimit(80);
        input.setTextComponent(&text(child(field, "Text", 0, 0, 720, 90), "", 40,
                                     {.alignment = TextAnchor::MiddleLeft, .color = kInk}));
        input.setPlaceholder(
            &text(child(field, "Placeholder", 0, 0, 720, 90), "Type a message", 38,
                  {.alignment = TextAnchor::MiddleLeft, .color = Color::rgba8(27, 36, 64, 110)}));
        view.message = &input;
        view.sendButton = &iconButton(write, "sendButton", "Icons/send", 400, 0, 110, kGreen);
        write.setActive(false);
        view.writeChatPanel = &write;
        root.setActive(false);
    }

    // Leave-the-table confirmation.
    {
        GameObject& root = child(canvas, "exitPanel", 0, 0, 1080, 1920);
        shade(root, 0.6f);
        auto& view = root.addComponent<match::ExitGameView>();
        GameObject& panel = child(root, "popUp", 0, 0, 900, 620);
        decor(panel, "Ui/panel");
        GameObject& icon = child(panel, "icon", 0, 190, 140, 140);
        decor(icon, "Icons/logout", kGold);
        view.icon = &icon;
        text(child(panel, "Text", 0, 20, 800, 160), "Do you want to leave the table?", 48);
        board.yesButton =
            &labelButton(panel, "yesButton", "Ui/button-red", "Yes", -190, -200, 320, 110, matchButton());
        board.noButton =
            &labelButton(panel, "noButton", "Ui/button-green", "No", 190, -200, 320, 110, matchButton());
        ui::TextLocalization::attach(board.yesButton->gameObject(), ui::TextLocalization::Key::yes);
        ui::TextLocalization::attach(board.noButton->gameObject(), ui::TextLocalization::Key::no);
        board.exitCloseButtonRef = &iconButton(panel, "Close", "Icons/close", 400, 260, 100, kRed);
        root.setActive(false);
        board.exitPanel = &root;
    }

    auto& win = resultScreen<match::CongratulationView>(canvas, "CongratulationView", "Congratulations!",
                                                        "Ui/trophy");
    {
        GameObject& popUp = *win.gameObject().find("popUp");
        GameObject& rays = child(popUp, "particle1", 0, 560, 420, 420);
        decor(rays, "Ui/rays", Color::rgba8(255, 200, 61, 160));
        rays.setAsFirstSibling();
        rays.setActive(false);
        GameObject& sparkles = child(popUp, "particle2", 0, 0, 980, 1340);
        for (int i = 0; i < 6; ++i)
            decor(child(sparkles, "Sparkle" + std::to_string(i), -420.0f + 168.0f * i,
                        620.0f - 40.0f * (i % 3), 48, 48),
                  "Ui/sparkle", kGold);
        sparkles.setActive(false);
        win.particle1 = &rays;
        win.particle2 = &sparkles;
    }
    resultScreen<match::LoseView>(canvas, "LoseView", "Better luck next time", "Ui/coins");

    buildRequirePlayerNotFoundView(canvas);
    // Only a table can be lost or resumed: the offline boards carry no disconnect overlay.
    if (!board.offlineBoard) {
        GameObject& root = child(canvas, "DisconnectView", 0, 0, 1080, 1920);
        shade(root, 0.75f);
        auto& view = root.addComponent<match::DisconnectView>();
        decor(child(root, "Panel", 0, 0, 900, 620), "Ui/panel");
        decor(child(root, "Icon", 0, 190, 120, 120), "Ui/light-red");
        view.message = &text(child(root, "message", 0, 20, 800, 220), "", 46);
        view.button =
            &labelButton(root, "button", "Ui/button-blue", "Lobby", 0, -200, 400, 120, matchButton());
        root.setActive(false);
    }
}

void buildRequirePlayerNotFoundView(GameObject& canvas) {
    GameObject& root = child(canvas, "RequirePlayerNotFoundView", 0, 0, 1080, 1920);
    shade(root, 0.6f);
    auto& view = root.addComponent<match::RequirePlayerNotFoundView>();
    decor(child(root, "Panel", 0, 0, 900, 620), "Ui/panel");
    view.message = &text(child(root, "message", 0, 60, 800, 300), "", 46);
    view.backButton =
        &labelButton(root, "backButton", "Ui/button-green", "Lobby", 0, -200, 400, 120, matchButton());
    root.setActive(false);
}

} // namespace ludo::scenes
